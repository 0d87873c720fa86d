/*
 * Moves text between the page and the clipboard in up to three parallel forms: bytes, UTF-16 units
 * and raw cell records. Copying puts the selection in reading order, gathers the two texts while
 * listing the cells it visits, then packs those cells and hands all three blocks over together.
 * Pasting replays the bytes as typing at the cursor, taking the matching UTF-16 unit by index and
 * the matching record from a sequential reader. The texts hold line breaks but the records do not,
 * so the reader must advance once per character and stay still at breaks.
 */
#include "render/page/clipboard_transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/clipboard.h"
#include "render/frame/color_spread.h"
#include "render/page/bidi_line_order.h"
#include "render/page/face_memory.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/text_editing.h"

const char kCellFormatOwner[] = "Scrivent";

namespace {

// A record is the object's raw memory, so changing the layout of TextObject changes the clipboard
// format too.
constexpr size_t kCellBytes = sizeof(TextObject);
constexpr size_t kOwnerTitleChars = 15;

// Both ends are inclusive, in row order and then column order.
struct Range {
  int first_row, first_column, last_row, last_column;
};

// The cursor may stand at either end of the selection. With the cursor at row 2, column 5 and the
// other end at row 1, column 3, the result is {1, 3, 2, 5}.
Range OrderedSelection() {
  const TextCursor& c = g_TextCursor;
  const bool forward =
      c.row < c.selectionRow || (c.row == c.selectionRow && c.column <= c.selectionColumn);
  return forward ? Range{c.row, c.column, c.selectionRow, c.selectionColumn}
                 : Range{c.selectionRow, c.selectionColumn, c.row, c.column};
}

// One text byte per cell: controls other than the tab, and code 0, would
// break the one-byte-per-cell rule that the cell format relies on.
uint8_t TextByteOf(const TextObject& cell) {
  if (IsLogoFace(cell.face)) return ' ';
  // Only the low byte is kept: code 0x0141 becomes 'A', while 0x0100 has low byte 0 and becomes
  // '?'. The UTF-16 text keeps both codes whole.
  const uint8_t low = static_cast<uint8_t>(cell.code);
  return low == '\t' || low >= 32 ? low : '?';
}

uint16_t UnicodeOf(const TextObject& cell) {
  if (IsLogoFace(cell.face)) return ' ';
  return cell.code == '\t' || cell.code >= 32 ? cell.code : '?';
}

struct CopiedCell {
  int row, column;
};

bool PutOnClipboard(const std::vector<uint8_t>& text, const std::vector<uint16_t>& unicode,
                    const std::vector<uint8_t>* cells) {
  if (!pf::OpenClipboard()) return false;
  pf::EmptyClipboard();
  pf::SetClipboardData(pf::kClipboardText, text.data(), text.size());
  pf::SetClipboardData(pf::kClipboardUnicodeText, unicode.data(), unicode.size() * 2);
  if (cells) pf::SetClipboardData(pf::kClipboardDisplayText, cells->data(), cells->size());
  pf::CloseClipboard();
  return true;
}

// Compares as int, so negative limits work for narrow fields; the limits must fit T, because the
// result is cast back.
template <typename T>
T Clamped(T value, int lo, int hi) {
  return static_cast<T>(std::clamp<int>(value, lo, hi));
}

// A cell from another program's block: limits as the page reader keeps
// them, fills that name something, nothing cached.
void SanitizePastedCell(TextObject& cell) {
  for (TextColor& color : cell.colors) {
    const bool known = color.fill <= 8 || (color.fill >= 64 && color.fill < 64 + kColorSpreadCount);
    if (!known) color.fill = 0;
  }
  cell.spread = Clamped(cell.spread, 1, 12);
  cell.slant = Clamped(cell.slant, -45, 45);
  cell.rotation = Clamped(cell.rotation, -360, 360);
  if (cell.face > 49) cell.face = 0;
  cell.size = Clamped(cell.size, -600, 600);
  cell.aspect = Clamped(cell.aspect, 10, 500);
  cell.edgeSpread = Clamped(cell.edgeSpread, 1, 12);
  cell.attrA = Clamped(cell.attrA, 1, 12);
  cell.attrB = Clamped(cell.attrB, 0, 16);
  cell.attrC = Clamped(cell.attrC, 0, 16);
  cell.attrD = Clamped(cell.attrD, 0, 99);
  for (int group = 0; group < 3; ++group) {
    uint8_t* bytes = cell.extent + group * 3;
    // Only the third group has its first byte limited; the other two groups keep theirs as pasted.
    if (group == 2) bytes[0] = Clamped(bytes[0], 0, 16);
    // These bytes hold signed values: 130 reads as -126, is raised to -100 and is stored as 156.
    for (int k = 1; k < 3; ++k)
      bytes[k] = static_cast<uint8_t>(Clamped(static_cast<int8_t>(bytes[k]), -100, 100));
  }
  cell.spare = 0;
  // An entry number from the copied cell means nothing in this cache, so the cell starts with none
  // and with every change bit set.
  cell.cacheEntry = 0;
  cell.form = 0;
  cell.changeBits = 0xFFFFFFFF;
}

// The word after a space: bytes up to the next one below 33.
int WordLengthAfter(const std::vector<uint8_t>& text, size_t space) {
  // For "ab cd" with the space at index 2, the scan stops at 5 and the length is 2. A copied logo
  // cell is a space in the text, so it ends a word as well.
  size_t end = space + 1;
  while (end < text.size() && text[end] >= 33) ++end;
  return static_cast<int>(end - space - 1);
}

// Reads the records strictly in order and keeps only a reference to the block, which must outlive
// the reader.
class CellReader {
 public:
  explicit CellReader(const std::vector<uint8_t>& block) : block_(block) {}
  bool Next(TextObject& cell) {
    // The subtraction is unsigned and would wrap for an offset past the end, which the second test
    // refuses. A partial record at the end is not read.
    if (block_.size() - offset_ < kCellBytes || offset_ > block_.size()) return false;
    std::memcpy(&cell, block_.data() + offset_, kCellBytes);
    offset_ += kCellBytes;
    return true;
  }
  // Passes over the record of a cell that is not placed.
  void Skip() {
    TextObject record;
    if (!Next(record)) return;
    if (IsLogoFace(record.face)) offset_ = std::min(block_.size(), offset_ + kLogoPathBytes);
  }
  // The picture path after a logo cell, always terminated; empty past the end.
  void Path(char* out) {
    std::memset(out, 0, kLogoPathBytes);
    if (offset_ >= block_.size()) return;
    const size_t n = std::min<size_t>(kLogoPathBytes, block_.size() - offset_);
    // At most 259 bytes are copied so that the last stays zero, yet the offset moves over the full
    // 260-byte field.
    std::memcpy(out, block_.data() + offset_, std::min<size_t>(n, kLogoPathBytes - 1));
    offset_ += n;
  }

