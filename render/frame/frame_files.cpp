// Saving the composed frame: 32-bit BMP, TGA (raw or run-length, with or
// without alpha), roll and crawl strip files, and a DIB copy in global memory.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/global_memory.h"
#include "render/frame/byte_fields.h"
#include "render/frame/picture_import.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/character_cache.h"
#include "render/page/line_layout.h"
#include "render/page/message_funnel.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/pixel_utilities.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"

namespace {

constexpr int kBmpHeaderBytes = 54;
constexpr int kTgaHeaderBytes = 18;
// The id follows the 18-byte TGA header, so it fills bytes 18 to 41 of a strip file.
constexpr int kStripIdBytes = 24;
constexpr uint32_t kRowStateBusy = 0x80000000u;
constexpr uint32_t kRowFlagsBusy = 0x38000000u;  // bits 27-29
constexpr int kFlushPassLimit = 4096;  // a safety net: a frame that never settles still ends


// The roll and crawl types do not overlap, so a strip page that is not a roll must be a crawl.
bool IsRollPage(int type) { return type == 4 || (type >= 128 && type <= 131); }
bool IsCrawlPage(int type) { return type == 5 || (type >= 132 && type <= 135); }

}  // namespace

// A frame file being written: the first failure is kept, later writes are
// skipped, and Finish closes the file and reports the failure with the path.
class FrameFileWriter {
 public:
  explicit FrameFileWriter(const std::string& path) : path_(path) {
    ::RemoveFile(path_.c_str());  // always a fresh file
    error_ = file_.Open(path_, pf::OpenMode::Write);
    // An open that reports no error but leaves no open file counts as a failure too.
    if (error_ == 0 && !file_.IsOpen()) error_ = -1;
  }
  bool Write(const void* data, size_t n) {
    if (error_ != 0) return false;
    // A short write is a failure even when the file has no error code to offer; -1 then stands in
    // for it.
    if (n && file_.Write(data, n) != static_cast<int64_t>(n)) error_ = file_.Error() ? file_.Error() : -1;
    return error_ == 0;
  }
  bool ok() const { return error_ == 0; }
  // No failure is shown to the user before this call, so a writer has to be finished even after
  // its writes have failed.
  int Finish() {
    if (file_.IsOpen()) {
      const int closed = file_.Close();
      // A close error counts only if nothing failed earlier, so the first cause is the one
      // reported.
      if (error_ == 0) error_ = closed;
    }
    if (error_ == 0) return 0;
    ReportFileError(error_, 1, path_.c_str(), 0);
    return -1;
  }

 private:
  std::string path_;
  pf::File file_;
  int error_ = 0;
};

int CRenderFrameBuffer::IdleWork() {
  g_CharacterCache.CompactPool(2);
  // One round of background work: the page store renders its next changed line, then Update runs
  // on the result. The page store's answer is returned so that Flush can tell when it has gone
  // idle.
  const int more = g_PageStore.RenderNextChangedLine();
  g_RowFlagTable.ReleasePending(0);
  Update();
  return more;
}

bool CRenderFrameBuffer::AnyRowBusy() const {
  // Both row tables are indexed by row, so a taller frame is looked at only up to kRowCount.
  const int lines = rows_ < kRowCount ? rows_ : kRowCount;
  for (int row = 0; row < lines; ++row)
    if ((row_states_[row] & kRowStateBusy) || (g_RowFlagTable.GetEntry(row) & kRowFlagsBusy)) return true;
  return false;
}

// Works until one pass finds the page store idle and no row busy. Both loops draw on the same
// budget, so together they cannot run on without end.
void CRenderFrameBuffer::Flush() {
  int budget = kFlushPassLimit;
  while (budget-- > 0) {
    if (g_PageStore.AnyLineChanged()) IdleWork();
    // The page store answers the line in work, or -1 once it is idle.
    const bool idle = IdleWork() < 0;
    // Brings the row states up to date once the lines are done, before AnyRowBusy judges them.
    if (idle) UpdateRowStates(0, g_ScreenLines);
    bool busy = false;
    while (budget > 0 && AnyRowBusy()) {
      --budget;
      // Rows flagged for redraw or exposed are served here at once: the idle
      // step turns to them only after a whole round of the page's lines
      // without work, and again after each quiet look at 32 rows.
      g_PageStore.ServiceFlaggedRows();
      IdleWork();
      // Serving rows can give the page new work, so a pass that did so is followed by another.
      busy = true;
    }
    if (idle && !busy) return;
  }
}

