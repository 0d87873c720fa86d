/*
 * Checks the colour ramps that fill spreads row by row, against values worked out by hand. Most
 * tests build a ColorSpread, pass it through Generate, which starts a pass with Begin and calls
 * NextLine once per row, and compare the copied rows with the expected ramp. The tests of
 * PrepareCentre and PrepareKeys skip the generator and read the fields those calls fill in. The
 * generator is one global object whose row buffer outlives a pass, so Begin must come before the
 * first NextLine, and the last test relies on what an earlier pass left behind.
 */
#include "render/frame/spread_generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The two 255s are strength and opacity at full, so premultiplying leaves r, g and b as given and
// expected values can be read straight from the arguments.
SpreadColor Opaque(uint8_t r, uint8_t g, uint8_t b) { return SpreadColor{r, g, b, 255, 255, 0}; }

// The prepared flag makes the generator take these keys as they stand instead of deriving them
// from corner colours. The keys sit at both ends of the unit, 0 and 65535, so the ramp has no flat
// stretch before or after it.
ColorSpread TwoKeySpread(int32_t slope) {
  ColorSpread s{};
  s.kind = kSpreadLinearKeys;
  s.flags = kSpreadKeysPrepared;
  s.keyLength = 65535;
  s.keyCount = 2;
  s.slope = slope;
  s.keys[0] = SpreadKey{0, Opaque(255, 0, 0)};
  s.keys[1] = SpreadKey{65535, Opaque(0, 0, 255)};
  return s;
}

// Rows are copied out as they come, because NextLine hands back a pointer into the generator's own
// storage, which a later pass can overwrite. The copies let a test compare two passes.
std::vector<std::vector<Color5>> Generate(const ColorSpread& s, int rows, int columns) {
  g_SpreadGenerator.Begin(s, rows, columns);
  std::vector<std::vector<Color5>> out;
  for (int r = 0; r < rows; ++r) {
    const Color5* row = g_SpreadGenerator.NextLine();
    out.emplace_back(row, row + columns);
  }
  return out;
}

// Compares the three colour channels and leaves c[3] and c[4] unchecked; tests that care about
// opacity or strength check those themselves.
void ExpectNear(const Color5& px, int r, int g, int b, int tolerance) {
  EXPECT_NEAR(px.c[0], r, tolerance);
  EXPECT_NEAR(px.c[1], g, tolerance);
  EXPECT_NEAR(px.c[2], b, tolerance);
}

TEST(ColorStepper, StepsAndDegenerateCounts) {
  const Color5 from{{0, 100, 200, 10, 255}}, to{{255, 0, 200, 20, 0}};
  CColorStepper stepper;
  Color5 out{};
  stepper.Set(from, to, 5);
  stepper.Step(out);
  // One of five steps: 255 / 5 = 51 upwards in the first channel, 100 - 100 / 5 = 80 downwards in
  // the second. Four more steps must land on the end colour exactly, with no rounding left over.
  EXPECT_EQ(out.c[0], 51);
  EXPECT_EQ(out.c[1], 80);
  stepper.StepBy(out, 4);
  EXPECT_EQ(std::memcmp(out.c, to.c, 5), 0);

  for (int n : {0, 65536, -3}) {  // no steps: the start colour stays
    stepper.Set(from, to, n);
    stepper.StepBy(out, 7);
    EXPECT_EQ(std::memcmp(out.c, from.c, 5), 0) << n;
  }
  stepper.Init(from, to, 6);  // n - 1 steps: the sixth colour is `to`
  stepper.StepBy(out, 5);
  EXPECT_EQ(std::memcmp(out.c, to.c, 5), 0);
}

TEST(SpreadGenerator, KeysWithoutSlopeRunDownTheRows) {
  const auto rows = Generate(TwoKeySpread(0), 100, 16);
  for (int r = 0; r < 100; ++r) {
    for (const Color5& px : rows[r]) {
      // Row 0 is already one step into the ramp, red 252 and blue 2, and row 99 reaches pure blue.
      // The tolerance of 2 absorbs rounding in the steps.
      ExpectNear(px, 255 * (99 - r) / 100, 0, 255 * (r + 1) / 100, 2);
      EXPECT_EQ(px.c[3], 255);  // opacity
      EXPECT_EQ(px.c[4], 0);    // 255 - strength
    }
  }
}

TEST(SpreadGenerator, ClearedSpreadIsOpaqueRedToBlue) {
  const ColorSpread cleared{};
  const auto rows = Generate(cleared, 40, 8);
  ExpectNear(rows[0][0], 255, 0, 0, 0);
  ExpectNear(rows[39][7], 0, 0, 255, 0);
  EXPECT_EQ(rows[0][0].c[3], 255);
  EXPECT_EQ(rows[0][0].c[4], 0);
  for (int r = 1; r < 40; ++r) EXPECT_GE(rows[r][0].c[2], rows[r - 1][0].c[2]);
  EXPECT_EQ(g_ColorSpreads[0].flags, 0) << "the generator works on a copy";
}

