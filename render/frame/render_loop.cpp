#include "render/frame/render_loop.h"

#include <array>
#include <vector>

#include "render/frame/color_boxes.h"
#include "render/frame/command_processor.h"
#include "render/frame/crawl_strips.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/roll_step.h"
#include "render/frame/video_format.h"
#include "render/frame/video_window_outline.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/character_cache.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"

int32_t g_RenderFromRow = 0;
int32_t g_RenderToRow = 0;

int RenderRows(int top, int bottom) { return g_PageStore.RenderRows(top, bottom); }

namespace {

constexpr std::array<uint8_t, kRenderModeTypes> BuildRenderModes() {
  std::array<uint8_t, kRenderModeTypes> modes{};
  modes[1 - 1] = kRenderPrepareOnly;
  for (int type = 1; type <= kRenderModeTypes; ++type)
    if (IsCrawlPageType(type)) modes[type - 1] = kRenderStrips;
  return modes;
}

// Up: the rows first+n..end-1 come into first..; down: first..end-n-1 go to first+n...
bool LimitToBlock(int block, int first, int* end, int n, bool down) {
  int top = 0, bottom = 0;
  if (g_PageStore.GetBlockRowRange(block, &top, &bottom) < 0) return false;
  const int limit = down ? bottom + n : bottom;
  if (*end > limit) *end = limit;
  g_PageStore.MarkOtherBlockLines(block, first, *end);
  return true;
}

// A negative first shortens the move; false when nothing is left to move.
bool ClipScrollStart(int* first, int* n) {
  if (*first < 0) {
    *n += *first;
    *first = 0;
  }
  return *n > 0;
}

}  // namespace

const std::array<uint8_t, kRenderModeTypes> kRenderModeTable = BuildRenderModes();

int RenderModeOf(int page_type) {
  if (page_type < 1 || page_type > kRenderModeTypes) return kRenderRows;
  return kRenderModeTable[page_type - 1];
}

int RenderStep(bool first, int mode) {
  if (g_RenderFromRow >= g_RenderToRow) return 0;
  if (first) g_CommandProcessor.strip_index = 0;
  if (first || mode != kRenderStrips) g_PageStore.PrepareLinesForRange(first ? 1 : 0);
  if (mode == kRenderPrepareOnly) return 0;
  if (mode == kRenderStrips) return RenderStrip(first);
  g_RowFlagTable.MarkRedraw(g_RenderFromRow, g_RenderToRow);
  RenderRows(g_RenderFromRow, g_RenderToRow);
  g_RenderFromRow = g_RenderToRow;
  return 0;
}

namespace {

// The start of a full render: the pending range is the screen.
void BeginScreenRange() {
  g_RenderFromRow = 0;
  g_RenderToRow = g_ScreenLines - 1;
  g_OutputFrameBuffer.BeginRender();
}

// Every line buffer given back; every row changed and without buffer.
void ReleaseAllRows() {
  g_RowFlagTable.QueueRelease(0, kRowCount - 1);
  g_RowFlagTable.ResetRange(0, kRowCount - 1);
}

// What a rows render does once its lines are prepared, up to composing.
void DrawPreparedRows() {
  g_RowFlagTable.MarkRedraw(g_RenderFromRow, g_RenderToRow);
  RenderRows(g_RenderFromRow, g_RenderToRow);
  g_RenderFromRow = g_RenderToRow;
  CompactFaceMemory(1);
}

}  // namespace

void RenderPage(int keep) {
  if (keep != 1) {
    BeginScreenRange();
    ReleaseAllRows();
  }
  const int mode = RenderModeOf(g_PageType);
  bool first = true;
  int r;
  do {
    r = RenderStep(first, mode);
    first = false;
    CompactFaceMemory(1);
  } while (r == kStripAgain);
  if (keep != 1) g_OutputFrameBuffer.ComposePendingRows();
  NoteRowsRendered(keep != 1 && mode == kRenderRows);
}

int32_t ScrollCount(int32_t n) {
  if (n < 0) return 0;
  return n > g_ScreenLines ? g_ScreenLines : n;
}

void ScrollRowsUp(int first, int end, int n, int block) {
  if (!ClipScrollStart(&first, &n)) return;
  if (block != -1 && !LimitToBlock(block, first, &end, n, false)) return;
  MarkRowsForRedraw(first + n, end, block);
  ScrollRowFlagsUp(first, end, n, block);
}

void ScrollRowsDown(int first, int end, int n, int block) {
  if (!ClipScrollStart(&first, &n)) return;
  if (block != -1 && !LimitToBlock(block, first, &end, n, true)) return;
  if (first >= end) return;
  MarkRowsForRedraw(first, end - n, block);
  ScrollRowFlagsDown(first, end, n, block);
}

namespace {

// The row table and every line move up by n; the rows that stay on the
// screen lose their moved bit.
void MoveRowsAndLinesUp(int32_t n) {
  ScrollRowsUp(0, kRowCount, n, -1);
  g_PageStore.OffsetBlockLines(-n, -1);
  g_RowFlagTable.ClearBits(0, g_ScreenLines - n - 1, kRowMoved);
}

// The roll step as a full render: the frame and the rows move, and then the
// whole page is released and drawn again at its new place.
void RollWholePage(int32_t n) {
  g_OutputFrameBuffer.Scroll(n);
  MoveRowsAndLinesUp(n);
  g_OutputFrameBuffer.ComposePendingRows();
  RenderPage();
}

}  // namespace

// Gives the frames of RollWholePage. The rows above the uncovered band keep
// their buffers (the row table scroll moved them), and the lines are prepared
// exactly as the full render prepares them; only the band is drawn. When the
// frame showed every row as composed from its buffer, without fill spans, it
// is moved and only the band is composed; otherwise (a scaled build, fill
// spans) every screen row is composed again. The Part's first composition is
// left out: the full render composes every row over it.
void RollScans(int32_t n) {
  n = ScrollCount(n);
  if (!RollMayKeepRows(n)) {
    RollWholePage(n);
    return;
  }
  const bool frame_current = g_OutputFrameBuffer.GetRows() == g_ScreenLines &&
                             g_OutputFrameBuffer.ShowsComposedRows(0, g_ScreenLines - 1);
  MoveRowsAndLinesUp(n);
  BeginScreenRange();
  g_CommandProcessor.strip_index = 0;
  // Preparing reads no row state, so it may come before the rows are released.
  // Between two such steps only the step itself moved the lines: a line
  // whose cells read the same keeps its measured extents.
  g_PageStore.PrepareLinesForRange(1, true);
  const int band = g_ScreenLines - n;
  if (!LinesOutsideBandCached(band)) {
    ReleaseAllRows();
    DrawPreparedRows();
    g_OutputFrameBuffer.ComposePendingRows();
    NoteRowsRendered(true);
    return;
  }
  // Rows below the screen came from rows without buffers; a full render
  // leaves them changed and without one.
  g_RowFlagTable.ResetRange(g_ScreenLines, kRowCount - 1);
  g_RenderFromRow = band;
  DrawPreparedRows();
  if (frame_current) {
    // Drawing the band wrote only the band's buffers.
    g_OutputFrameBuffer.Scroll(n);
    g_OutputFrameBuffer.ComposePendingRows();
    g_OutputFrameBuffer.NoteRowsComposed(0, band - 1);
  } else {
    g_RowFlagTable.SetBits(0, g_ScreenLines - 1, kRowChanged);
    g_OutputFrameBuffer.ComposePendingRows();
  }
  NoteRowsRendered(true);
  CountKeptRowStep();
}