// Memory row 0 is the bottom of the picture. Plain files start there and go up; strips start at
// the last row and go down, so with 480 rows they write 479, 478 and so on.
int CRenderFrameBuffer::WriteTgaRows(FrameFileWriter& file, int first_memory_row, int count, bool top_down,
                                     bool alpha, bool run_length, bool premultiplied) {
  const size_t row_bytes = static_cast<size_t>(columns_) * 4;
  std::vector<uint8_t> scratch(row_bytes);
  std::vector<uint8_t> coded(static_cast<size_t>(TgaRowCapacity(columns_)));
  for (int i = 0; i < count && file.ok(); ++i) {
    const int m = top_down ? first_memory_row - i : first_memory_row + i;
    if (m < 0 || m >= rows_) break;
    // The row is coded from a copy, so the frame keeps its pixels whatever the coding does to its
    // input.
    std::memcpy(scratch.data(), pixels_ + static_cast<int64_t>(m) * static_cast<int64_t>(row_bytes), row_bytes);
    const int n = CodeTgaRow(coded.data(), scratch.data(), alpha, run_length, premultiplied, columns_);
    file.Write(coded.data(), static_cast<size_t>(n));
  }
  return file.ok() ? 0 : -1;
}

int CRenderFrameBuffer::SaveBmp(const char* path, bool premultiplied) {
  Flush();
  FrameFileWriter file(path);
  // BMP rows must fill whole groups of four bytes. At 32 bits they already do: 720 columns give
  // 2880 bytes either way.
  const uint32_t row_bytes = (static_cast<uint32_t>(columns_) * 4 + 3) & 0xFFFCu;
  const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(rows_);
  uint8_t h[kBmpHeaderBytes] = {};
  PutLe16(h, 0x4D42);
  PutLe32(h + 2, image_bytes + kBmpHeaderBytes);
  PutLe32(h + 10, kBmpHeaderBytes);
  PutLe32(h + 14, 40);
  PutLe32(h + 18, static_cast<uint32_t>(columns_));
  // A positive height means bottom-up, which is the order of the rows in memory.
  PutLe32(h + 22, static_cast<uint32_t>(rows_));
  PutLe16(h + 26, 1);
  PutLe16(h + 28, 32);
  PutLe32(h + 34, image_bytes);  // row bytes x rows: the pixel data alone
  file.Write(h, sizeof h);
  std::vector<uint8_t> scratch(row_bytes, 0);
  for (int m = 0; m < rows_ && file.ok(); ++m) {
    std::memcpy(scratch.data(), pixels_ + static_cast<int64_t>(m) * columns_ * 4, static_cast<size_t>(columns_) * 4);
    // Done on the copied row, so the composed frame stays premultiplied.
    if (!premultiplied) UnpremultiplyPixels(scratch.data(), static_cast<size_t>(columns_));
    file.Write(scratch.data(), row_bytes);
  }
  return file.Finish();
}

int CRenderFrameBuffer::SaveTga(const char* path, bool alpha, bool run_length, bool premultiplied) {
  // Roll and crawl pages can be longer than one frame, so they are saved screen by screen.
  if (IsRollPage(g_PageType) || IsCrawlPage(g_PageType)) return SaveStripFile(path, alpha, run_length, premultiplied);
  Flush();
  FrameFileWriter file(path);
  uint8_t h[kTgaHeaderBytes] = {};
  // TGA type 10 is run-length coded true colour, type 2 the raw form.
  h[2] = run_length ? 10 : 2;
  PutLe16(h + 12, static_cast<uint32_t>(columns_));
  PutLe16(h + 14, static_cast<uint32_t>(rows_));
  h[16] = alpha ? 32 : 24;
  // The low bits give the number of alpha bits. The origin bits stay clear, which means
  // bottom-left and matches the upward row order below.
  h[17] = alpha ? 8 : 0;
  file.Write(h, sizeof h);
  WriteTgaRows(file, 0, rows_, false, alpha, run_length, premultiplied);
  return file.Finish();
}

