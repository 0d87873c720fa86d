// Shared body of the picture-reader fuzz targets: the input is a picture file
// read from memory into a small target, placed unscaled, halved or scaled and
// at 24 or 32 bits by the input's size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"

inline int FuzzPictureReader(const uint8_t* data, size_t size, ImportStreamReader reader) {
  static const int kFitModes[] = {0x0000, 0x001b, 0x0400, 0x0518, 0x0024};
  const int bits = (size & 8) ? 24 : 32;
  const int rows = 48, columns = 61;
  const size_t stride = ((columns * bits + 31) >> 5) * 4;
  std::vector<uint8_t> pixels(stride * rows);
  ImportTarget target;
  target.pixels = pixels.data();
  target.info.columns = columns;
  target.info.rows = rows;
  target.info.bits_per_pixel = bits;
  target.info.allocated_rows = rows;
  ReadImportMemory(data, size, target, kFitModes[size % 5], reader);
  return 0;
}
