// Clearing the page or parts of it, and the cell writes the readers use.
#include <cstring>

#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/prompt_table.h"

// Empties the page, the rest of a line or a single cell, and closes the gap a deleted cell leaves.
// ClearPage works down through ClearTextFrom and ClearLineFrom, which free whole blocks and clear
// part of a block cell by cell. What a cell holds is released before its bytes are overwritten. On
// a crawl page the text runs on through the following rows, so clearing and deleting go on past
// the end of the row.
void CPageStore::ResetCursor() { g_TextCursor = TextCursor(); }

// The page type is 0 while the text is cleared, and the setup's type is set only afterwards, so
// the clearing does not run under the coming type.
void CPageStore::ClearPage() {
  ResetAllLines();
  g_PageType = 0;
  SetPromptValueNotify(10, 0);
  page_file_.pagePrompt8 = page_file_.setupPrompt8;
  SetPromptValueNotify(8, page_file_.setupPrompt8);
  SetPromptValueNotify(9, page_file_.setupPrompt9);
  ResetCursor();
  ClearTextFrom(0, 0);
  lines_[0].blockId = 0;
  g_PageType = page_file_.setupPageType;
  SetPromptValueNotify(10, g_PageType);
  g_PageStoreHooks.update_all_row_states();
}

void CPageStore::ClearTextFrom(int row, int column) {
  if (row < 0 || row >= kPageRows) return;
  ClearLineFrom(row, column);
  // ClearLineFrom has already freed the following rows of a crawl, so only this row is laid out
  // and marked.
  if (IsCrawlPage()) {
    g_PageStoreHooks.layout_lines(row, 0);
    MarkLineChanged(row, 1);
    return;
  }
  for (int r = row + 1; r < kPageRows; ++r) ClearLineFrom(r, 0);
  g_PageStoreHooks.layout_lines(row, -1);
  g_PageStoreHooks.invalidate_all_rows(row);
}

void CPageStore::ClearLineFrom(int row, int column) {
  const int requested = column;
  if (!LocateCell(row, column)) return;
  int group = column >> 5;
  const int start_in_block = column & (kCellsPerBlock - 1);
  // Column 70 is cell 6 of block 2: cells 6 to 31 are cleared one by one and blocks from 3 on are
  // freed whole.
  if (start_in_block != 0) {
    if (ObjectBlock* block = GetBlock(lines_[row].blocks[group])) {
      for (int i = start_in_block; i < kCellsPerBlock; ++i) ClearCell(&block->cells[i]);
    }
    ++group;
  }
  for (int g = group; g < kBlocksPerLine; ++g) FreeLineBlock(row, g);
  if (IsCrawlPage()) {
    for (int r = row + 1; r < kPageRows; ++r) {
      for (int g = 0; g < kBlocksPerLine; ++g) FreeLineBlock(r, g);
    }
  }
  if (requested == 0) ResetLine(row);
}

void CPageStore::ClearCell(TextObject* cell) {
  if (cell == nullptr || IsSharedEmptyCell(cell)) return;
  ReleaseCell(cell);
  std::memset(cell, 0, sizeof(*cell));
  exhausted_ = false;
}

void CPageStore::SetObjectCode(uint16_t code, TextObject* cell) {
  if (cell == nullptr || IsSharedEmptyCell(cell)) return;
  // The logo must be released while the cell still has its face, which the attributes below may
  // replace.
  if (IsLogoFace(cell->face)) g_PageStoreHooks.release_logo(LogoNumberOfFace(cell->face));
  cell->code = code;
  cell->form = 0;
  if (code == 0) exhausted_ = false;
  if (cell->face == 0 || cell->face > kLastTypeface) ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, cell);
  if (cell->cacheEntry != 0) g_PageStoreHooks.drop_cache_entry(cell->cacheEntry);
  cell->cacheEntry = 0;
  cell->changeBits = 0;
}

void CPageStore::DeleteCharacter(int row, int column) {
  if (!LocateCell(row, column)) return;
  int group = column >> 5;
  ObjectBlock* block = GetBlock(lines_[row].blocks[group]);
  if (block == nullptr) return;
  const int start = column & (kCellsPerBlock - 1);
  // Only the deleted cell is released; the others move as bytes and keep what they hold.
  ReleaseCell(&block->cells[start]);
  std::memmove(&block->cells[start], &block->cells[start + 1], (kCellsPerBlock - 1 - start) * sizeof(TextObject));
  // Pull the first cell of each following block of the line into the gap;
  // a crawl line goes on into the following rows.
  const bool crawl = IsCrawlPage();
  for (;;) {
    if (++group == kBlocksPerLine) {
      if (!crawl || row + 1 >= kPageRows) break;
      ++row;
      group = 0;
    }
    ObjectBlock* next = GetBlock(lines_[row].blocks[group]);
    if (next == nullptr) break;
    block->cells[kCellsPerBlock - 1] = next->cells[0];
    std::memmove(&next->cells[0], &next->cells[1], (kCellsPerBlock - 1) * sizeof(TextObject));
    block = next;
  }
  // The last cell's contents have moved on or been released, so it is zeroed without a second
  // release.
  std::memset(&block->cells[kCellsPerBlock - 1], 0, sizeof(TextObject));
  exhausted_ = false;
}