namespace {

// Puts the page back where a strip save found it, however the save ends:
// a roll's lines back by the scroll the save added, a crawl line at its x.
class StripRestore {
 public:
  StripRestore(bool roll) : roll_(roll) {
    // Must be read before the save moves the crawl line.
    if (const TextLine* line = g_PageStore.GetLine(0)) line0_x_ = line->x;
  }
  ~StripRestore() {
    if (roll_) {
      // After three screens of 480 rows rollScroll is 1440 and the lines have moved by -1440, so
      // adding it brings them back.
      g_PageStore.OffsetAllLines(g_TextCursor.rollScroll);
      g_TextCursor.rollScroll = 0;
      g_PageStore.MarkLinesChangedFrom(0);
    } else {
      g_PageStore.SetLineX(0, line0_x_);
      g_PageStore.MarkLineChanged(0, 1);
    }
    g_RowFlagTable.MarkRedraw(0, g_ScreenLines - 1);
    g_OutputFrameBuffer.UpdateRowStates(0, g_ScreenLines);
  }

 private:
  bool roll_;
  int32_t line0_x_ = 0;
};

uint32_t RollRows() {
  // A roll is at least one screen long, even without text.
  uint32_t total = static_cast<uint32_t>(g_ScreenLines > 0 ? g_ScreenLines : 0);
  for (int row = 0; row < kRowCount; ++row) {
    const TextLine* line = g_PageStore.GetLine(row);
    if (!line) break;
    bool text = false;
    // A line whose blocks are all zero holds no text and does not lengthen the roll.
    for (uint16_t block : line->blocks) text = text || block != 0;
    // The sum is made in 64 bits so that it cannot overflow, and a negative bottom compares as
    // smaller than the total.
    const int64_t bottom = int64_t{line->y} + line->descent;
    if (text && bottom > total) total = static_cast<uint32_t>(bottom);
  }
  return total;
}

}  // namespace