TEST(SpreadGenerator, LargeSlopeRunsTheColoursAcrossTheColumns) {
  const auto rows = Generate(TwoKeySpread(65536), 10, 200);
  for (int r = 0; r < 10; ++r) {
    for (int x = 1; x < 200; ++x) EXPECT_GE(rows[r][x].c[2], rows[r][x - 1].c[2]);
    // A pixel moves the colour by about 255 / 200, or 1.3, and the start shifts by one pixel per
    // row, so by the tenth row the left end has drifted to roughly 12. The limits of 20 and 230
    // leave room for that drift.
    EXPECT_LT(rows[r][0].c[2], 20);
    EXPECT_GT(rows[r][199].c[2], 230);
  }
  for (int x = 0; x + 1 < 200; ++x)  // each row starts one pixel further along
    ExpectNear(rows[1][x], rows[0][x + 1].c[0], 0, rows[0][x + 1].c[2], 1);
}

TEST(SpreadGenerator, NegativeSlopeRunsTheKeysFromTheLast) {
  const auto forward = Generate(TwoKeySpread(65536), 10, 100);
  const auto backward = Generate(TwoKeySpread(-65536), 10, 100);
  for (int r = 0; r < 10; ++r) {
    EXPECT_GT(backward[r][0].c[2], 200);
    EXPECT_LT(backward[r][99].c[2], 50);
    // The negative slope should mirror the positive one, so column 0 is held against column 99. At
    // about 2.5 levels per pixel, the tolerance of 8 allows an offset of some three pixels.
    for (int x = 0; x < 100; ++x)
      ExpectNear(backward[r][x], forward[r][99 - x].c[0], 0, forward[r][99 - x].c[2], 8);
  }
}

TEST(SpreadGenerator, FourCornersRampAcrossOneRow) {
  ColorSpread s{};
  s.kind = kSpreadFourCorners;
  s.flags = kSpreadCornersPrepared;
  s.topLeft = s.bottomLeft = Opaque(0, 0, 0);
  s.topRight = s.bottomRight = Opaque(250, 100, 0);
  const auto rows = Generate(s, 1, 10);
  for (int x = 0; x < 10; ++x) {
    // The ramp steps before it writes: 250 / 10 = 25, so the first pixel is 25 rather than the
    // left corner's 0, and the last one reaches the right corner's 250.
    EXPECT_EQ(rows[0][x].c[0], 25 * (x + 1));
    EXPECT_EQ(rows[0][x].c[1], 10 * (x + 1));
    EXPECT_EQ(rows[0][x].c[2], 0);
  }
}

TEST(SpreadGenerator, PixelsArePremultipliedWithOpacityThenComplementedStrength) {
  ColorSpread s{};
  s.kind = kSpreadFourCorners;
  s.flags = kSpreadCornersPrepared;
  // Equal corners make the steps zero, so the result depends on the conversion alone. The fourth
  // value, 200, is the strength and the fifth, 128, the opacity.
  s.topLeft = s.topRight = s.bottomLeft = s.bottomRight = SpreadColor{200, 51, 255, 200, 128, 0};
  const auto rows = Generate(s, 3, 4);
  for (const auto& row : rows)
    for (const Color5& px : row) {
      EXPECT_EQ(px.c[0], 100);
      // 51 * 128 / 255 is 25.6 and is cut to 25, not rounded up. The strength comes out as 255 -
      // 200 = 55.
      EXPECT_EQ(px.c[1], 25);
      EXPECT_EQ(px.c[2], 128);
      EXPECT_EQ(px.c[3], 128);
      EXPECT_EQ(px.c[4], 55);
    }
}

TEST(SpreadGenerator, FourCornersStepDownTheEdges) {
  ColorSpread s{};
  s.kind = kSpreadFourCorners;
  s.flags = kSpreadCornersPrepared;
  s.topLeft = s.topRight = Opaque(0, 0, 0);
  s.bottomLeft = s.bottomRight = Opaque(0, 200, 0);
  const auto rows = Generate(s, 10, 5);
  // Down the edges the colour is written before it steps, unlike along a row: row 0 has the top
  // colour and row 9 stops at 180, one step short of the bottom's 200.
  for (int r = 0; r < 10; ++r)
    for (const Color5& px : rows[r]) EXPECT_EQ(px.c[1], 20 * r);
}

TEST(SpreadGenerator, CentreColourPeaksAtTheCentre) {
  ColorSpread s{};
  s.kind = kSpreadCornersAndCentre;
  s.flags = kSpreadCornersPrepared | kSpreadCentrePrepared;
  s.topLeft = s.topRight = s.bottomLeft = s.bottomRight = Opaque(0, 0, 0);
  s.centre = Opaque(255, 255, 255);
  s.rowsSize = s.columnsSize = 65535;
  s.centreRow = s.centreColumn = 32767;  // halfway, as page streams store it
  const auto rows = Generate(s, 101, 101);
  // The stored centre scales to 32767 * 101 / 65535, which is 50 after truncation. The peak is
  // looked for in column 49, not 50, since the colours along a row run one step ahead.
  ExpectNear(rows[50][49], 255, 255, 255, 6);
  ExpectNear(rows[0][0], 0, 0, 0, 6);
  ExpectNear(rows[100][100], 0, 0, 0, 6);
  EXPECT_LT(rows[25][49].c[0], rows[50][49].c[0]);
  EXPECT_LT(rows[50][20].c[0], rows[50][49].c[0]);
}

