#include "render/frame/page_samples.h"

#include <vector>

#include "render/frame/exported_structs.h"
#include "render/page/face_memory.h"
#include "render/page/page_store.h"
#include "render/page/pixel_utilities.h"
#include "render/page/typeface_format.h"

namespace {

// The texture row shown on bitmap row `row` from the top: 0..h-1 again and
// again, or mirrored 0..h-1, h-2..1.
int TextureRow(int row, int rows, bool mirror) {
  if (rows <= 1) return 0;
  if (!mirror) return row % rows;
  const int period = 2 * rows - 2;
  const int r = row % period;
  return r < rows ? r : period - r;
}

}  // namespace

int RenderTextureSample(int fill, BitmapInfoHeader* bitmap) {
  const TextureHeader* texture = g_FaceMemory.GetTextureData(fill);
  if (!texture) return 0;
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return 1;
  const int bytes = bitmap->bit_count == 32 ? 4 : bitmap->bit_count == 24 ? 3 : 0;
  if (bytes == 0 || texture->columns == 0 || texture->rows == 0) return 1;
  const int width = bitmap->width, height = bitmap->height;
  const int64_t stride = (int64_t{width} * bytes + 3) & ~int64_t{3};
  const int texel = texture->four_bytes ? 4 : 3;
  const int64_t texture_stride = int64_t{texture->columns} * texel;
  const uint8_t* texels = reinterpret_cast<const uint8_t*>(texture + 1);
  const uint32_t header_bytes = bitmap->size >= sizeof(BitmapInfoHeader) ? bitmap->size : sizeof(BitmapInfoHeader);
  uint8_t* pixels = reinterpret_cast<uint8_t*>(bitmap) + header_bytes;
  std::vector<uint8_t> scratch(bytes == 4 ? size_t(width) * 3 : 0);
  for (int row = 0; row < height; ++row) {
    const uint8_t* source = texels + texture_stride * TextureRow(row, texture->rows, texture->mirror_y != 0);
    uint8_t* out = pixels + stride * (height - 1 - row);  // bottom-up: the top row is the last
    if (bytes == 3) {
      FillPatternPixels(out, size_t(width), source, texture->columns, texel, texture->mirror_x != 0);
      continue;
    }
    FillPatternPixels(scratch.data(), size_t(width), source, texture->columns, texel, texture->mirror_x != 0);
    for (int x = 0; x < width; ++x) {
      out[x * 4] = scratch[x * 3];
      out[x * 4 + 1] = scratch[x * 3 + 1];
      out[x * 4 + 2] = scratch[x * 3 + 2];
      out[x * 4 + 3] = 255;
    }
  }
  return 1;
}

int CopyPageText(char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  size_t written = 0;
  bool full = false;
  for (int row = 0; row < kPageRows && !full; ++row) {
    const int length = g_PageStore.LineLengthOfRow(row, 0);
    for (int column = 0; column < length; ++column) {
      if (size - (written + 1) < 4) {
        full = true;
        break;
      }
      const TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 1);
      const int code = cell ? cell->code : 0;
      buffer[written++] = code < 32 || code > 255 ? ' ' : static_cast<char>(code);
    }
    if (full || size - written < 4) break;
    buffer[written++] = '\r';
    buffer[written++] = '\n';
  }
  buffer[written] = '\0';
  return static_cast<int>(written);
}
