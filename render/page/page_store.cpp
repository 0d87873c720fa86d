/*
 * Stores the page's text by handle: a line holds block numbers, and each number names 32 cells in
 * one shared pool, with 0 for none. Reads turn row and column into a block number and fall back to
 * a shared zero block, so they take nothing from the pool, while writes attach blocks on demand. A
 * block is live as long as its in_use_ flag is set, and the lookups test that flag before they
 * touch storage. When the pool runs dry, the allocator trims blank tails from other lines, and
 * freeing a block clears the line entry that names it.
 */
#include "render/page/page_store.h"

#include <cstring>

#include "render/page/attribute_table.h"
#include "render/page/page_margins.h"
#include "render/page/page_store_hooks.h"

TextCursor g_TextCursor;
int16_t g_PageType = 6;
PageMargins g_PageMargins;

// The storage is part of the zero-filled global object; nothing else is cleared.
CPageStore::CPageStore() : next_block_(1) {
  page_file_.SetPageStore(this);
  glyph_prep = GlyphPrepState();
}

CPageStore::~CPageStore() = default;

CPageStore g_PageStore;

// Marks the whole pool free without visiting its cells, so neither ReleaseCell nor its hooks run
// here. owner_ can stay stale, because an allocation rewrites it and FreeBlock checks it before
// relying on it.
void CPageStore::ClearAll() {
  std::memset(&empty_block_, 0, sizeof(empty_block_));
  std::memset(in_use_, 0, sizeof(in_use_));
  std::memset(change_marks_, 0, sizeof(change_marks_));
  std::memset(tab_stops_, 0, sizeof(tab_stops_));
  for (TextLine& line : lines_) {
    std::memset(line.blocks, 0, sizeof(line.blocks));
    line.blockId = -1;
  }
  next_block_ = 1;
  exhausted_ = false;
  BindAttributeTable();
}

void CPageStore::ResetAllLines() {
  std::memset(change_marks_, 0, sizeof(change_marks_));
  // The flags must go before the lines are reset: ResetLine zeroes block numbers without freeing
  // the blocks.
  std::memset(in_use_, 0, sizeof(in_use_));
  next_block_ = 1;
  exhausted_ = false;
  for (int row = 0; row < kPageRows; ++row) ResetLine(row);
}

// Called on its own, this expects the line's blocks to be free already. Otherwise they stay marked
// in use with no line naming them, and trimming can't find them.
void CPageStore::ResetLine(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  // The vertical position is the one value carried across the memset.
  const int32_t y = line->y;
  std::memset(line, 0, sizeof(*line));
  line->ascent = 17;
  line->descent = 6;
  line->y = y;
  line->x = g_PageMargins.left;
  line->extentAbove = 1;
  line->blockId = -1;
}

void CPageStore::OffsetAllLines(int dy) {
  for (TextLine& line : lines_) line.y += dy;
}

TextLine* CPageStore::GetLine(int row) {
  return (row >= 0 && row < kPageRows) ? &lines_[row] : nullptr;
}

void CPageStore::SetPendingLayout(int row, int kind) {
  if (TextLine* line = GetLine(row)) line->pendingAlign = static_cast<int16_t>(kind);
}

ObjectBlock* CPageStore::GetBlock(int n) {
  return IsBlockInUse(n) ? &storage_[n - 1] : nullptr;
}

bool CPageStore::IsFreedCell(const TextObject* cell) const {
  // Addresses are compared as integers because the cell may lie outside the pool, where ordering
  // raw pointers is unspecified. An address inside the third block divides to 2, plus 1 gives
  // block 3.
  const auto at = reinterpret_cast<uintptr_t>(cell), first = reinterpret_cast<uintptr_t>(storage_);
  if (at < first || at >= first + sizeof(storage_)) return false;
  return in_use_[(at - first) / sizeof(ObjectBlock) + 1] == 0;
}

