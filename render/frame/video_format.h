// The video format of the render frame.
#pragma once
#include <cstdint>

constexpr int32_t kMaxFrameLines = 1024;
constexpr int32_t kMaxFrameColumns = 1024;

extern int32_t g_ScreenLines;     // 486 at load
extern int32_t g_ScreenColumns;   // 648 at load
extern int32_t g_PixelWidth;      // sixteenths of the pixel height; 16 at load
extern int32_t g_ScreenRatio;     // 12 at load
extern int32_t g_LineBufferSlots; // 486 at load
