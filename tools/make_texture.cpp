// Writes a ".TXR" texture of a generated pattern, for fixtures and the sample page.
//
//   make_texture OUT.TXR COLUMNS ROWS [checker|gradient] [--alpha]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/typeface_writer.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT.TXR COLUMNS ROWS [checker|gradient] [--alpha]\n", argv[0]);
    return 2;
  }
  const int columns = std::atoi(argv[2]), rows = std::atoi(argv[3]);
  // The upper limit also keeps the products below within int: 255 * 4095 is about a million.
  if (columns < 1 || rows < 1 || columns > 4096 || rows > 4096) {
    std::fprintf(stderr, "size out of range\n");
    return 2;
  }
  // The pattern is read only from the fourth argument, and other words there give the checker;
  // --alpha may stand there or later.
  const bool gradient = argc > 4 && !std::strcmp(argv[4], "gradient");
  bool alpha = false;
  for (int i = 4; i < argc; ++i) alpha |= !std::strcmp(argv[i], "--alpha");
  std::vector<uint32_t> pixels(size_t(columns) * rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      uint32_t r, g, b;
      if (gradient) {
        // Dividing by columns - 1 makes the last column reach 255: five columns give 0, 63, 127,
        // 191, 255. A single column divides by 1 instead.
        r = uint32_t(255 * x / (columns > 1 ? columns - 1 : 1));
        g = uint32_t(255 * y / (rows > 1 ? rows - 1 : 1));
        b = 128;
      } else {
        // Squares are 8 pixels wide: x = 9, y = 0 gives 1 + 0, which is odd and therefore dark.
        const bool dark = ((x / 8) + (y / 8)) & 1;
        r = dark ? 40 : 230;
        g = dark ? 60 : 200;
        b = dark ? 120 : 40;
      }
      const uint32_t opacity = alpha ? uint32_t(64 + 191 * y / (rows > 1 ? rows - 1 : 1)) : 255;
      pixels[size_t(y) * columns + x] = r | (g << 8) | (b << 16) | (opacity << 24);
    }
  }
  if (!testing_support::WriteFileBytes(argv[1], testing_support::BuildTexture(columns, rows, alpha, pixels))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
