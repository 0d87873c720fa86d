/*
 * Converts single colours between luma with two colour differences and three colour bytes, in
 * integer arithmetic scaled by 65536. Both directions read all their input before writing, so
 * input and output may be the same array.
 */
#include "render/page/page_stream_color.h"

namespace {

// High 16 bits of a signed 16 x 16 product (rounds toward minus infinity).
int32_t High16(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<int16_t>(a) * static_cast<int32_t>(static_cast<int16_t>(b))) >> 16;
}
int32_t High16Unsigned(uint32_t a, uint32_t b) { return static_cast<int32_t>(((a & 0xFFFF) * (b & 0xFFFF)) >> 16); }
uint8_t Limit(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

void YCbCrToRgb(uint8_t out[4], const uint8_t in[4]) {
  int32_t y = in[0] - 16;
  if (y < 0) y = 0;
  // Stretches luma above 16: Y 235 gives 219, then 248. With both differences at 128, all three
  // colours come out as 248.
  const int32_t d = static_cast<int32_t>((291u * static_cast<uint32_t>(y)) >> 8);
  const int32_t v = in[1] - 128;
  const int32_t first = d + v + High16(30753, v);
  const int32_t u = in[2] - 128;
  const int32_t third = d + u + High16(29493, 2 * u);
  const int32_t second = d + High16Unsigned(46072, static_cast<uint32_t>(d)) - High16(12714, third) -
                         High16(16679, 2 * first);
  const uint8_t alpha = in[3];
  out[0] = Limit(first);
  out[1] = Limit(second);
  out[2] = Limit(third);
  out[3] = alpha;
}

void RgbToYCbCr(const uint8_t in[4], uint8_t out[4]) {
  const int32_t r = in[0], g = in[1], b = in[2];
  const uint8_t alpha = in[3];
  // The constants hold an offset plus one half for rounding: 1081344 is 16.5 * 65536 and 8421376
  // is 128.5 * 65536. White gives Y 235 and both differences 128.
  out[0] = static_cast<uint8_t>(static_cast<uint32_t>(1081344 + 16829 * r + 33038 * g + 6416 * b) >> 16);
  out[1] = static_cast<uint8_t>(static_cast<uint32_t>(8421376 + 28784 * r - 24121 * g - 4663 * b) >> 16);
  out[2] = static_cast<uint8_t>(static_cast<uint32_t>(8421376 + 28784 * b - 9729 * r - 19055 * g) >> 16);
  out[3] = alpha;
}
