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

namespace {

constexpr int kVideoWindowEntry = 32;

void AppendRun(std::vector<uint8_t>& out, int code, int n) {
  out.push_back(static_cast<uint8_t>(code));
  out.push_back(static_cast<uint8_t>(n & 0xFF));
  out.push_back(static_cast<uint8_t>((n >> 8) & 0xFF));
}

// Rows k of one segment: a full run of `width` (or an empty row over a band),
// repeated k times.
void AppendSegment(std::vector<uint8_t>& out, int k, int width, bool drawn) {
  if (k <= 0) return;
  if (k > 1) AppendRun(out, 159, k - 1);
  if (drawn) AppendRun(out, 154, width);
  out.push_back(144);
  if (k > 1) out.push_back(151);
}

}  // namespace

namespace {

// The video window draws only its outline, in mode 1 with a border size.
void DrawVideoWindowOutline() {
  const VideoWindow& v = g_VideoWindow;
  if ((v.mode & 3) != 1 || v.border_size == 0) return;
  int height = v.bottom - v.top + 1;
  int width = v.right - v.left + 1;
  if (height <= 0 || width <= 0) return;
  uint8_t header[24] = {};
  header[10] = static_cast<uint8_t>(width & 0xFF);
  header[11] = static_cast<uint8_t>(width >> 8);
  header[14] = header[16] = static_cast<uint8_t>(height & 0xFF);
  header[15] = header[17] = static_cast<uint8_t>(height >> 8);
  const uint8_t* outline = BuildVideoWindowOutline(header, height, width, v.border_kind, v.border_size,
                                                   v.border_style, v.border_spread);
  if (!outline) return;
  auto at = [outline](int offset) { return static_cast<int16_t>(outline[offset] | (outline[offset + 1] << 8)); };
  g_VirtualFrameBuffer.DrawRunList(outline, v.top - at(18), v.left + at(8), v.first_color, v.second_color, 0,
                                   at(18) + at(16), 0);
}

}  // namespace

void DrawColorBox(int n) {
  if (n == kVideoWindowEntry) {
    DrawVideoWindowOutline();
    return;
  }
  if (n < 0 || n >= kMaxColorBoxes || n >= g_ColorBoxes.count) return;
  const ColorBox& box = g_ColorBoxes.boxes[n];
  int height = box.bottom - box.top + 1;
  int width = box.right - box.left + 1;
  if (height <= 0 || width <= 0) return;
  // Header: right bound = width, extent below = height, and the height again at byte 16.
  std::vector<uint8_t> object(24, 0);
  object[10] = static_cast<uint8_t>(width & 0xFF);
  object[11] = static_cast<uint8_t>(width >> 8);
  object[14] = object[16] = static_cast<uint8_t>(height & 0xFF);
  object[15] = object[17] = static_cast<uint8_t>(height >> 8);
  // Rows inside the crawl-limit bands stay as the background laid them.
  int row = box.top;
  for (const auto& band : g_CrawlLimitBands) {
    if (g_CrawlLimitBandColor == 0 || band[1] < band[0] || band[0] > box.bottom || band[1] < row) continue;
    int before = (band[0] < row ? row : band[0]) - row;
    AppendSegment(object, before, width, true);
    int band_end = band[1] < box.bottom ? band[1] : box.bottom;
    AppendSegment(object, band_end - (row + before) + 1, width, false);
    row = band_end + 1;
  }
  AppendSegment(object, box.bottom - row + 1, width, true);
  object.push_back(145);
  TextColor first = {box.top_left.color, box.top_left.opacity, box.top_left.fill};
  TextColor second = {box.bottom_left.color, box.bottom_left.opacity, box.bottom_left.fill};
  g_VirtualFrameBuffer.DrawRunList(object.data(), box.top, box.left, first, second, 0, height, 0);
}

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
