#include "render/frame/render_loop.h"

#include <vector>

#include "render/frame/color_boxes.h"
#include "render/frame/crawl_strips.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/video_window_outline.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/character_cache.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"

int32_t g_RenderFromRow = 0;
int32_t g_RenderToRow = 0;

int RenderRows(int top, int bottom) { return g_PageStore.RenderRows(top, bottom); }

void RenderPage() {
  g_RenderFromRow = 0;
  g_RenderToRow = g_ScreenLines - 1;
  g_OutputFrameBuffer.BeginRender();
  g_RowFlagTable.QueueRelease(0, kRowCount - 1);
  g_RowFlagTable.ResetRange(0, kRowCount - 1);
  // Plain and roll pages are one range of rows; a crawl is a stack of
  // strips; the prepare-only type draws nothing here.
  if (IsCrawlPageType(g_PageType)) {
    if (g_RenderFromRow < g_RenderToRow) {
      g_PageStore.PrepareLinesForRange(1);
      RunStripLoop(true);
      g_OutputFrameBuffer.ComposePendingRows();
      return;
    }
  } else if (g_PageType != 1 && g_RenderFromRow < g_RenderToRow) {
    g_RowFlagTable.MarkRedraw(g_RenderFromRow, g_RenderToRow);
    RenderRows(g_RenderFromRow, g_RenderToRow);
    g_RenderFromRow = g_RenderToRow;
  }
  CompactFaceMemory(1);
  g_OutputFrameBuffer.ComposePendingRows();
}

int32_t ScrollCount(int32_t n) {
  if (n < 0) return 0;
  return n > g_ScreenLines ? g_ScreenLines : n;
}

void ScrollRowsUp(int first, int end, int n, int block) {
  if (first < 0) {
    n += first;
    first = 0;
  }
  if (n <= 0) return;
  MarkRowsForRedraw(first + n, end, block);
  ScrollRowFlagsUp(first, end, n, block);
}

void RollScans(int32_t n) {
  n = ScrollCount(n);
  g_OutputFrameBuffer.Scroll(n);
  ScrollRowsUp(0, kRowCount, n, -1);
  g_PageStore.OffsetAllLines(-n);
  g_RowFlagTable.ClearBits(0, g_ScreenLines - n - 1, kRowMoved);
  g_OutputFrameBuffer.ComposePendingRows();
  RenderPage();
}
