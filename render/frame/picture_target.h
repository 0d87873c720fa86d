// The bitmap a picture reader writes into, described plainly so that the
// readers and the placement can be driven without a frame buffer.
#pragma once
#include <cstdint>

// Same four fields, in the same order, as a frame buffer reports about itself.
struct ImportBitmapInfo {
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t bits_per_pixel = 0;
  int32_t allocated_rows = 0;  // rows of a bottom-up bitmap; 0 = top-down
};
static_assert(sizeof(ImportBitmapInfo) == 16, "four 32-bit fields");

// What a reader takes from its target and what it hands back.
struct ImportTarget {
  uint8_t* pixels = nullptr;
  ImportBitmapInfo info;
  // Set by the reader once it has placed a picture (`placed` true).
  bool placed = false;
  int32_t placed_rows = 0;
  int32_t placed_columns = 0;
  uint32_t key_color = 0;  // pixel value (red in the low byte)
};
