// Layout and row scheduling on a dense 720 x 576 page: 20 lines of 40 cells.
// Cells carry no typeface, so these figures are the layout's and scheduler's
// own cost, apart from rasterising and drawing.
#include <benchmark/benchmark.h>

#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/row_scheduling.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"

namespace {

constexpr int kLines = 20;
constexpr int kCells = 40;

// Sets the page up from nothing, so each benchmark starts alike whatever ran before it. The screen
// size set here is also what FrameBuffers relies on, so it must be called first.
void DensePage() {
  g_ScreenLines = 576;
  g_ScreenColumns = 720;
  g_PageType = 6;
  g_PageStore.ClearAll();
  g_PageStore.ResetAllLines();
  for (int row = 0; row < kLines; ++row) {
    for (int c = 0; c < kCells; ++c) g_PageStore.GetOrAllocateTextObject(row, c)->code = uint16_t('A' + c % 26);
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 0;
    // Set by hand, as cells without a typeface give no height: 17 + 6 = 23 rows a line, so 20
    // lines take 460 of the 576 rows.
    line->extentAbove = 17;
    line->extentBelow = 6;
  }
  g_PageStore.LayoutLines(0, 0);
  // The marks left by building the page are cleared after the layout, so that BM_ChangedLineStep
  // finds only the line it marks itself.
  g_PageStore.ClearChangeMarks();
}

void FrameBuffers() {
  static bool ready = false;
  if (ready) return;
  g_VirtualFrameBuffer.Allocate();
  g_RowFlagTable.SetCapacity();
  g_OutputFrameBuffer.Allocate();
  ready = true;
}

void BM_CentreEveryLine(benchmark::State& state) {
  DensePage();
  for (auto _ : state)
    for (int row = 0; row < kLines; ++row) g_PageStore.CentreLine(row);
}
BENCHMARK(BM_CentreEveryLine);

void BM_JustifyEveryLine(benchmark::State& state) {
  DensePage();
  for (auto _ : state)
    for (int row = 0; row < kLines; ++row) g_PageStore.JustifyLine(row);
}
BENCHMARK(BM_JustifyEveryLine);

void BM_LayoutAllBlocks(benchmark::State& state) {
  DensePage();
  for (auto _ : state) g_PageStore.LayoutLines(0, -1);
}
BENCHMARK(BM_LayoutAllBlocks);

void BM_PrepareWholePage(benchmark::State& state) {
  DensePage();
  // The range to prepare is passed in globals and is inclusive, 0 to 575.
  g_RenderFromRow = 0;
  g_RenderToRow = g_ScreenLines - 1;
  for (auto _ : state) benchmark::DoNotOptimize(g_PageStore.PrepareLinesForRange(0));
}
BENCHMARK(BM_PrepareWholePage);

void BM_ScheduleWholeFrame(benchmark::State& state) {
  DensePage();
  FrameBuffers();
  for (auto _ : state) {
    // Every row is released and reset before each pass; otherwise later passes would meet the rows
    // the first one had scheduled. This is part of the time measured.
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ResetRange(0, kRowCount - 1);
    benchmark::DoNotOptimize(g_PageStore.RenderRows(0, g_ScreenLines - 1));
  }
}
BENCHMARK(BM_ScheduleWholeFrame);

void BM_ChangedLineStep(benchmark::State& state) {
  DensePage();
  FrameBuffers();
  for (auto _ : state) {
    // Marked anew on each pass, so that there is a changed line to render every time.
    g_PageStore.MarkLineChanged(7, 1);
    benchmark::DoNotOptimize(g_PageStore.RenderChangedLines(nullptr));
  }
}
BENCHMARK(BM_ChangedLineStep);

}  // namespace