int CRenderFrameBuffer::SaveStripFile(const char* path, bool alpha, bool run_length, bool premultiplied) {
  const bool roll = IsRollPage(g_PageType);
  if (!roll && !IsCrawlPage(g_PageType)) {
    ShowMessage("Only Roll and Crawl Pages canbe saved in this file format.", 0);
    return -1;
  }
  const int lines = g_ScreenLines;
  const int columns = g_ScreenColumns;
  if (lines <= 0 || columns <= 0) return -1;
  uint32_t total = 0, extent = 0;
  std::unique_ptr<StripRestore> restore;
  if (roll) {
    // A roll already in motion is first rewound to its top, so that the file starts with the first
    // row. The picture moves by at most one screen, the lines by the full scroll.
    if (g_TextCursor.rollScroll > 0) {
      ScrollRowsDown(0, lines, g_TextCursor.rollScroll < lines ? g_TextCursor.rollScroll : lines, -1);
      g_TextCursor.blockId = g_TextCursor.row = g_TextCursor.column = 0;
      g_TextCursor.selectionRow = g_TextCursor.selectionColumn = 0;
      g_PageStore.OffsetBlockLines(g_TextCursor.rollScroll, -1);
      g_TextCursor.rollScroll = 0;
      g_PageStore.MarkLinesChangedFrom(0);
      UpdateRowStates(0, lines);
    }
    // Created after the rewind, with rollScroll at 0, so the page ends up at the top of the roll.
    restore.reset(new StripRestore(true));
    total = RollRows();
  } else {
    restore.reset(new StripRestore(false));
    // Moved to the left margin before measuring, so that the measured right edge belongs to the
    // position where the strip starts.
    g_PageStore.SetLineX(0, g_PageMargins.left);
    g_PageStore.MarkLineChanged(0, 1);
    int offset = 0, fraction = 0, moves = 0;
    g_PageStore.MeasureLine(0, 65536, &offset, &fraction, &moves);
    int64_t right = g_MeasuredMaxX;
    // Adds the space right of the margin: 1920 columns with a right margin at 1800 add 120.
    if (columns - g_PageMargins.right > 0) right += columns - g_PageMargins.right;
    extent = static_cast<uint32_t>(right < 0 ? 0 : right);
    // Rounds up to whole screens. An extent of 2500 on a frame of 720 by 480 needs 4 screens, so
    // 1920 rows; the sum is 64-bit so that it cannot wrap.
    total = static_cast<uint32_t>((uint64_t{extent} + columns - 1) / static_cast<uint32_t>(columns) * lines);
  }
  FrameFileWriter file(path);
  uint8_t h[kTgaHeaderBytes + kStripIdBytes] = {};
  h[0] = kStripIdBytes;
  h[2] = run_length ? 10 : 2;
  PutLe16(h + 12, static_cast<uint32_t>(columns_));
  PutLe16(h + 14, total > 0xFFFF ? 0xFFFF : total);  // the 32-bit count follows in the id
  h[16] = alpha ? 32 : 24;
  // Bit 0x20 puts the origin at the top left, as the strip is written downwards; 0x28 adds the 8
  // alpha bits.
  h[17] = alpha ? 0x28 : 0x20;
  std::memcpy(h + 18, "Scrivent", 8);
  // Copied without a terminator; the array starts zeroed, so the bytes after the word are already
  // 0.
  std::memcpy(h + 28, roll ? "Roll" : "Crawl", roll ? 4 : 5);
  PutLe32(h + 34, total);
  PutLe32(h + 38, extent);
  file.Write(h, sizeof h);
  uint32_t written = 0;
  while (written < total && file.ok()) {
    // The previous round moved the lines, so the new screen must be fully composed before its rows
    // are copied.
    Flush();
    const uint32_t left = total - written;
    // The last part may be shorter: 1000 rows on 480 lines are written as 480, 480 and 40.
    const int n = static_cast<int>(left < static_cast<uint32_t>(lines) ? left : static_cast<uint32_t>(lines));
    if (WriteTgaRows(file, rows_ - 1, n, true, alpha, run_length, premultiplied) != 0) break;
    written += static_cast<uint32_t>(n);
    if (roll) {
      // Records how far the lines have moved, which StripRestore needs to bring them back.
      g_TextCursor.rollScroll += lines;
      g_PageStore.OffsetAllLines(-lines);
      g_PageStore.MarkLinesChangedFrom(0);
      g_RowFlagTable.SetBits(0, lines - 1, kRowRedraw);
    } else {
      g_PageStore.MoveLineX(0, -columns);
      g_PageStore.MarkLineChanged(0, 1);
    }
  }
  // The page is put back before Finish, which may show an error message.
  restore.reset();
  return file.Finish();
}

int CRenderFrameBuffer::SaveDibCopy(bool premultiplied, void** out) {
  if (out) *out = nullptr;
  const uint64_t row_bytes = (static_cast<uint64_t>(columns_) * 4 + 1) & ~uint64_t{1};
  const uint64_t image_bytes = row_bytes * static_cast<uint64_t>(rows_ > 0 ? rows_ : 0);
  // The header's image size is 32-bit; a larger copy is refused as unobtainable.
  const bool fits = image_bytes + 40 <= 0xFFFFFFFFu;
  pf::GlobalHandle block = fits ? pf::GlobalAllocate(static_cast<size_t>(image_bytes + 40), true) : nullptr;
  uint8_t* p = block ? static_cast<uint8_t*>(pf::GlobalLockBlock(block)) : nullptr;
  if (!p) {
    if (block) pf::GlobalFreeBlock(block);
    CallUI(1, 0, "Unable to Allocate Memory for Bitmap");
    return -1;
  }
  // Left until the memory is secured, so a refused copy costs no rendering.
  Flush();
  PutLe32(p, 40);
  PutLe32(p + 4, static_cast<uint32_t>(columns_));
  PutLe32(p + 8, static_cast<uint32_t>(rows_));
  PutLe16(p + 12, 1);
  PutLe16(p + 14, 32);
  PutLe32(p + 20, static_cast<uint32_t>(image_bytes + 40));
  PutLe32(p + 24, 3420);
  PutLe32(p + 28, 3420);
  for (int m = 0; m < rows_; ++m) {
    uint8_t* row = p + 40 + row_bytes * static_cast<uint64_t>(m);
    std::memcpy(row, pixels_ + static_cast<int64_t>(m) * columns_ * 4, static_cast<size_t>(columns_) * 4);
    if (!premultiplied) UnpremultiplyPixels(row, static_cast<size_t>(columns_));
  }
  pf::GlobalUnlockBlock(block);
  // With out given, the block belongs to the caller. Otherwise the frame keeps it for TakeDibCopy
  // and frees the copy it held before.
  if (out) {
    *out = block;
  } else {
    if (dib_copy_) pf::GlobalFreeBlock(dib_copy_);
    dib_copy_ = block;
  }
  return 0;
}

