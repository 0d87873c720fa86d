// One frame row coded as TGA pixels: plain 3- or 4-byte pixels, or run and raw
// packets of at most 128 pixels that never cross the row.
#include <cstring>

#include "render/frame/render_frame_buffer.h"
#include "render/page/pixel_utilities.h"

namespace {

uint32_t PixelAt(const uint8_t* row, int i) {
  uint32_t v;
  std::memcpy(&v, row + static_cast<size_t>(i) * 4, 4);
  return v;
}

uint8_t* PutPixel(uint8_t* out, const uint8_t* pixel, int bytes) {
  std::memcpy(out, pixel, static_cast<size_t>(bytes));
  return out + bytes;
}

// Length of the run of identical pixels starting at i, at most 128.
int RunLength(const uint8_t* row, int i, int columns) {
  const uint32_t v = PixelAt(row, i);
  int n = 1;
  while (i + n < columns && n < 128 && PixelAt(row, i + n) == v) ++n;
  return n;
}

}  // namespace

int CRenderFrameBuffer::CodeTgaRow(uint8_t* out, uint8_t* row, bool alpha, bool run_length, bool premultiplied,
                                   int columns) {
  if (columns <= 0) return 0;
  if (!premultiplied) UnpremultiplyPixels(row, static_cast<size_t>(columns));
  if (!alpha)
    for (int i = 0; i < columns; ++i) row[static_cast<size_t>(i) * 4 + 3] = 255;
  const int bytes = alpha ? 4 : 3;
  uint8_t* p = out;
  if (!run_length) {
    for (int i = 0; i < columns; ++i) p = PutPixel(p, row + static_cast<size_t>(i) * 4, bytes);
    return static_cast<int>(p - out);
  }
  int i = 0;
  while (i < columns) {
    const int run = RunLength(row, i, columns);
    if (run >= 2) {
      *p++ = static_cast<uint8_t>(0x80 + run - 1);
      p = PutPixel(p, row + static_cast<size_t>(i) * 4, bytes);
      i += run;
      continue;
    }
    // Single pixels up to the next run of two (or 128 of them).
    int n = 1;
    while (i + n < columns && n < 128 && RunLength(row, i + n, columns) < 2) ++n;
    *p++ = static_cast<uint8_t>(n - 1);
    for (int k = 0; k < n; ++k) p = PutPixel(p, row + static_cast<size_t>(i + k) * 4, bytes);
    i += n;
  }
  return static_cast<int>(p - out);
}
