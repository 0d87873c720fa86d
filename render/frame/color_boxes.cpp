/*
 * Keeps the page's colour boxes and its video window in two globals, answers which of them covers
 * a row, and does the colour arithmetic for painting them. Gradients read the corners'
 * premultiplied bytes, so PremultiplyColor must run on both corners before InitColorGradient.
 * StepColorGradient then moves down the rows and GradientChannel reads the current value.
 */
#include "render/frame/color_boxes.h"

#include "render/frame/video_format.h"
#include "render/page/message_funnel.h"
#include "render/page/prompt_table.h"
#include "render/page/row_flag_table.h"

ColorBoxList g_ColorBoxes = {{}, 0, -1};
VideoWindow g_VideoWindow = {};

void InvalidateRows(int first, int last) {
  // Clamping lets callers pass g_ScreenLines, one past the last screen row, as ClearColorBoxes
  // does.
  g_RowFlagTable.SetBits(first < 0 ? 0 : first, last > kRowCount - 1 ? kRowCount - 1 : last, kRowRedraw);
}

void ClearColorBoxes() {
  g_ColorBoxes.selection = -1;
  g_ColorBoxes.count = 0;
  InvalidateRows(0, g_ScreenLines);
}

const ColorBox* FindColorBoxAtRow(int row) {
  int count = g_ColorBoxes.count < kMaxColorBoxes ? g_ColorBoxes.count : kMaxColorBoxes;
  // Searches from the end because later boxes are drawn over earlier ones, so the topmost match
  // wins.
  for (int i = count - 1; i >= 0; --i) {
    const ColorBox& box = g_ColorBoxes.boxes[i];
    if (box.top <= row && row <= box.bottom) return &box;
  }
  return nullptr;
}

void InitVideoWindow() {
  VideoWindow& w = g_VideoWindow;
  // The low two bits of 64 are zero, so IsRowInVideoWindow reports no rows until a mode of 1 to 3
  // is set.
  w.mode = 64;
  w.keep_aspect = 0;
  w.top = g_ScreenLines / 4;
  w.left = g_ScreenColumns / 4;
  // Leaves a quarter free on each side: 480 lines give top 120 and bottom 360.
  w.bottom = g_ScreenLines - g_ScreenLines / 4;
  w.right = g_ScreenColumns - g_ScreenColumns / 4;
  w.first_row = 0;
  w.last_row = g_ScreenLines - 1;
  SetPromptValueNotify(69, 0);
  g_ColorBoxes.selection = -1;
}

int IsRowInVideoWindow(int row) {
  switch (g_VideoWindow.mode & 3) {
    case 0: return 0;
    case 2: return row >= 0 && row < g_ScreenLines ? 1 : 0;
    default: return g_VideoWindow.first_row <= row && row <= g_VideoWindow.last_row ? 1 : 0;
  }
}

void PremultiplyColor(BoxCorner* corner) {
  uint32_t c = corner->color;
  // Opacity scales strength first, then the result scales each channel. Opacity 128 at strength
  // 255 gives 128, and a red of 200 becomes 100, rounded down.
  int a = corner->opacity * static_cast<int>(c >> 24) / 255;
  corner->premultiplied[0] = static_cast<uint8_t>((c & 0xFF) * a / 255);
  corner->premultiplied[1] = static_cast<uint8_t>(((c >> 8) & 0xFF) * a / 255);
  corner->premultiplied[2] = static_cast<uint8_t>(((c >> 16) & 0xFF) * a / 255);
  corner->premultiplied[3] = static_cast<uint8_t>(a);
}

namespace {

int ChannelOf(const BoxCorner& corner, int channel) {
  switch (channel) {
    case 3: return static_cast<int>(corner.color >> 24);
    case 4: return corner.premultiplied[3];
    default: return corner.premultiplied[channel];
  }
}

void Store(ColorGradient* g, int channel, int32_t value) {
  // The whole part rounds down and the fraction is never negative: -0.5 is stored as -1 and 32768,
  // which rejoin exactly.
  g->whole[channel] = static_cast<int16_t>(value >> 16);
  g->fraction[channel] = static_cast<uint16_t>(value & 0xFFFF);
}

}  // namespace

void InitColorGradient(ColorGradient* gradient, const BoxCorner& first, const BoxCorner& second, int start,
                       int steps) {
  for (int ch = 0; ch < 5; ++ch) {
    int from = ChannelOf(first, ch);
    int to = ChannelOf(second, ch);
    // From 10 to 20 in 4 steps is 2.5 a step, so a start of 2 begins at 15. Zero steps give a flat
    // colour.
    int32_t step = steps != 0 ? static_cast<int32_t>((static_cast<int64_t>(to - from) * 65536) / steps) : 0;
    gradient->step_whole[ch] = static_cast<int16_t>(step >> 16);
    gradient->step_fraction[ch] = static_cast<uint16_t>(step & 0xFFFF);
    Store(gradient, ch, static_cast<int32_t>(static_cast<int64_t>(from) * 65536 + static_cast<int64_t>(start) * step));
  }
}

void StepColorGradient(ColorGradient* gradient, int n) {
  for (int ch = 0; ch < 5; ++ch) {
    int32_t value = static_cast<int32_t>(static_cast<uint32_t>(gradient->whole[ch]) << 16 | gradient->fraction[ch]);
    int32_t step = static_cast<int32_t>(static_cast<uint32_t>(gradient->step_whole[ch]) << 16 |
                                        gradient->step_fraction[ch]);
    Store(gradient, ch, static_cast<int32_t>(static_cast<int64_t>(value) + static_cast<int64_t>(n) * step));
  }
}

int32_t GradientChannel(const ColorGradient& gradient, int channel) { return gradient.whole[channel]; }