 private:
  const std::vector<uint8_t>& block_;
  size_t offset_ = 0;
};

void TakePastedCell(CellReader& cells, int row, int column) {
  TextObject record;
  if (!cells.Next(record)) return;
  TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0);
  if (cell == nullptr || g_PageStore.IsSharedEmptyCell(cell)) return;
  SanitizePastedCell(record);
  if (IsLogoFace(record.face)) {
    char path[kLogoPathBytes];
    cells.Path(path);
    // An empty path or a failed load gives no positive face number, and the cell then keeps the
    // face and code of the character just inserted.
    const int face = path[0] ? g_FaceMemory.LoadLogoImage(path, -1) : 0;
    if (face > 0) {
      record.face = static_cast<uint8_t>(face);
      record.code = 255;
    } else {
      record.face = cell->face;  // keep the inserted character
      record.code = cell->code;
    }
  }
  // The assignment below overwrites the entry number, so the old cell's cache entry has to be
  // released first.
  if (cell->cacheEntry != 0) g_PageStoreHooks.drop_cache_entry(cell->cacheEntry);
  *cell = record;
}

}  // namespace

int CopySelectionToClipboard() {
  const Range range = OrderedSelection();
  if (range.first_row < 0 || range.last_row >= kPageRows) return kCopyFailed;
  std::vector<uint8_t> text;
  std::vector<uint16_t> unicode;
  std::vector<CopiedCell> copied;
  int logo_cells = 0;
  for (int row = range.first_row; row <= range.last_row; ++row) {
    const int first = row == range.first_row ? range.first_column : 0;
    int end = g_BidiLineLength(row);
    if (row == range.last_row) end = std::min(end, range.last_column + 1);
    // A selection starting beyond the end of its line gives a negative difference, counted as no
    // cells.
    const int count = std::max(end - first, 0);
    // The 2 reserves room for a line break, even on the last row: 7990 bytes plus a row of 9 makes
    // 8001 and is refused. The clipboard has not been opened yet, so its contents stay.
    if (text.size() + count + 2 > kClipboardTextMax) return kCopyTooLong;
    for (int column = first; column < end; ++column) {
      const TextObject* cell = g_PageStore.GetTextObject(row, column);
      text.push_back(TextByteOf(*cell));
      unicode.push_back(UnicodeOf(*cell));
      copied.push_back({row, column});
      if (IsLogoFace(cell->face)) ++logo_cells;
    }
    if (row != range.last_row) {
      text.insert(text.end(), {13, 10});
      unicode.insert(unicode.end(), {13, 10});
    }
  }
  // The real length is taken before the zero padding, which terminates both texts and is where
  // pasting stops.
  const size_t text_length = text.size();
  text.resize(kClipboardTextMax + 1, 0);
  unicode.resize(kClipboardTextMax + 1, 0);

  // Line-break bytes are counted too, so the block ends in two unused zero records for each break.
  std::vector<uint8_t> cells(text_length * kCellBytes + logo_cells * size_t{kLogoPathBytes}, 0);
  size_t at = 0;
  for (const CopiedCell& c : copied) {
    const TextObject* cell = g_PageStore.GetTextObject(c.row, c.column);
    std::memcpy(cells.data() + at, cell, kCellBytes);
    at += kCellBytes;
    if (IsLogoFace(cell->face)) {
      if (const char* path = g_FaceMemory.GetLogoPath(LogoNumberOfFace(cell->face)))
        std::memcpy(cells.data() + at, path, strnlen(path, kLogoPathBytes - 1));
      at += kLogoPathBytes;
    }
  }
  return PutOnClipboard(text, unicode, &cells) ? kCopyDone : kCopyFailed;
}

