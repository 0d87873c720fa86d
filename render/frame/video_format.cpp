/*
 * Load-time defaults of the video format, shared as plain globals.
 */
#include "render/frame/video_format.h"

int32_t g_ScreenLines = 486;
int32_t g_ScreenColumns = 648;
int32_t g_PixelWidth = 16;
int32_t g_ScreenRatio = 12;
int32_t g_LineBufferSlots = 486;
