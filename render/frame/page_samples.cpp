/*
 * Draws previews of a style or a texture into a caller's 24- or 32-bit bitmap, and copies the page
 * text into a string. The style preview goes through the character drawing passes into the bottom
 * rows of the virtual frame buffer and is copied from there. It thereby borrows line buffers, row
 * flags and the character cache that are shared, so it must not overlap other drawing that uses
 * them. The texture preview reads the texture data directly.
 */
#include "render/frame/page_samples.h"

#include <cstring>
#include <vector>

#include "render/frame/exported_structs.h"
#include "render/frame/text_line_drawing.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/character_cache.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/page_reader_links.h"
#include "render/page/row_flag_table.h"
#include "render/page/face_memory.h"
#include "render/page/page_store.h"
#include "render/page/pixel_utilities.h"
#include "render/page/typeface_format.h"

namespace {

// The texture row shown on bitmap row `row` from the top: 0..h-1 again and
// again, or mirrored 0..h-1, h-2..1.
int TextureRow(int row, int rows, bool mirror) {
  // A single row would make the mirrored period 0, and the modulo below would divide by it.
  if (rows <= 1) return 0;
  if (!mirror) return row % rows;
  // The two turning rows are not repeated: 4 rows have a period of 6 and give 0, 1, 2, 3, 2, 1.
  const int period = 2 * rows - 2;
  const int r = row % period;
  return r < rows ? r : period - r;
}

// A view of pixels owned by the caller. The rows are stored bottom-up, so row 0 is the last one in
// memory.
struct BitmapRows {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, bytes = 0;
  int64_t stride = 0;
  // Row y counted from the top.
  uint8_t* Row(int y) const { return pixels + stride * (height - 1 - y); }
};

// The pixel rows of a 24- or 32-bit bitmap in memory; bytes 0 for any other.
BitmapRows RowsOf(BitmapInfoHeader* bitmap) {
  BitmapRows rows;
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return rows;
  rows.bytes = bitmap->bit_count == 32 ? 4 : bitmap->bit_count == 24 ? 3 : 0;
  // The pixels start behind the header, which may be longer than the fields known here.
  const uint32_t header = bitmap->size >= sizeof(BitmapInfoHeader) ? bitmap->size : sizeof(BitmapInfoHeader);
  rows.pixels = reinterpret_cast<uint8_t*>(bitmap) + header;
  rows.width = bitmap->width;
  rows.height = bitmap->height;
  // Rows are padded to 4 bytes: 5 pixels of 3 bytes take 15 and get a stride of 16.
  rows.stride = (int64_t{rows.width} * rows.bytes + 3) & ~int64_t{3};
  return rows;
}

// Pixels of a scratch row's own line buffer from `column` on (clipped to the
// frame; *skipped counts the columns cut at the left), never the shared
// background of slot 0.
uint8_t* ScratchPixels(int row, int column, int* count, int* skipped) {
  *skipped = column < 0 ? -column : 0;
  *count -= *skipped;
  // Column -3 with a count of 10 has left 3 skipped and 7 to go. Nothing left, or a row still on
  // slot 0, gives null.
  if (*count <= 0 || (g_RowFlagTable.GetEntry(row) & kRowSlotMask) == 0) return nullptr;
  int bpp = 0;
  uint8_t* p = g_VirtualFrameBuffer.GetRowPixels(row, column + *skipped, count, &bpp);
  return p && bpp == 4 ? p : nullptr;
}

constexpr int kSampleColumn = 200;
constexpr uint8_t kSampleGrey = 176;

}  // namespace

