#include "render/frame/color_box_drawing.h"

#include <cstring>

#include "render/frame/color_boxes.h"
#include "render/frame/video_window_outline.h"
#include "render/frame/virtual_frame_buffer.h"

uint8_t g_BoxRunList[kBoxRunListBytes] = {};

namespace {

constexpr int kVideoWindowEntry = 32;
constexpr uint8_t kRepeat = 159, kRun = 154, kRowEnd = 144, kRepeatEnd = 151, kObjectEnd = 145;

void PutWord(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

int16_t WordAt(const uint8_t* object, int offset) {
  return static_cast<int16_t>(object[offset] | (object[offset + 1] << 8));
}

// k rows of one segment: a run of `width` (or an empty row over a band), as a
// repeat block when k > 1. Returns the new end.
uint8_t* PutSegment(uint8_t* out, int k, int width, bool drawn) {
  if (k <= 0) return out;
  if (k > 1) {
    *out++ = kRepeat;
    PutWord(out, k - 1);
    out += 2;
  }
  if (drawn) {
    *out++ = kRun;
    PutWord(out, width);
    out += 2;
  }
  *out++ = kRowEnd;
  if (k > 1) *out++ = kRepeatEnd;
  return out;
}

// The header of a box: right bound = width, extent below = height, and the
// height again at byte 16.
void PutBoxHeader(uint8_t* header, int height, int width) {
  std::memset(header, 0, 24);
  PutWord(header + 10, width);
  PutWord(header + 14, height);
  PutWord(header + 16, height);
}

// The video window draws only its outline, in mode 1 with a border size.
void DrawVideoWindowOutline() {
  const VideoWindow& v = g_VideoWindow;
  if ((v.mode & 3) != 1 || v.border_size == 0) return;
  const int height = v.bottom - v.top + 1;
  const int width = v.right - v.left + 1;
  if (height <= 0 || width <= 0) return;
  uint8_t header[24];
  PutBoxHeader(header, height, width);
  const uint8_t* outline = BuildVideoWindowOutline(header, height, width, v.border_kind, v.border_size,
                                                   v.border_style, v.border_spread);
  if (!outline) return;
  g_VirtualFrameBuffer.DrawRunList(outline, v.top - WordAt(outline, 18), v.left + WordAt(outline, 8), v.first_color,
                                   v.second_color, 0, WordAt(outline, 18) + WordAt(outline, 16), 0);
}

}  // namespace

void DrawColorBox(int n) {
  if (n == kVideoWindowEntry) {
    DrawVideoWindowOutline();
    return;
  }
  if (n < 0 || n >= kMaxColorBoxes || n >= g_ColorBoxes.count) return;
  const ColorBox& box = g_ColorBoxes.boxes[n];
  const int height = box.bottom - box.top + 1;
  const int width = box.right - box.left + 1;
  if (height <= 0 || width <= 0) return;
  PutBoxHeader(g_BoxRunList, height, width);
  uint8_t* out = g_BoxRunList + 24;
  // Rows inside the crawl-limit bands stay as the background laid them.
  int row = box.top;
  for (const auto& band : g_CrawlLimitBands) {
    if (g_CrawlLimitBandColor == 0 || band[1] < band[0] || band[0] > box.bottom || band[1] < row) continue;
    const int before = (band[0] < row ? row : band[0]) - row;
    out = PutSegment(out, before, width, true);
    const int band_end = band[1] < box.bottom ? band[1] : box.bottom;
    out = PutSegment(out, band_end - (row + before) + 1, width, false);
    row = band_end + 1;
  }
  out = PutSegment(out, box.bottom - row + 1, width, true);
  *out = kObjectEnd;
  const TextColor first = {box.top_left.color, box.top_left.opacity, box.top_left.fill};
  const TextColor second = {box.bottom_left.color, box.bottom_left.opacity, box.bottom_left.fill};
  g_VirtualFrameBuffer.DrawRunList(g_BoxRunList, box.top, box.left, first, second, 0, height, 0);
}