TEST(SpreadGenerator, PreparedCentreDefaultsToTheMiddleOfTheCorners) {
  ColorSpread s{};
  s.flags = kSpreadCornersPrepared;
  s.topLeft = s.bottomLeft = Opaque(0, 0, 0);
  s.topRight = s.bottomRight = Opaque(200, 0, 0);
  PrepareCentre(s, 11, 20);
  EXPECT_EQ(s.kind, kSpreadCornersAndCentre);
  EXPECT_EQ(s.centreRow, 5);
  EXPECT_EQ(s.centreColumn, 10);
  EXPECT_EQ(s.centre.r, 100);
  PrepareCentre(s, 22, 40);  // rescaled to the new size
  // 5 * 22 / 11 = 10. Halving the new size would give 11, so this value shows that the first
  // centre was scaled and not worked out afresh.
  EXPECT_EQ(s.centreRow, 10);
  EXPECT_EQ(s.centreColumn, 20);
}

TEST(SpreadGenerator, PreparedKeysFollowTheCorners) {
  ColorSpread s{};
  s.flags = kSpreadCornersPrepared | kSpreadCentrePrepared;
  s.topLeft = Opaque(1, 2, 3);
  s.centre = Opaque(4, 5, 6);
  s.bottomRight = Opaque(7, 8, 9);
  // With a length of 0 the keys get a unit of 1000, and top left, centre and bottom right land at
  // its quarters.
  PrepareKeys(s, 0);
  ASSERT_EQ(s.keyCount, 3);
  EXPECT_EQ(s.keyLength, 1000);
  EXPECT_EQ(s.keys[0].position, 250);
  EXPECT_EQ(s.keys[1].position, 500);
  EXPECT_EQ(s.keys[2].position, 750);
  EXPECT_EQ(s.keys[2].color.r, 7);
}

TEST(SpreadGenerator, KeysAreSortedAndRescaled) {
  ColorSpread s = TwoKeySpread(0);
  s.keyCount = 3;
  s.keys[0] = SpreadKey{60000, Opaque(3, 0, 0)};
  s.keys[1] = SpreadKey{0, Opaque(1, 0, 0)};
  s.keys[2] = SpreadKey{30000, Opaque(2, 0, 0)};
  PrepareKeys(s, 655);
  EXPECT_EQ(s.keyLength, 655);
  EXPECT_EQ(s.keys[0].color.r, 1);
  // 30000 * 655 / 65535 is 299.8 and is truncated to 299; the key at 60000 becomes 599 in the same
  // way.
  EXPECT_EQ(s.keys[1].position, 299);
  EXPECT_EQ(s.keys[2].position, 599);
}

TEST(SpreadGenerator, HostileSpreadsStayInBounds) {
  ColorSpread many = TwoKeySpread(0);
  many.keyCount = 255;  // more than the 16 slots
  for (int i = 0; i < kMaxSpreadKeys; ++i)
    many.keys[i] = SpreadKey{static_cast<uint16_t>(i * 4000), Opaque(0, 0, 255)};
  Generate(many, 50, 50);

  ColorSpread unitless = TwoKeySpread(0);
  unitless.keyLength = 0;  // keys flagged prepared but without a unit
  unitless.keys[1].position = 30;
  const auto rows = Generate(unitless, 60, 4);
  // The last key lies at 30, halfway down the 60 rows, and the rows beyond it must hold its
  // colour.
  ExpectNear(rows[59][0], 0, 0, 255, 0);

  // INT32_MIN has no positive counterpart in 32 bits, so taking its magnitude is the edge case
  // here; 1 and -1 are the smallest slopes that still differ from 0. The rows are dropped: the
  // calls just have to complete.
  for (int32_t slope : {INT32_MIN, INT32_MAX, 1, -1}) Generate(TwoKeySpread(slope), 1000, 1023);
  g_SpreadGenerator.Begin(TwoKeySpread(-7), 1, 2000);  // limited to the row
  g_SpreadGenerator.NextLine();
}

TEST(SpreadGenerator, OtherKindsAndExhaustedPassesKeepTheLastRow) {
  const auto first = Generate(TwoKeySpread(0), 3, 4);
  ColorSpread odd = TwoKeySpread(0);
  odd.kind = 9;
  // Kind 9 matches no ramp, so NextLine returns the buffer as the earlier pass left it. The width
  // stays at 4 columns so that the third row of that pass can be compared whole.
  g_SpreadGenerator.Begin(odd, 5, 4);
  const Color5* again = g_SpreadGenerator.NextLine();
  EXPECT_EQ(std::memcmp(again, first[2].data(), 4 * sizeof(Color5)), 0);
}

}  // namespace