void* CRenderFrameBuffer::TakeDibCopy() {
  void* block = dib_copy_;
  // Ownership passes to the caller, so the frame must forget the block or the next copy would free
  // it. A second call returns null.
  dib_copy_ = nullptr;
  return block;
}

int CRenderFrameBuffer::Save(const char* path, int unused, int output_mode, bool premultiplied) {
  (void)unused;
  vfb_->BeginOutput(output_mode);
  // The naming and writing sit in their own function so that each of its early returns still
  // reaches EndOutput.
  const int result = SaveNamed(path, premultiplied);
  vfb_->EndOutput();
  return result;
}

int CRenderFrameBuffer::SaveNamed(const char* path, bool premultiplied) {
  if (!path || !*path) return SaveDibCopy(true);  // a DIB copy always keeps the frame's own pixels
  // The name is built here; the caller's text is only read.
  std::string name(path);
  // The search for the dot starts after the last separator, so a dot in a folder name is not taken
  // for an extension.
  const size_t base = name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1;
  const size_t dot = name.find('.', base);
  if (dot == std::string::npos || dot + 1 == name.size()) {
    name += "BMP";
    return SaveBmp(name.c_str(), premultiplied);
  }
  // The comparison is exact and covers everything after the first dot, so tga in small letters or
  // a name such as a.b.TGA is written as BMP.
  if (name.compare(dot + 1, std::string::npos, "TGA") == 0) return SaveTga(name.c_str(), true, false, premultiplied);
  return SaveBmp(name.c_str(), premultiplied);
}

void CRenderFrameBuffer::RefreshWholeFrame() { RefreshRect(0, rows_, 0, columns_, default_transition_steps_); }

namespace {

int32_t ScaleBy(int32_t v, int32_t to, int32_t from) {
  // With no remembered size there is nothing to scale by, so the value passes unchanged.
  if (from == 0) return v;
  // Multiplying before dividing keeps precision: 300 from 480 to 1080 lines gives 675. The 64-bit
  // product cannot overflow, and the result is limited to the 32-bit range.
  const int64_t scaled = int64_t{v} * to / from;
  return static_cast<int32_t>(scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : scaled);
}

}  // namespace

// Moves a point from the remembered frame size to the current one: x 360 of 720 columns becomes
// 960 of 1920.
void CRenderFrameBuffer::ScalePoint(int32_t* x, int32_t* y) const {
  *x = ScaleBy(*x, g_ScreenColumns, remembered_columns_);
  *y = ScaleBy(*y, g_ScreenLines, remembered_rows_);
}

int32_t CRenderFrameBuffer::VerticalScaleFactor() const {
  // Fixed point with 0x10000 as one, in the opposite direction to ScalePoint: 540 remembered rows
  // on 1080 lines give 0x8000. Zero lines are caught first, since ScaleBy would answer the bare
  // row count.
  return g_ScreenLines == 0 ? UnitScaleFactor() : ScaleBy(remembered_rows_, 0x10000, g_ScreenLines);
}
