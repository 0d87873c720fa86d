/*
 * Draws one freshly typed cell straight into the output rows. The line is measured and resized
 * first, then a pen walk finds where the cell lies, the passes draw it, and the boxes of its
 * cached renderings bound the rectangle that is composed. Every early return leaves the cell
 * undrawn here, though line extents widened before it stay widened.
 */
#include "render/page/typed_character_redraw.h"

#include <algorithm>

#include "render/frame/render_frame_buffer.h"
#include "render/frame/text_line_drawing.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/bidi_line_order.h"
#include "render/page/character_cache.h"
#include "render/page/edge_profile.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"
#include "render/page/pen_walk.h"
#include "render/page/rendered_character.h"
#include "render/page/row_flag_table.h"

namespace {

constexpr int kPasses = 8;

// Widens [left, right) by the columns a cached rendering of the cell touches.
void TakeRendering(const TextObject& cell, int variant, int x, int& left, int& right) {
  if (const RenderedCharacter* r = g_CharacterCache.Find(cell.cacheEntry, variant)) {
    left = std::min(left, x + r->first_column);
    right = std::max(right, x + r->first_column + r->width);
  }
}

}  // namespace

void RedrawTypedCharacter(int row, int column) {
  TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr || g_VirtualFrameBuffer.Columns() == 0) return;  // no frame to draw into yet
  const TextLine* next = g_PageStore.GetLine(row + 1);
  if (next == nullptr || next->blockId != line->blockId) return;

  // Only negative spacing counts in the starting box: an ascent of 40 with spaceAbove -5 starts at
  // 35, with +5 at 40.
  LineExtents e{int16_t(line->ascent + std::min<int>(line->spaceAbove, 0)),
                int16_t(line->descent + std::min<int>(line->spaceBelow, 0)), 0, 0};
  g_PageStore.GetLineExtents(row, &e);
  // The extents only grow here, so the rows drawn below still cover those the line took before.
  line->extentAbove = std::max(line->extentAbove, e.above);
  line->extentBelow = std::max(line->extentBelow, e.below);
  int y = line->y;
  if (g_PageStore.ResizeLine(row, e.ascent, e.descent, &y, -1) != 0) return;  // rows moved or off screen

  // The length is raised to column + 1 so the walk can reach the cell even when the measured line
  // ends before it.
  PenWalk walk(row, std::max(g_BidiLineLength(row), column + 1));
  while (walk.Next() && walk.logical != column) {
  }
  if (walk.logical != column || walk.cell == nullptr) return;
  TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0);
  if (cell == nullptr || g_PageStore.IsSharedEmptyCell(cell)) return;

  const int top = std::max(y - line->extentAbove, 0);
  const int bottom = std::min(y + line->extentBelow, g_ScreenLines - 1);
  if (top > bottom || g_RowFlagTable.AssignSlots(top, bottom) != 0) return;
  g_OutputFrameBuffer.UpdateRowStates(top, bottom);
  for (int pass = 0; pass < kPasses; ++pass) {
    // Each pass gets its own copy, so a change made through the pointer cannot reach the next
    // pass.
    int offset = walk.offset;
    DrawCharacterPass(*cell, y, walk.glyph_x, row, column, pass, &offset);
  }
  // Drawing may have made the renderings: their boxes bound what changed.
  int left = std::min(walk.from, walk.to), right = std::max(walk.from, walk.to);
  TakeRendering(*cell, kVariantFace, walk.glyph_x, left, right);
  // The edge rendering sits beside the face by the profile's offset, so its box is taken from the
  // shifted x.
  EdgeProfile edge{};
  g_GlyphRasteriser.SetEdgeProfile(*cell, &edge);
  TakeRendering(*cell, kVariantEdge, walk.glyph_x + edge.offset_x, left, right);
  g_OutputFrameBuffer.ComposeRect(top, bottom - top + 1, left, right - left);
}