bool PasteFromClipboard() {
  if (!pf::OpenClipboard()) return false;
  std::vector<uint8_t> text, unicode_bytes, cell_block;
  if (!pf::GetClipboardData(pf::kClipboardText, text)) {
    pf::CloseClipboard();
    return false;
  }
  const bool unicode = pf::GetClipboardData(pf::kClipboardUnicodeText, unicode_bytes);
  const bool with_cells = pf::GetClipboardData(pf::kClipboardDisplayText, cell_block) &&
                          pf::ClipboardOwnerTitle(kOwnerTitleChars) == kCellFormatOwner;
  // The data is already in local vectors, so the clipboard is not held open during editing.
  pf::CloseClipboard();

  CellReader cells(cell_block);
  const bool crawl = IsCrawlPage();
  const size_t units = unicode_bytes.size() / 2;
  g_PageStore.MarkLineChanged(g_TextCursor.row, 1);
  // Splits the line at the cursor and moves to the start of the new one; false on the last row,
  // which ends the paste.
  auto break_line = [&]() -> bool {
    if (g_TextCursor.row + 1 >= kPageRows) return false;
    SplitLine(g_TextCursor.row, g_TextCursor.column);
    ++g_TextCursor.row;
    g_TextCursor.column = 0;
    g_PageStore.MarkLineChanged(g_TextCursor.row, 1);
    return true;
  };
  for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    const uint8_t byte = text[i];
    uint16_t ch = byte;
    if (unicode && i < units) std::memcpy(&ch, unicode_bytes.data() + 2 * i, 2);
    if (byte == ' ') {
      if (crawl && g_TextCursor.column > kCrawlColumns - 1) break;
      if (!crawl && g_TextCursor.column + WordLengthAfter(text, i) + 2 > kLineColumns) {
        // The space gives way to a line break, so its record must be passed over or each later
        // character would take its predecessor's cell.
        if (with_cells) cells.Skip();
        if (!break_line()) break;
        continue;
      }
    }
    if (byte == '\t' || byte >= 32) {
      // The character goes in first because the pasted record then overwrites the cell at the
      // cursor, before the column advances.
      if (!InsertCharacter(ch)) break;
      if (with_cells) TakePastedCell(cells, g_TextCursor.row, g_TextCursor.column);
      ++g_TextCursor.column;
      if (!crawl && g_TextCursor.column >= kLineColumns && !break_line()) break;
      if (crawl && g_TextCursor.column > kCrawlColumns - 1) break;
    } else if (byte == '\n' && !crawl) {
      if (!break_line()) break;
    }
  }
  g_TextCursor.selectionRow = g_TextCursor.row;
  g_TextCursor.selectionColumn = g_TextCursor.column;
  // True means there was text to paste, even if the page ran out of room before its end.
  return true;
}
