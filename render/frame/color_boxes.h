// The page's colour boxes (up to 32, in drawing order) and its video window,
// with the premultiplication and vertical gradient both use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/page/text_object.h"

#pragma pack(push, 1)
struct BoxCorner {
  uint32_t color;      // R, G, B, strength A
  uint8_t opacity;
  uint8_t fill;        // 0 solid, 1-8 texture, 64-127 colour spread
  uint8_t spare[2];
  uint8_t premultiplied[4];  // R', G', B', a'
};
struct ColorBox {
  int32_t top, bottom, left, right;
  BoxCorner top_right, top_left, bottom_right, bottom_left;
};
#pragma pack(pop)
static_assert(sizeof(BoxCorner) == 12);
static_assert(sizeof(ColorBox) == 64);

constexpr int kMaxColorBoxes = 32;
constexpr int kVideoWindowSelection = 32;

struct ColorBoxList {
  ColorBox boxes[kMaxColorBoxes];
  int32_t count;      // 0..32
  int32_t selection;  // -1 none, 0..31 a box, 32 the video window
};
extern ColorBoxList g_ColorBoxes;

struct VideoWindow {
  int32_t mode;  // 0 off, 1 window, 2 full frame; 64 after InitVideoWindow
  int32_t keep_aspect;
  int32_t top, left, bottom, right;
  int32_t outline_built;
  int32_t border_kind, border_style, border_size, border_spread;
  int32_t first_row, last_row;
  TextColor first_color, second_color;
};
extern VideoWindow g_VideoWindow;

// Five channels R', G', B', A, a in 16.16, each an integer part and a fraction.
struct ColorGradient {
  int16_t whole[5];
  uint16_t fraction[5];
  int16_t step_whole[5];
  uint16_t step_fraction[5];
};

void InvalidateRows(int first, int last);
void ClearColorBoxes();
const ColorBox* FindColorBoxAtRow(int row);
void InitVideoWindow();
int IsRowInVideoWindow(int row);
void PremultiplyColor(BoxCorner* corner);
void InitColorGradient(ColorGradient* gradient, const BoxCorner& first, const BoxCorner& second, int start,
                       int steps);
void StepColorGradient(ColorGradient* gradient, int n);
int32_t GradientChannel(const ColorGradient& gradient, int channel);  // the channel's integer part
