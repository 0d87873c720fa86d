/*
 * The constructor builds the row's bidi order and puts the pen at the line's start. Each Next maps
 * a visual position to a logical column, measures that cell and starts its span where the last one
 * ended.
 */
#include "render/page/pen_walk.h"

#include "render/page/bidi_line_order.h"
#include "render/page/bidi_order.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"

namespace {

BidiOrder g_walk_order;

}  // namespace

PenWalk::PenWalk(int row, int count) : row_(row), count_(count) {
  const TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr) {
    // A count of 0 makes the first Next return false before it looks up the missing line.
    count_ = 0;
    return;
  }
  g_walk_order.row = -1;
  BuildBidiOrder(g_PageStore, row, &g_walk_order);
  right_to_left_ = (line->flags & 1) != 0;
  to = LinePenStart(*line);
  // Both measuring calls in Next update this carry, so cells must be walked in order, without
  // skipping.
  carry_ = -line->tracking;
}

bool PenWalk::Next() {
  if (visual + 1 >= count_) return false;
  ++visual;
  logical = LogicalColumnOf(visual, &g_walk_order);
  from = to;
  cell = g_PageStore.GetTextObject(row_, logical, nullptr, 1);
  // A missing cell still counts as a step: the span is empty, and glyph_x and offset keep their
  // earlier values, so callers must test cell.
  if (cell == nullptr) return true;
  const TextLine& line = *g_PageStore.GetLine(row_);
  int x = from + ComputeExtraAdvance(*cell, line, &offset, &carry_);
  int move = 0;
  const int advance = g_GlyphRasteriser.CharacterAdvance(*cell, x, &move, &carry_, right_to_left_);
  // With the pen at 500 and an advance of 20, a right-to-left glyph is drawn at 480 and the pen
  // stops there; left to right it is drawn at 500 and the pen moves to 520.
  glyph_x = right_to_left_ ? x - advance : x;
  to = right_to_left_ ? x - advance : x + advance;
  return true;
}
