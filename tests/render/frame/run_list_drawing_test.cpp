/*
 * Draws short hand-written objects into a 12 by 40 frame and checks the pixels they leave. Draw()
 * hands the code bytes to the drawer, and At() and Frame() read the result back in B, G, R, A
 * order. Textures arrive indirectly: MakeTexture() builds one in g_texture, and TextureForFill(),
 * installed by SetUp(), returns it for fill 1. Pixels stay between draws, so tests that draw
 * repeatedly clear or refill the frame where their checks need a known background.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/frame/color_spread.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"
#include "render/page/typeface_format.h"
#include "support/run_list_objects.h"
#include "support/small_frame_fixture.h"

namespace {

using testing_support::RunListObject;

constexpr int kLines = 12;
constexpr int kColumns = 40;

// Fields follow the byte order of a frame pixel, because Fill() copies the struct over one with
// memcpy.
struct Px {
  uint8_t b, g, r, a;
  bool operator==(const Px& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "{" << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.a) << "}";
}

// Red goes into the lowest byte and strength into the highest. Arguments are R, G, B, while the
// expected Px values read B, G, R.
TextColor Color(uint8_t r, uint8_t g, uint8_t b, uint8_t strength = 255, uint8_t opacity = 255, uint8_t fill = 0) {
  return {static_cast<uint32_t>(r | g << 8 | b << 16 | strength << 24), opacity, fill};
}

// A texture of w x h 3-byte texels whose red byte is the column and green the row.
std::vector<uint8_t> g_texture;
void MakeTexture(int w, int h, bool mirror_x, bool mirror_y) {
  g_texture.assign(sizeof(TextureHeader) + static_cast<size_t>(w) * h * 3, 0);
  auto* t = reinterpret_cast<TextureHeader*>(g_texture.data());
  // The length counts 2-byte words over header and texels together, rounded up so that an odd byte
  // total is still covered.
  t->length_words = static_cast<uint32_t>((g_texture.size() + 1) / 2);
  t->columns = static_cast<uint16_t>(w);
  t->rows = static_cast<uint16_t>(h);
  t->mirror_x = mirror_x;
  t->mirror_y = mirror_y;
  uint8_t* texels = g_texture.data() + sizeof(TextureHeader);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      texels[(y * w + x) * 3] = static_cast<uint8_t>(10 + x);
      texels[(y * w + x) * 3 + 1] = static_cast<uint8_t>(100 + y);
      texels[(y * w + x) * 3 + 2] = 7;
    }
}
// Fill 5 gets null here, which the opacity test needs for its fallback to solid.
const TextureHeader* TextureForFill(int fill) {
  return fill == 1 && !g_texture.empty() ? reinterpret_cast<const TextureHeader*>(g_texture.data()) : nullptr;
}

class RunListDrawing : public testing_support::SmallFrameTest<kLines, kColumns> {
 protected:
  void SetUp() override {
    SmallFrameTest::SetUp();
    // A drawing raises this global but does not lower it, so an extent left by an earlier test
    // would hide the new one.
    g_DrawnRightColumn = 0;
    SetTextureLookup(&TextureForFill);
  }
  void TearDown() override {
    SetTextureLookup(nullptr);
    SmallFrameTest::TearDown();
  }
  Px At(int row, int column) {
    int count = 1, bpp = 0;
    const uint8_t* p = g_VirtualFrameBuffer.GetRowPixels(row, column, &count, &bpp);
    return {p[0], p[1], p[2], p[3]};
  }
  void Fill(Px value) {
    for (int row = 0; row < kLines; ++row)
      for (int c = 0; c < kColumns; ++c) {
        int count = 1, bpp = 0;
        uint8_t* p = g_VirtualFrameBuffer.GetRowPixels(row, c, &count, &bpp);
        std::memcpy(p, &value, 4);
      }
  }
  void Clear() { Fill({0, 0, 0, 0}); }
  std::vector<Px> Frame() {
    std::vector<Px> f;
    for (int row = 0; row < kLines; ++row)
      for (int c = 0; c < kColumns; ++c) f.push_back(At(row, c));
    return f;
  }
  // s and m are the start and row count of the gradient. The final 0 is the start offset flag:
  // codes are read from right behind the header.
  void Draw(const std::vector<uint8_t>& object, int row, int column, TextColor c1, TextColor c2, int s = 0,
            int m = 0) {
    g_VirtualFrameBuffer.DrawRunList(object.data(), row, column, c1, c2, s, m, 0);
  }

};

TEST_F(RunListDrawing, SolidLevelsAndStrength) {
  const TextColor red = Color(255, 0, 0);
  // 224 + 3 is a full run of three pixels, 144 ends the row and 145 the object, so columns 2 to 4
  // are painted.
  Draw(RunListObject(0, 4, 1, 0, {224 + 3, 144, 145}), 0, 2, red, red);
  EXPECT_EQ(At(0, 1), (Px{0, 0, 0, 0}));
  EXPECT_EQ(At(0, 2), (Px{0, 0, 255, 255}));
  EXPECT_EQ(At(0, 4), (Px{0, 0, 255, 255}));
  EXPECT_EQ(At(0, 5), (Px{0, 0, 0, 0}));

  // Coverage 64 in solid black over opaque white.
  Fill({255, 255, 255, 255});
  const TextColor black = Color(0, 0, 0);
  // Level 64 of 128 keeps half the white: 255 * 64 / 128 = 127.5, cut to 127. Alpha mixes 255 with
  // 255 and stays.
  Draw(RunListObject(0, 1, 1, 0, {64, 144, 145}), 1, 0, black, black);
  EXPECT_EQ(At(1, 0), (Px{127, 127, 127, 255}));

  // A full run at strength 127 draws at level 64.
  Draw(RunListObject(0, 1, 1, 0, {225, 144, 145}), 2, 0, Color(0, 0, 0, 127), Color(0, 0, 0, 127));
  EXPECT_EQ(At(2, 0), (Px{127, 127, 127, 255}));
}

TEST_F(RunListDrawing, SolidOpacityIsPremultipliedOnEveryFill) {
  // Fill 5 with no texture behind it falls back to solid, premultiplied like fill 0.
  for (uint8_t fill : {0, 5}) {
    Clear();
    // 200 * 128 / 255 is cut to 100, 100 * 128 / 255 to 50 and 50 * 128 / 255 to 25.
    TextColor c = Color(200, 100, 50, 255, 128, fill);
    Draw(RunListObject(0, 1, 1, 0, {225, 144, 145}), 0, 0, c, c);
    EXPECT_EQ(At(0, 0), (Px{25, 50, 100, 128})) << int(fill);
  }
}

TEST_F(RunListDrawing, LiteralPixelsBlendAndSaturate) {
  Fill({200, 200, 200, 200});
  const TextColor any = Color(0, 0, 0);
  // 3-byte literal, then 4-byte literals with a = 255, 0 and 128.
  Draw(RunListObject(0, 4, 1, 0, {129, 1, 2, 3, 148, 131, 9, 8, 7, 255, 9, 9, 9, 0, 250, 250, 250, 128, 144, 145}),
       0, 0, any, any);
  // Literal bytes are stored R, G, B, so 1, 2, 3 lands reversed in the frame.
  EXPECT_EQ(At(0, 0), (Px{3, 2, 1, 255}));
  EXPECT_EQ(At(0, 1), (Px{7, 8, 9, 255}));
  // Opacity 0 leaves the background alone although the literal's colour bytes are not zero.
  EXPECT_EQ(At(0, 2), (Px{200, 200, 200, 200}));
  // 200 * 128 / 256 + 250 saturates at 255 instead of wrapping.
  EXPECT_EQ(At(0, 3), (Px{255, 255, 255, 228}));
}

TEST_F(RunListDrawing, RepeatBlocks) {
  const TextColor white = Color(255, 255, 255);
  // Count 0 runs once, count 2 three times; the inner block runs its own count each time.
  Draw(RunListObject(0, 2, 6, 0, {159, 0, 0, 225, 144, 151, 159, 2, 0, 226, 144, 151, 145}), 0, 0, white, white);
  // The first block paints row 0 one pixel wide and the second rows 1 to 3 two wide, so column 1
  // tells them apart.
  EXPECT_EQ(At(0, 0).a, 255);
  EXPECT_EQ(At(0, 1).a, 0);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(At(row, 1).a, 255) << row;
  EXPECT_EQ(At(4, 0).a, 0);

  Clear();
  // Each of the two outer passes reopens the inner block with its full count, giving 2 * 2 = 4
  // rows.
  std::initializer_list<int> nested = {159, 1, 0, 159, 1, 0, 225, 144, 151, 151, 145};
  Draw(RunListObject(0, 1, 6, 0, nested), 0, 0, white, white);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(At(row, 0).a, 255) << row;
  EXPECT_EQ(At(4, 0).a, 0);
}

TEST_F(RunListDrawing, SeventeenthNestedRepeatStopsTheObject) {
  std::vector<uint8_t> object = RunListObject(0, 1, 2, 0, {});
  // Sixteen blocks may be open at once. The next start code ends the object before the full run
  // behind it is reached.
  for (int i = 0; i < 17; ++i) object.insert(object.end(), {159, 0, 0});
  object.insert(object.end(), {225, 144, 145});
  const TextColor white = Color(255, 255, 255);
  Draw(object, 0, 0, white, white);
  EXPECT_EQ(At(0, 0).a, 0);
}

TEST_F(RunListDrawing, RowsWithoutValidAreNotDrawn) {
  // Row 1 loses its valid flag but still uses up its codes, so the third code row lands on row 2.
  g_RowFlagTable.SetEntry(1, g_RowFlagTable.GetEntry(1) & ~kRowValid);
  const TextColor white = Color(255, 255, 255);
  Draw(RunListObject(0, 1, 3, 0, {225, 144, 225, 144, 225, 144, 145}), 0, 0, white, white);
  EXPECT_EQ(At(0, 0).a, 255);
  EXPECT_EQ(At(1, 0).a, 0);
  EXPECT_EQ(At(2, 0).a, 255);
}

TEST_F(RunListDrawing, ReadRowsConsumeLiteralCodesLikeDrawnRows) {
  const TextColor white = Color(255, 255, 255);
  // The count 2, 0 is low byte first, and at the default 3-byte size the next six bytes belong to
  // the literals.
  for (int code : {155, 156, 157, 158}) {
    Clear();
    // Row 0 (above the screen) holds two literal pixels; row 1 a full run.
    Draw(RunListObject(0, 2, 2, 0, {code, 2, 0, 1, 2, 3, 4, 5, 6, 144, 226, 144, 145}), -1, 0, white, white);
    EXPECT_EQ(At(0, 0), (Px{255, 255, 255, 255})) << code;
    EXPECT_EQ(At(0, 1), (Px{255, 255, 255, 255})) << code;
  }
}

TEST_F(RunListDrawing, ExtentIsRaised) {
  const TextColor white = Color(255, 255, 255);
  // The second row only skips (165 is 160 + 5), yet skipped columns count towards the extent.
  Draw(RunListObject(0, 5, 2, 0, {227, 144, 165, 144, 145}), 0, 4, white, white);
  EXPECT_EQ(g_DrawnRightColumn, 4 + 5 + 1);
}

TEST_F(RunListDrawing, GradientRunsFromFirstToSecondColour) {
  std::vector<int> codes;
  const int rows = 5;
  std::vector<uint8_t> object = RunListObject(0, 1, rows, 0, {});
  for (int i = 0; i < rows; ++i) object.insert(object.end(), {225, 144});
  object.push_back(145);
  // Four steps give five colours, so the last row gets the second colour exactly.
  Draw(object, 0, 0, Color(255, 0, 0), Color(0, 0, 255), 0, rows - 1);
  EXPECT_EQ(At(0, 0), (Px{0, 0, 255, 255}));
  EXPECT_EQ(At(rows - 1, 0), (Px{255, 0, 0, 255}));
  EXPECT_GT(At(2, 0).b, 0);
  EXPECT_GT(At(2, 0).r, 0);
}

TEST_F(RunListDrawing, TextureTilesAndMirrors) {
  // Mirroring width 4 gives the period 2 * 4 - 2 = 6, columns 0 1 2 3 2 1, with neither end column
  // doubled.
  const struct { bool mirror; std::vector<int> columns; } cases[] = {
      {false, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
      {true, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    MakeTexture(4, 2, c.mirror, false);
    Clear();
    TextColor t = Color(0, 0, 0, 255, 255, 1);
    Draw(RunListObject(0, 10, 3, 0, {234, 144, 234, 144, 234, 144, 145}), 0, 0, t, t);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(0, x).r, 10 + c.columns[x]) << c.mirror << " " << x;
    // The texture has two rows, so the third drawn row shows the first again.
    EXPECT_EQ(At(0, 0).g, 100);
    EXPECT_EQ(At(1, 0).g, 101);
    EXPECT_EQ(At(2, 0).g, 100);
  }
  // Width 1 with the mirror switch has period 1.
  MakeTexture(1, 1, true, true);
  Clear();
  TextColor t = Color(0, 0, 0, 255, 255, 1);
  Draw(RunListObject(0, 5, 2, 0, {229, 144, 229, 144, 145}), 0, 0, t, t);
  EXPECT_EQ(At(1, 4).r, 10);
}

TEST_F(RunListDrawing, BrokenTextureHeaderDrawsSolid) {
  MakeTexture(4, 4, false, false);
  // Ten words are 20 bytes, while the texels alone need 4 * 4 * 3 = 48.
  reinterpret_cast<TextureHeader*>(g_texture.data())->length_words = 10;  // too short for its texels
  TextColor t = Color(9, 8, 7, 255, 255, 1);
  Draw(RunListObject(0, 2, 1, 0, {226, 144, 145}), 0, 0, t, t);
  EXPECT_EQ(At(0, 1), (Px{7, 8, 9, 255}));
}

// Drawing at a negative row or column equals the whole drawing cropped.
TEST_F(RunListDrawing, ClippingEqualsCropping) {
  MakeTexture(3, 2, true, true);
  // Fill 66 below selects slot 66 - 64 = 2.
  g_ColorSpreads[2] = ColorSpread{};
  g_ColorSpreads[2].kind = kSpreadFourCorners;
  g_ColorSpreads[2].topLeft = {255, 0, 0, 255, 255, 0};
  g_ColorSpreads[2].topRight = {0, 255, 0, 255, 255, 0};
  g_ColorSpreads[2].bottomLeft = {0, 0, 255, 255, 255, 0};
  g_ColorSpreads[2].bottomRight = {255, 255, 255, 255, 255, 0};
  // Code 200 repeats the level of the 100 before it for eight pixels. It must keep that level even
  // when the pixel that set it is clipped.
  const std::vector<uint8_t> object = RunListObject(
      0, 9, 4, 0,
      {40, 100, 200, 163, 227, 144, 129, 1, 2, 3, 64, 195, 225, 144, 226, 32, 194, 144, 233, 144, 145});
  const struct { TextColor c1, c2; int m; } fills[] = {
      {Color(200, 100, 50, 200, 180), Color(200, 100, 50, 200, 180), 0},  // solid
      {Color(255, 0, 0), Color(0, 0, 255), 3},                              // gradient
      {Color(0, 0, 0, 255, 255, 1), Color(0, 0, 0, 255, 255, 1), 0},       // texture
      {Color(0, 0, 0, 255, 255, 66), Color(0, 0, 0, 255, 255, 66), 0},     // spread
  };
  for (const auto& f : fills) {
    // The background is uniform so that a pixel blends with the same start value wherever the
    // object is moved.
    Fill({10, 20, 30, 40});
    Draw(object, 4, 10, f.c1, f.c2, 0, f.m);
    std::vector<Px> whole = Frame();
    // Off the top and left, and past the right and bottom edges.
    for (auto [dy, dx] : {std::pair{0, 13}, {3, 0}, {2, 12}, {6, 0}, {0, -25}, {-9, 0}, {-8, -27}}) {
      Fill({10, 20, 30, 40});
      // With dx 13 the object starts at column -3, and screen column 0 must match column 13 of the
      // whole drawing.
      Draw(object, 4 - dy, 10 - dx, f.c1, f.c2, 0, f.m);
      std::vector<Px> shifted = Frame();
      for (int row = 0; row < kLines; ++row)
        for (int c = 0; c < kColumns; ++c) {
          int sr = row + dy, sc = c + dx;
          // Pixels whose counterpart lies outside the first frame have nothing to be compared
          // with.
          if (sr < 0 || sc < 0 || sr >= kLines || sc >= kColumns) continue;
          ASSERT_EQ(shifted[row * kColumns + c], whole[sr * kColumns + sc])
              << "fill " << int(f.c1.fill) << " dy " << dy << " dx " << dx << " at " << row << "," << c;
        }
    }
  }
}

}  // namespace
