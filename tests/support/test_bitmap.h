// A target bitmap for the picture readers: bottom-up, 24 or 32 bits, filled
// with a marker so untouched pixels show.
#pragma once
#include <cstdint>
#include <vector>

#include "render/frame/picture_target.h"

struct TestBitmap {
  TestBitmap(int rows, int columns, int bits = 32, uint8_t marker = 0x5A)
      : stride(((columns * bits + 31) >> 5) * 4),
        bytes(static_cast<size_t>(stride) * rows, marker) {
    target.pixels = bytes.data();
    target.info.columns = columns;
    target.info.rows = rows;
    target.info.bits_per_pixel = bits;
    target.info.allocated_rows = rows;
  }
  // Bytes of the pixel at a logical row (0 = top), B G R (A) packed into one value.
  uint32_t At(int row, int column) const {
    int bpp = target.info.bits_per_pixel / 8;
    const uint8_t* p = bytes.data() + static_cast<size_t>(target.info.rows - 1 - row) * stride +
                       static_cast<size_t>(column) * bpp;
    uint32_t v = 0;
    for (int i = 0; i < bpp; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
  }
  // The B, G, R, A bytes an opaque picture pixel value is stored as.
  static uint32_t Opaque(uint32_t rgb) {
    return (rgb >> 16 & 0xff) | (rgb & 0xff00) | (rgb & 0xff) << 16 | 0xff000000u;
  }

  int stride;
  std::vector<uint8_t> bytes;
  ImportTarget target;
};
