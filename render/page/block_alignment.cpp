/*
 * Moves a block by one vertical offset so that its drawn rows meet the page margins, then marks
 * its rows as changed and refreshes row state through the page store hooks.
 */
#include "render/page/block_alignment.h"

#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"

namespace {

enum class Place { kCentre, kTop, kBottom };

void PlaceBlock(int block_id, Place place) {
  int top = 0, bottom = 0;
  if (g_PageStore.GetBlockRowRange(block_id, &top, &bottom) < 0) return;
  // With margins 100 and 500 and a block drawn from 150 to 250, top gives -50, bottom 250 and
  // centre (600 - 400) / 2 = 100.
  const int dy = place == Place::kTop      ? g_PageMargins.top - top
                 : place == Place::kBottom ? g_PageMargins.bottom - bottom
                                           : (g_PageMargins.top + g_PageMargins.bottom - top - bottom) / 2;
  if (dy == 0) return;
  g_PageStore.OffsetBlockLines(dy, block_id);
  int first = -1;
  for (int row = 0; row < kPageRows; ++row) {
    // Block -1 takes in every row.
    if (block_id != -1 && g_PageStore.GetLine(row)->blockId != block_id) continue;
    g_PageStore.MarkLineChanged(row, 1);
    if (first < 0) first = row;
  }
  g_PageStoreHooks.invalidate_all_rows(first < 0 ? 0 : first);
  g_PageStoreHooks.update_all_row_states();
}

}  // namespace

void CentreBlockVertically(int block_id) {
  if (!IsRollPageType(g_PageType)) PlaceBlock(block_id, Place::kCentre);
}

void AlignBlockTop(int block_id) { PlaceBlock(block_id, Place::kTop); }

void AlignBlockBottom(int block_id) { PlaceBlock(block_id, Place::kBottom); }
