/*
 * Turns the sign of n into a scroll direction for the rows up to g_ScreenLines; an n of 0 returns
 * before anything is marked or updated.
 */
#include "render/frame/text_block_scroll.h"

#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/page/page_store.h"

void ScrollTextBlock(int first, int n, int line, int block) {
  if (n == 0) return;
  if (n > 0) {
    ScrollRowsDown(first, g_ScreenLines, n, block);
  } else {
    ScrollRowsUp(first, g_ScreenLines, -n, block);
  }
  g_PageStore.MarkLineChanged(line, 1);
  g_OutputFrameBuffer.UpdateRowStates(0, g_ScreenLines);
}
