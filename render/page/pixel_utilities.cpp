#include "render/page/pixel_utilities.h"

void UnpremultiplyPixels(uint8_t* pixels, size_t n) {
  for (size_t i = 0; i < n; ++i, pixels += 4) {
    unsigned a = pixels[3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      unsigned v = pixels[c] * 255u / a;
      pixels[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
}

void FillPatternPixels(uint8_t* out, size_t n, const uint8_t* pattern, int count, int step, bool mirror) {
  if (count <= 0 || n == 0) return;
  int index = 0;
  int direction = 1;
  for (size_t i = 0; i < n; ++i, out += 3) {
    const uint8_t* entry = pattern + static_cast<ptrdiff_t>(index) * step;
    out[0] = entry[0];
    out[1] = entry[1];
    out[2] = entry[2];
    if (count == 1) continue;
    index += direction;
    if (index >= count) {
      if (mirror) {
        direction = -1;
        index = count - 2;
      } else {
        index = 0;
      }
    } else if (index < 0) {
      direction = 1;
      index = 1;
    }
  }
}

uint32_t IntegerSquareRoot(uint32_t value) {
  uint32_t root = 0;
  for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
    uint32_t trial = root | bit;
    if (static_cast<uint64_t>(trial) * trial <= value) root = trial;
  }
  return root;
}