int RenderStyleSample(int style, BitmapInfoHeader* bitmap) {
  const TextObject* attributes = g_PageReaderLinks.style_object(style);
  if (!attributes) return 0;
  TextObject sample = *attributes;
  sample.code = 'A';
  // Keeps the style's own cache entry out of the copy, whose entry is dropped at the end.
  sample.cacheEntry = 0;
  // -1000 marks extents that were not measured; the check below takes it as nothing to draw.
  CharacterExtents extents{0, 0, -1000, -1000};
  int position = 0;
  g_GlyphRasteriser.CharacterExtent(sample, &extents, 0, &position);
  const BitmapRows out = RowsOf(bitmap);
  // Cleared before the checks, so a style with nothing to draw leaves an empty bitmap rather than
  // old pixels.
  if (out.bytes != 0)
    for (int y = 0; y < out.height; ++y) std::memset(out.Row(y), 0, size_t(out.stride));
  const int above = extents.above, below = extents.below;
  if (above + below <= 0 || above <= -1000 || out.bytes == 0) return 0;

  // The bottom screen rows serve as scratch line buffers.
  const int rows = out.height < g_ScreenLines ? out.height : g_ScreenLines;
  // With 576 screen lines and a bitmap 100 high, rows 476 to 575 are used.
  const int last = g_ScreenLines - 1, first = g_ScreenLines - rows;
  g_RowFlagTable.MarkRedraw(first, last);
  g_RowFlagTable.PromoteRedraw(first, last);
  // A positive result leads to releasing the pending slots and one second attempt; rows still on
  // slot 0 are skipped by ScratchPixels.
  if (g_RowFlagTable.AssignFlaggedSlots(first, last) > 0) {
    g_RowFlagTable.ReleasePending(kRowCount);
    g_RowFlagTable.AssignFlaggedSlots(first, last);
  }
  for (int row = first; row <= last; ++row) {
    // Grey covers one bitmap width on both sides of the sample column, so the window copied later
    // lies inside it as long as the advance is no wider than the bitmap.
    int skipped = 0, count = 2 * out.width;
    if (uint8_t* p = ScratchPixels(row, kSampleColumn - out.width, &count, &skipped))
      for (int x = 0; x < count; ++x, p += 4) p[0] = p[1] = p[2] = kSampleGrey, p[3] = 255;
  }
  // Taller than the bitmap: a baseline near the bottom; else centred.
  const int baseline = above + below > rows ? last - rows / 16 : first + (rows - above - below) / 2 + above;
  int advance = 0;
  // Each pass draws over the same rows, and the advance of the last one is used for centring.
  for (int pass = 0; pass <= 7; ++pass) {
    int offset = 0;
    advance = DrawCharacterPass(sample, baseline, kSampleColumn, 0, 0, pass, &offset);
  }
  // Centres the window on the character: an advance of 40 and a width of 100 start it at column
  // 170.
  const int from = kSampleColumn + advance / 2 - out.width / 2;
  for (int row = first; row <= last; ++row) {
    int skipped = 0, count = out.width;
    const uint8_t* p = ScratchPixels(row, from, &count, &skipped);
    if (!p) continue;
    // Moves on by the columns cut at the left, so the remaining pixels keep their place in the
    // bitmap.
    uint8_t* dest = out.Row(row - first) + int64_t{skipped} * out.bytes;
    for (int x = 0; x < count; ++x, p += 4, dest += out.bytes) std::memcpy(dest, p, size_t(out.bytes));
  }
  g_CharacterCache.DropEntry(sample.cacheEntry);
  // Hands the borrowed rows back; it comes after the copy, which still reads their line buffers.
  g_RowFlagTable.QueueRelease(first, last);
  g_DrawnRightColumn = 0;
  return 1;
}

// Returns 0 only when the texture is missing; a bitmap of another depth is left alone and still
// gives 1.
int RenderTextureSample(int fill, BitmapInfoHeader* bitmap) {
  const TextureHeader* texture = g_FaceMemory.GetTextureData(fill);
  if (!texture) return 0;
  const BitmapRows rows = RowsOf(bitmap);
  if (rows.bytes == 0) return 1;
  const int width = rows.width, height = rows.height, bytes = rows.bytes;
  const int texel = texture->four_bytes ? 4 : 3;
  const int64_t texture_stride = int64_t{texture->columns} * texel;
  // The texels follow directly behind the header.
  const uint8_t* texels = reinterpret_cast<const uint8_t*>(texture + 1);
  // The pattern is written as 3-byte pixels, so a 32-bit bitmap needs a scratch row that is
  // widened afterwards; a 24-bit one is filled in place.
  std::vector<uint8_t> scratch(bytes == 4 ? size_t(width) * 3 : 0);
  for (int row = 0; row < height; ++row) {
    const uint8_t* source = texels + texture_stride * TextureRow(row, texture->rows, texture->mirror_y != 0);
    uint8_t* out = rows.Row(row);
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

// Returns the length without the terminator. Rows end in CR LF, and text that does not fit is cut
// off.
int CopyPageText(char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  size_t written = 0;
  bool full = false;
  for (int row = 0; row < kPageRows && !full; ++row) {
    const int length = g_PageStore.LineLengthOfRow(row, 0);
    for (int column = 0; column < length; ++column) {
      // After each character 4 bytes must remain, enough for CR LF and the terminator. A size of 5
      // thus takes one character, its line end and the terminator.
      if (size - (written + 1) < 4) {
        full = true;
        break;
      }
      const TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 1);
      const int code = cell ? cell->code : 0;
      // Missing cells and codes outside 32..255 become spaces, so columns stay aligned and no
      // early terminator appears.
      buffer[written++] = code < 32 || code > 255 ? ' ' : static_cast<char>(code);
    }
    if (full || size - written < 4) break;
    buffer[written++] = '\r';
    buffer[written++] = '\n';
  }
  buffer[written] = '\0';
  return static_cast<int>(written);
}