bool CPageStore::IsSharedEmptyCell(const TextObject* cell) const {
  return cell >= empty_block_.cells && cell < empty_block_.cells + kCellsPerBlock;
}

// Null comes back just for block 0 with use_empty 0; any other number not in use still yields the
// shared empty cell. Callers must not write through that cell, since all blank positions share it.
TextObject* CPageStore::TextObjectInBlock(int n, int column, int use_empty) {
  if (n == 0 && use_empty == 0) return nullptr;
  const int index = column & (kCellsPerBlock - 1);
  if (!IsBlockInUse(n)) return &empty_block_.cells[index];
  return &storage_[n - 1].cells[index];
}

// On a crawl page, row 4 column 600 becomes row 6 column 88 (600 = 2 * 256 + 88). On other pages
// the limit is 256, so the shift adds nothing. The row may already have been changed when the
// result is false.
bool CPageStore::LocateCell(int& row, int& column) {
  const int limit = IsCrawlPage() ? kCrawlColumns : kLineColumns;
  if (row < 0 || column < 0 || column >= limit) return false;
  row += column >> 8;
  column &= kLineColumns - 1;
  return row < kPageRows;
}

TextObject* CPageStore::GetTextObject(int row, int column, BidiOrder* order, int use_empty) {
  // The visual column is mapped before LocateCell, so the range check and the crawl split work on
  // the logical column.
  if (order != nullptr && row >= 0 && row < kPageRows) column = g_PageStoreHooks.map_visual_column(order, row, column);
  if (!LocateCell(row, column)) return nullptr;
  return TextObjectInBlock(lines_[row].blocks[column >> 5], column, use_empty);
}

// Searches onward from the last block handed out, and the caller marks the result used. The
// caller's wraps counter spans all blocks of one allocation: the first wrap restarts at 1, the
// second also trims other lines, and the third gives up. Starting at 2040 with a full pool, it
// tries 2040 to 2047, then the whole pool twice.
int CPageStore::TakeFreeBlock(int row_in_work, int& wraps) {
  if (exhausted_) return 0;
  for (;;) {
    if (next_block_ > kBlockCount) {
      ++wraps;
      if (wraps == 3) {
        exhausted_ = true;
        return 0;
      }
      if (wraps == 2) {
        // Reclaim the empty tails of every other line; the line being
        // written keeps the blocks this call has just given it.
        for (int row = 0; row < kPageRows; ++row) {
          if (row != row_in_work) TrimTrailingBlocks(row);
        }
      }
      next_block_ = 1;
    }
    const int n = next_block_++;
    if (!in_use_[n]) return n;
  }
}

TextObject* CPageStore::GetOrAllocateTextObject(int row, int column) {
  if (!LocateCell(row, column)) return nullptr;
  TextLine& line = lines_[row];
  const int group = column >> 5;
  if (!IsBlockInUse(line.blocks[group])) {
    int wraps = 0;
    // Gaps to the left are filled too: column 70 is group 2, so groups 0 to 2 all get blocks. If
    // the pool runs out midway, those already attached stay with the line.
    for (int i = 0; i <= group; ++i) {
      if (IsBlockInUse(line.blocks[i])) continue;
      const int n = TakeFreeBlock(row, wraps);
      if (n == 0) return nullptr;
      line.blocks[i] = static_cast<uint16_t>(n);
      in_use_[n] = 1;
      owner_[n] = static_cast<uint16_t>(row * kBlocksPerLine + i);
      // A freed block keeps its old cells, so they are wiped on reuse.
      std::memset(&storage_[n - 1], 0, sizeof(ObjectBlock));
    }
  }
  return &storage_[line.blocks[group] - 1].cells[column & (kCellsPerBlock - 1)];
}

void CPageStore::ReleaseCell(TextObject* cell) {
  if (cell->cacheEntry != 0) g_PageStoreHooks.drop_cache_entry(cell->cacheEntry);
  if (IsLogoFace(cell->face)) g_PageStoreHooks.release_logo(LogoNumberOfFace(cell->face));
}

