/*
 * Converts the bitmap one row at a time into a three-byte buffer that libpng compresses to the
 * file, so no second full image is held. Errors inside libpng jump back to the setjmp test, which
 * frees its structures, closes the file and returns false.
 */
#include "frame_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WriteFramePng(const std::string& path, int32_t width, int32_t height, const uint8_t* bits) {
  if (width <= 0 || height == 0 || !bits) return false;
  const int rows = height < 0 ? -height : height;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Created before setjmp, so a jump back does not skip its construction.
  std::vector<uint8_t> row(size_t(width) * 3);
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, rows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < rows; ++y) {
    // PNG rows run top down: with height 3, output row 0 reads bitmap row 2.
    const int source = height > 0 ? rows - 1 - y : y;
    const uint8_t* p = bits + size_t(source) * size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
      row[x * 3] = p[x * 4 + 2];
      row[x * 3 + 1] = p[x * 4 + 1];
      row[x * 3 + 2] = p[x * 4];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}
