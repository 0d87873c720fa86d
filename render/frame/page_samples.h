// Samples and dumps for the authoring side: a texture tiled into a bitmap and
// the page's text as plain bytes.
#pragma once
#include <cstddef>
#include <cstdint>

struct BitmapInfoHeader;

// Draws 'A' in the attributes of style n (0 default, 1-60) into a 24- or
// 32-bit bottom-up bitmap in memory (header, then rows padded to 4 bytes) on
// grey, borrowing the bottom screen rows as scratch. 0 when 'A' has no extent.
int RenderStyleSample(int style, BitmapInfoHeader* bitmap);

// Fills a 24- or 32-bit bottom-up bitmap in memory (header, then rows padded
// to 4 bytes) from its top row with texture `fill` (1-8) tiled, mirrored as
// the texture asks. 0 when the texture slot is empty.
int RenderTextureSample(int fill, BitmapInfoHeader* bitmap);

// Lines 0-1023 as bytes (codes outside 32-255 as spaces), each ended by CR LF,
// stopping while four bytes remain; NUL-terminated. The bytes before the NUL.
int CopyPageText(char* buffer, size_t size);
