// Row scheduling: which scan rows are drawn, in which order and into which
// line buffers. The text-line drawing registers itself here.
#pragma once
#include <cstdint>

struct BidiOrder;
struct TextLine;

constexpr int kDrawListEntries = 1057;
constexpr int16_t kDrawListVideoWindow = -33;

// The draw list of the last RenderRows: -(n + 1) for colour box n, -33 for the
// video window, 0..1023 for a text line, in drawing order.
struct DrawList {
  int32_t count;
  int16_t entries[kDrawListEntries];
};
extern DrawList g_DrawList;

struct RowDrawing {
  // Draws `count` cells of a line from pass `pass` on; `order` is the
  // line-order cache shared by the lines of one call (row -1 at the start).
  void (*draw_text_line)(int count, int line, int pass, BidiOrder* order);
};
extern RowDrawing g_RowDrawing;

// The first line whose drawn rows contain `row`, or null; with bits nonzero
// the line is marked changed with them and its rows lose the exposed,
// changed, redraw and moved flags.
TextLine* FindLineAtRow(int row, uint16_t bits);
// Copies the row states of rows 0 to 1000 into the output frame buffer.
void RefreshRowStates();
