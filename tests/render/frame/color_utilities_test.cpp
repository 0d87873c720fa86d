/*
 * Checks colour arithmetic on plain values and small buffers: hue conversion, safe colours,
 * comparison of fills, ramps, corner previews and blending. The tests share no state and can run
 * in any order.
 */
#include "render/frame/color_utilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/page/text_object.h"

namespace {

// Between multiples of 60 one channel ramps: hue 30 gives 30 * 255 / 60 = 127.5, cut to 127.
// Angles outside the circle wrap, so -60 equals 300 and 720 equals 0.
TEST(ColorUtilities, HueWheelSectors) {
  struct Case {
    int hue;
    Rgb rgb;
  } cases[] = {{0, {255, 0, 0}},   {30, {255, 127, 0}}, {120, {0, 255, 0}},
               {240, {0, 0, 255}}, {300, {255, 0, 255}}, {-60, {255, 0, 255}},
               {720, {255, 0, 0}}};
  for (const Case& c : cases) {
    const Rgb got = HueToRgb(c.hue);
    EXPECT_EQ(got.r, c.rgb.r) << c.hue;
    EXPECT_EQ(got.g, c.rgb.g) << c.hue;
    EXPECT_EQ(got.b, c.rgb.b) << c.hue;
  }
}

TEST(ColorUtilities, HueRecordsRoundTrip) {
  for (const Rgb c : {Rgb{200, 40, 40}, Rgb{10, 240, 120}, Rgb{90, 90, 250}, Rgb{0, 0, 0},
                      Rgb{255, 255, 255}, Rgb{128, 128, 128}}) {
    const Rgb back = HueRecordToRgb(RgbToHueRecord(c));
    // The hue record does not hold a colour exactly, so a small error per channel is allowed.
    EXPECT_NEAR(back.r, c.r, 6);
    EXPECT_NEAR(back.g, c.g, 6);
    EXPECT_NEAR(back.b, c.b, 6);
  }
}

TEST(ColorUtilities, SafeColours) {
  EXPECT_EQ(IsColorSafe({128, 128, 128}), 1);
  EXPECT_EQ(IsColorSafe({255, 255, 0}), 0);
  EXPECT_EQ(IsColorSafe({0, 0, 255}), 0);
}

TEST(ColorUtilities, FillsCompareByFillElseByColour) {
  // The third member selects a fill. When it is set, colour and opacity are not compared; when it
  // is 0, both count.
  const TextColor solid{0x112233, 255, 0}, other{0x112233, 254, 0}, spread{0x1, 9, 70},
      spread_too{0x2, 200, 70};
  EXPECT_TRUE(SpreadColorEquals(solid, solid));
  EXPECT_FALSE(SpreadColorEquals(solid, other));
  EXPECT_TRUE(SpreadColorEquals(spread, spread_too));
  EXPECT_FALSE(SpreadColorEquals(spread, solid));
}

TEST(ColorUtilities, RampsAndPreviews) {
  uint8_t ramp[12];
  // The ramp leaves out its start colour: the first of the four steps is already 200 / 4 = 50 and
  // the last is the end colour itself.
  FillRamp3(ramp, {0, 0, 0}, {200, 100, 40}, 4, 4);
  EXPECT_EQ(ramp[9], 200);
  EXPECT_EQ(ramp[10], 100);
  EXPECT_EQ(ramp[11], 40);
  EXPECT_EQ(ramp[0], 50);

  ColorSpread s{};
  s.flags = kSpreadCornersPrepared;
  s.topLeft = s.topRight = SpreadColor{10, 20, 30, 255, 255, 0};
  s.bottomLeft = s.bottomRight = SpreadColor{10, 20, 30, 255, 255, 0};
  std::vector<uint8_t> image(4 * 16, 0xEE);
  // Five pixels of three bytes fill 15 of each row's 16 bytes.
  RenderCornerSpreadRgb(s, image.data(), 4, 5, 16);
  EXPECT_EQ(image[0], 30);  // B, G, R
  EXPECT_EQ(image[2], 10);
  EXPECT_EQ(image[3 * 16 + 14], 10);
  EXPECT_EQ(image[15], 0xEE);  // the row's padding is left alone
}

TEST(ColorUtilities, BlendOverBufferTakesEachPixelsOwnColour) {
  std::vector<uint8_t> pixels = {1, 2, 3, 255, 9, 9, 9, 0, 10, 20, 30, 128, 10, 20, 30, 128};
  const std::vector<uint8_t> colours = {200, 100, 50, 255, 7, 8, 9, 255, 200, 100, 50, 255, 0, 0, 0, 0};
  // The pixels are premultiplied, so only the new colour is weighted, by 255 minus the pixel's
  // alpha: 10 + 200 * 127 / 255 is 109.6, rounded to 110.
  BlendOverBuffer(pixels.data(), colours.data(), 4);
  const std::vector<uint8_t> want = {1, 2, 3, 255,  // opaque: kept
                                     7, 8, 9, 255,  // clear: the colour
                                     110, 70, 55, 255, 10, 20, 30, 128};  // colour 0: kept
  EXPECT_EQ(pixels, want);
}

}  // namespace
