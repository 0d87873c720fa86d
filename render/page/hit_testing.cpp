/*
 * Turns a frame point into a new colour box selection or a new text cursor position. While a box
 * is selected the text is not searched at all; otherwise lines are tried from the cursor row
 * onwards, and a pen walk over each candidate line finds the cell. Results are left in the shared
 * g_ColorBoxes and g_TextCursor, which are changed only on a hit.
 */
#include "render/page/hit_testing.h"

#include <algorithm>

#include "render/frame/color_boxes.h"
#include "render/page/bidi_line_order.h"
#include "render/page/character_cache.h"
#include "render/page/page_store.h"
#include "render/page/pen_walk.h"
#include "render/page/rendered_character.h"

namespace {

// The right edge is exclusive but the bottom row is inclusive. A glyph that is not in the cache
// counts as a miss. The walk must stand on a non-null cell.
bool GlyphHolds(const PenWalk& walk, int baseline, int x, int y) {
  const RenderedCharacter* r = g_CharacterCache.Find(walk.cell->cacheEntry, kVariantFace);
  if (r == nullptr) return false;
  const int left = walk.glyph_x + r->first_column, top = baseline + walk.offset - r->rows_above;
  return x >= left && x < left + r->width && y >= top && y <= baseline + walk.offset + r->last_row;
}

bool BoxHolds(const ColorBox& box, int x, int y) {
  return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

bool HitColorBox(int x, int y) {
  const int count = std::clamp<int>(g_ColorBoxes.count, 0, kMaxColorBoxes);
  const int selected = g_ColorBoxes.selection;
  if (count == 0) return false;
  // Backwards from the selected box (the video window counts as past the last).
  const int start = std::min(selected, count);
  for (int i = 1; i <= count; ++i) {
    // The remainder can be negative, hence the added count. With 4 boxes and box 2 selected the
    // order is 1, 0, 3, then 2, which is skipped.
    const int n = ((start - i) % count + count) % count;
    if (n == selected) continue;
    if (BoxHolds(g_ColorBoxes.boxes[n], x, y)) {
      g_ColorBoxes.selection = n;
      return true;
    }
  }
  return false;
}

}  // namespace

int ColumnAtPoint(int row, int first_column, int x, int y, int mode) {
  const TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr) return -1;
  for (PenWalk walk(row, g_BidiLineLength(row)); walk.Next();) {
    if (walk.visual < first_column || walk.cell == nullptr) continue;
    // The pen may run leftwards, so from can exceed to; the span is half open either way.
    if (x < std::min(walk.from, walk.to) || x >= std::max(walk.from, walk.to)) continue;
    if (mode == kHitGlyphBox && !GlyphHolds(walk, line->y, x, y)) continue;
    return walk.logical;
  }
  return -1;
}

bool HitTest(int x, int y, bool select, bool extend) {
  if (g_ColorBoxes.selection >= 0) return HitColorBox(x, y);
  const int rows = IsCrawlPage() ? 1 : kPageRows;  // a crawl's later rows belong to line 0
  const int start = std::clamp(g_TextCursor.row, 0, rows - 1);
  for (int i = 0; i < rows; ++i) {
    const int row = (start + i) % rows;
    if (!g_PageStore.LineHasBlocks(row) || y < g_PageStore.LineTop(row) || y > g_PageStore.LineBottom(row))
      continue;
    const int column = ColumnAtPoint(row, 0, x, y, select ? kHitGlyphBox : kHitSpan);
    // A line whose box holds y may still have no cell at x, so the search goes on to the next row.
    if (column < 0) continue;
    g_TextCursor.selectionRow = row;
    g_TextCursor.selectionColumn = column;
    if (!extend) {
      g_TextCursor.row = row;
      g_TextCursor.column = column;
      // GetLine cannot be null here, since ColumnAtPoint found a cell through it.
      const int16_t block = g_PageStore.GetLine(row)->blockId;
      g_TextCursor.blockId = block >= 0 ? block : 0;
    }
    return true;
  }
  return false;
}
