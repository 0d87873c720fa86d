// Structs that cross the library's boundary, laid out as the player expects.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct BitmapInfoHeader {  // BITMAPINFOHEADER
  uint32_t size;
  int32_t width;
  int32_t height;          // positive: bottom-up
  uint16_t planes;
  uint16_t bit_count;
  uint32_t compression;
  uint32_t image_size;
  int32_t x_pixels_per_metre;
  int32_t y_pixels_per_metre;
  uint32_t colours_used;
  uint32_t colours_important;
};

struct ScreenRect {        // RECT
  int32_t left, top, right, bottom;
};

struct PageInfo {
  int32_t page_type;
  int32_t length;
  int32_t crawl_first_row;
  int32_t crawl_last_row;
  int32_t crawl_position;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40 && offsetof(BitmapInfoHeader, bit_count) == 14 &&
              offsetof(BitmapInfoHeader, x_pixels_per_metre) == 24);
static_assert(sizeof(ScreenRect) == 16);
static_assert(sizeof(PageInfo) == 20);

constexpr int32_t kDibPixelsPerMetre = 3420;

// Writes a DIB header of one plane, no compression, 3420 pixels per metre.
inline void WriteDibHeader(void* dib, int32_t columns, int32_t rows, uint16_t bits_per_pixel) {
  BitmapInfoHeader h = {40, columns, rows, 1, bits_per_pixel, 0, 0, kDibPixelsPerMetre, kDibPixelsPerMetre, 0, 0};
  auto* out = static_cast<unsigned char*>(dib);
  const auto* in = reinterpret_cast<const unsigned char*>(&h);
  for (size_t i = 0; i < sizeof h; ++i) out[i] = in[i];
}
