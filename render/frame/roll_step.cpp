// When a roll step may keep the rows that only moved, and what a full render
// would draw that the kept-rows step leaves out.
#include "render/frame/roll_step.h"

#include <algorithm>

#include "render/frame/background_image.h"
#include "render/frame/color_boxes.h"
#include "render/frame/render_loop.h"
#include "render/frame/text_line_drawing.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"

namespace {

bool g_rows_current = false;
bool g_whole_page_always = false;
int g_kept_row_steps = 0;

bool Meets(int a, int b, int lo, int hi) { return a <= hi && b >= lo; }
int DrawnTop(const TextLine& l) { return l.y - l.extentAbove; }
int DrawnBottom(const TextLine& l) { return l.y + l.extentBelow; }

// The rows a render of top..bottom draws its lines over: the range widened by
// every unchanged line that meets it, as the row drawing widens it.
void DrawnRange(int top, int bottom, int* lo, int* hi) {
  *lo = top;
  *hi = bottom;
  for (int n = 0; n < kPageRows; ++n) {
    const TextLine& line = *g_PageStore.GetLine(n);
    const int a = std::max(DrawnTop(line), 0), b = std::min(DrawnBottom(line), kPageRows - 1);
    if (a > b || !Meets(a, b, top, bottom) || g_PageStore.ChangeMark(n) != 0) continue;
    *lo = std::min(*lo, a);
    *hi = std::max(*hi, b);
  }
}

bool Drawn(int n, int lo, int hi) {
  const TextLine& line = *g_PageStore.GetLine(n);
  return g_PageStore.ChangeMark(n) == 0 && Meets(DrawnTop(line), DrawnBottom(line), lo, hi);
}

// The drawing takes the cells of 0..count-1 in visual order, a reordering of
// the same cells: asking in storage order needs no order built. A missing
// block gives the shared empty block's cells, as the drawing's lookup does.
bool LineCached(int row) {
  const int count = g_PageStore.GetLineLength(row, 0);
  const TextLine& line = *g_PageStore.GetLine(row);
  for (int first = 0; first < count; first += kCellsPerBlock) {
    const ObjectBlock* block = g_PageStore.GetBlock(line.blocks[first / kCellsPerBlock]);
    const ObjectBlock& cells = block ? *block : g_PageStore.SharedEmptyBlock();
    for (int column = first; column < count && column < first + kCellsPerBlock; ++column)
      if (!CellDrawsFromCache(cells.cells[column - first])) return false;
  }
  return true;
}

// Every screen row holds a buffer and nothing else but its valid bit, as a
// complete render leaves it; no row below the screen holds one.
bool RowsAsRendered() {
  for (int row = 0; row < kRowCount; ++row) {
    const uint32_t word = g_RowFlagTable.GetEntry(row);
    const uint32_t slot = word & kRowSlotMask;
    if (row < g_ScreenLines ? (slot == 0 || word != (slot | kRowValid)) : slot != 0) return false;
  }
  return true;
}

}  // namespace

void NoteRowsRendered(bool current) { g_rows_current = current; }
bool RowsRendered() { return g_rows_current; }
void SetRollRedrawsWholePage(bool on) { g_whole_page_always = on; }
int KeptRowSteps() { return g_kept_row_steps; }
void CountKeptRowStep() { ++g_kept_row_steps; }

bool RollMayKeepRows(int n) {
  if (g_whole_page_always || !g_rows_current) return false;
  if (n < 1 || n >= g_ScreenLines || g_ScreenLines > kRowCount) return false;
  if (RenderModeOf(g_PageType) != kRenderRows) return false;
  // Boxes, the video window, the background picture and the warning bands
  // stay where they are on the screen while the text moves.
  const int video = g_VideoWindow.mode & 3;
  if (g_ColorBoxes.count != 0 || video == 1 || video == 2) return false;
  if (!g_BackgroundImage.IsHidden() || g_CrawlLimitBandColor != 0) return false;
  // A line waiting for its layout pass is not drawn yet as it stands.
  if (g_PageStore.AnyLineChanged()) return false;
  for (int n = 0; n < kPageRows; ++n)
    if (g_PageStore.GetLine(n)->pendingAlign != 0) return false;
  return RowsAsRendered();
}

bool LinesOutsideBandCached(int band_top) {
  int lo, hi, band_lo, band_hi;
  DrawnRange(0, g_ScreenLines - 1, &lo, &hi);
  DrawnRange(band_top, g_ScreenLines - 1, &band_lo, &band_hi);
  for (int n = 0; n < kPageRows; ++n)
    if (Drawn(n, lo, hi) && !Drawn(n, band_lo, band_hi) && !LineCached(n)) return false;
  return true;
}
