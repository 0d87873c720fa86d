// The video format from the configuration file, and the dialog that offers to
// change it when the player asks for a larger output.
#pragma once
#include <cstdint>

// Default pixel width for a frame size: 16, or at 720 columns 14 for 480-486
// lines and 17 for 576 lines.
int32_t DefaultPixelWidth(int32_t lines, int32_t columns);

// Sets g_ScreenLines, g_ScreenColumns, g_PixelWidth and g_ScreenRatio, from the
// arguments when lines and columns are both nonzero, else from
// "CONFIGURATION.DAT" (or "SCRIVENT.CFG") in `folder`. False, with the size
// text in g_InitErrorText, for a requested size above 1024 lines or columns.
bool ReadVideoFormat(const char* folder, int32_t lines, int32_t columns, int32_t pixel_width);

// Asks whether the configuration should take a frame of rows x columns and
// writes it into "Configuration.dat" of `folder` when answered Yes. The box is
// shown whatever the message-box setting and is not listed. Returns 0.
int32_t RunVideoFormatDialog(const char* folder, int32_t rows, int32_t columns);