void CPageStore::FreeBlock(int n) {
  if (!IsBlockInUse(n)) return;
  // Cells are released while the block still counts as in use; their contents are not cleared.
  for (TextObject& cell : storage_[n - 1].cells) ReleaseCell(&cell);
  in_use_[n] = 0;
  exhausted_ = false;
  // No line may keep pointing at a free block.
  const int owner = owner_[n];
  // The hint packs row and group: 26 means row 3, group 2 at eight groups per line. It is believed
  // just when that entry really names this block; otherwise all lines are searched.
  uint16_t& hinted = lines_[owner / kBlocksPerLine].blocks[owner % kBlocksPerLine];
  if (hinted == n) {
    hinted = 0;
    return;
  }
  for (TextLine& line : lines_) {
    for (uint16_t& entry : line.blocks) {
      if (entry == n) entry = 0;
    }
  }
}

void CPageStore::FreeLineBlock(int row, int group) {
  TextLine* line = GetLine(row);
  if (line == nullptr || group < 0 || group >= kBlocksPerLine) return;
  const int n = line->blocks[group];
  if (!IsBlockInUse(n)) {
    line->blocks[group] = 0;
    return;
  }
  // Refreshing the hint lets FreeBlock clear this entry directly instead of searching the page.
  owner_[n] = static_cast<uint16_t>(row * kBlocksPerLine + group);
  FreeBlock(n);
}

int CPageStore::TrimTrailingBlocks(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return 0;
  for (int group = kBlocksPerLine - 1; group >= 0; --group) {
    const int n = line->blocks[group];
    if (n == 0) continue;
    if (!IsBlockInUse(n)) {
      line->blocks[group] = 0;
      continue;
    }
    for (const TextObject& cell : storage_[n - 1].cells) {
      if (cell.code != 0) return group + 1;
    }
    FreeLineBlock(row, group);
  }
  return 0;
}

int CPageStore::MarkLineChanged(int row, uint16_t bits) {
  if (row >= 0 && row < kPageRows) change_marks_[row] |= bits;
  return row;
}

void CPageStore::MarkLinesChangedFrom(int row) {
  for (int r = row < 0 ? 0 : row; r < kPageRows; ++r) change_marks_[r] |= 1;
}

void CPageStore::ClearChangeMarks() { std::memset(change_marks_, 0, sizeof(change_marks_)); }

uint16_t CPageStore::ChangeMark(int row) const {
  return (row >= 0 && row < kPageRows) ? change_marks_[row] : 0;
}

void CPageStore::MarkOtherBlockLines(int block_id, int a, int b) {
  // The scan ends at the first line with a negative block id, so lines beyond such a gap are not
  // considered.
  for (int row = 0; row < kPageRows && lines_[row].blockId >= 0; ++row) {
    const TextLine& line = lines_[row];
    if (line.blockId == block_id) continue;
    const int top = line.y - line.extentAbove;
    const int bottom = line.y + line.extentBelow;
    // Tests overlap with the span a to b, given in either order. For a line from 83 to 106, the
    // span 50 to 90 marks it and 110 to 120 does not.
    if ((a >= top || b >= top) && (a <= bottom || b <= bottom)) change_marks_[row] |= 1;
  }
}

int32_t CPageStore::ParseStream(PageStreamState* stream, int background, uint32_t flags) {
  return page_file_.ParseStream(stream, background, flags);
}
int32_t CPageStore::ReadSetup(const char* path, uint32_t flags) { return page_file_.ReadSetup(path, flags); }
int32_t CPageStore::ReadCurrentSetup(uint32_t flags) { return page_file_.ReadCurrentSetup(flags); }
int32_t CPageStore::ReadCurrentPage(int quiet, uint32_t flags) { return page_file_.ReadCurrentPage(quiet, flags); }

TextLine* CPageFile::GetLine(int row) { return store_ != nullptr ? store_->GetLine(row) : nullptr; }
