// The rasteriser object and the transform of outline units into eighths of a
// pixel by size, aspect, pixel width, slant and rotation.
#include <cstdlib>
#include <cstring>

#include "render/frame/video_format.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/sine_table.h"
#include "render/page/text_object.h"

CGlyphRasteriser g_GlyphRasteriser;

CGlyphRasteriser::CGlyphRasteriser() {
  working_profile_ = kDefaultEdgeProfile;
  current_profile_ = working_profile_;
  second_profile_ = working_profile_;
  Reset();
}

// Empties the column ranges together with the buffers they describe, so the two agree. The edge
// profiles set by the constructor are left alone.
void CGlyphRasteriser::Reset() {
  std::memset(counts_, 0, sizeof(counts_));
  std::memset(accumulators_, 0, sizeof(accumulators_));
  std::memset(ring_, 0, sizeof(ring_));
  count_marks_.Clear();
  for (ColumnRange& range : ring_range_) range.Empty();
  acc_range_.Empty();
  raster_valid_ = false;
  raster_object_ = nullptr;
}

void ResetGlyphRasteriser() { g_GlyphRasteriser.Reset(); }

// Reads the table over 0 to 90 degrees only and mirrors the other quadrants: 150 degrees gives s =
// table[30] and c = -table[60]. Negative angles are raised by whole turns first, so -30 becomes
// 330.
void CGlyphRasteriser::SinCos(int degrees, int* sine, int* cosine) {
  int a = degrees;
  while (a < 0) a += 360;
  a %= 360;
  int s, c;
  switch (a / 90) {
    case 0: s = kSineTable[a]; c = kSineTable[90 - a]; break;
    case 1: s = kSineTable[180 - a]; c = -kSineTable[a - 90]; break;
    case 2: s = -kSineTable[a - 180]; c = -kSineTable[270 - a]; break;
    default: s = -kSineTable[360 - a]; c = kSineTable[a - 270]; break;
  }
  *sine = s >> 1;
  *cosine = c >> 1;
}

// On false the raster is already marked invalid, while the matrix keeps its earlier values.
bool CGlyphRasteriser::SetupTransform(const TextObject& object) {
  raster_valid_ = false;
  if (object.face == 0 || object.face > 25) return false;
  origin_x_ = origin_y_ = 0;
  shear_ = 0;
  if (object.slant != 0) {
    int s, c;
    SinCos(object.slant, &s, &c);
    // The tangent of the slant with 15 fraction bits; the added 1 keeps the divisor off zero when
    // the cosine is 0.
    shear_ = int32_t(int64_t(s) * 32768 / (c + 1));
  }
  design_height_ = g_FaceMemory.GetFaceHeight(object.face);
  const int magnitude = std::abs(int(object.size));
  // Size 0 makes no rendering (advance 32), as a face that is not loaded.
  if (design_height_ <= 0 || magnitude == 0) return false;
  int sine, cosine;
  SinCos(object.rotation, &sine, &cosine);
  const int64_t pixel_width = g_PixelWidth > 0 ? g_PixelWidth : 16;
  const int64_t k = (int64_t(magnitude) << 13) / design_height_;
  const int64_t ka = k * object.aspect / 100;
  // At the default width of 16, the shift by 8 and the division by 256 match the shift by 16 used
  // for d_ and c_; a width of 32 halves a_ and b_.
  a_ = ((ka * cosine) >> 8) / (16 * pixel_width);
  b_ = ((k * sine) >> 8) / (16 * pixel_width);
  d_ = (k * cosine) >> 16;
  c_ = -((ka * sine) >> 16);
  size_sign_ = object.size < 0 ? -1 : 1;
  if (object.size < 0) {
    d_ = -d_;
    c_ = -c_;
  }
  // Size 40 gives descent 7 and ascent 47; size -40 swaps them, in step with the vertical flip
  // above.
  descent_ = int16_t((magnitude + 2) / 6);
  ascent_ = int16_t(magnitude + descent_);
  if (object.size < 0) {
    int16_t t = ascent_;
    ascent_ = descent_;
    descent_ = t;
  }
  return true;
}

void CGlyphRasteriser::TransformBox(const int box[4], int* min_x, int* min_y, int* max_x, int* max_y) const {
  const int corners[4][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[0], box[3]}, {box[2], box[3]}};
  // Rotation or slant can make any corner the outermost one. The first corner sets all four
  // outputs, so their incoming values do not matter.
  for (int i = 0; i < 4; ++i) {
    int x, y;
    TransformPoint(corners[i][0], corners[i][1], &x, &y);
    if (i == 0 || x < *min_x) *min_x = x;
    if (i == 0 || x > *max_x) *max_x = x;
    if (i == 0 || y < *min_y) *min_y = y;
    if (i == 0 || y > *max_y) *max_y = y;
  }
}
