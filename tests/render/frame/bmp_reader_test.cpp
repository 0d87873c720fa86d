// BMP depths, both header forms, palettes and refusals.
#include <gtest/gtest.h>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/picture_fixtures.h"
#include "support/test_bitmap.h"

using fixtures::BmpSpec;
using fixtures::Rgb;

namespace {

// Feeds a file held in memory to ReadBmpStream through the import layer. 0 means the picture was
// read; the other results are the refusal codes that the tests compare.
int Read(const fixtures::Bytes& file, TestBitmap& bmp, int fit_mode = 0) {
  return ReadImportMemory(file.data(), file.size(), bmp.target, fit_mode, ReadBmpStream);
}

// Sixteen different colours, so a wrongly unpacked index shows up as a wrong pixel.
const std::vector<uint32_t> kPalette16 = {
    Rgb(0, 0, 0),     Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),
    Rgb(10, 20, 30),  Rgb(40, 50, 60),  Rgb(70, 80, 90),  Rgb(1, 2, 3),
    Rgb(4, 5, 6),     Rgb(7, 8, 9),     Rgb(11, 12, 13),  Rgb(14, 15, 16),
    Rgb(17, 18, 19),  Rgb(20, 21, 22),  Rgb(23, 24, 25),  Rgb(255, 255, 255)};

// One bit depth paired with one header size: 12 is the old core header, with 16-bit dimensions and
// three-byte palette entries; 40 and 108 are the later forms, with four-byte entries.
struct DepthCase {
  int bits;
  int header_size;
};

class BmpDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepthTest, DecodesEveryPixelTopRowFirst) {
  const DepthCase c = GetParam();
  BmpSpec s;
  s.width = 5;  // odd: padding and a half-used last byte
  s.height = 3;
  s.bits = c.bits;
  s.header_size = c.header_size;
  std::vector<uint32_t> expect;
  for (int i = 0; i < 15; ++i) {
    if (c.bits <= 8) {
      // The modulus is 2 for one-bit files and 16 for four and eight bits, which keeps eight-bit
      // indices inside the sixteen-entry palette. For i = 3 the index is 21 % 2 = 1 or 21 % 16 =
      // 5.
      uint32_t index = static_cast<uint32_t>(i * 7) % (1u << (c.bits < 4 ? c.bits : 4));
      s.pixels.push_back(index);
      expect.push_back(kPalette16[index]);
    } else {
      uint32_t color = Rgb(i * 10, 255 - i, i * 3);
      s.pixels.push_back(color);  // fourth byte 0 in 32-bit files
      expect.push_back(color);
    }
  }
  if (c.bits <= 8) s.palette = kPalette16;
  auto file = fixtures::MakeBmp(s);
  // Four rows of six columns, one more each way than the picture, so that a margin is left to
  // check.
  TestBitmap bmp(4, 6);
  ASSERT_EQ(Read(file, bmp), 0);
  EXPECT_EQ(bmp.target.placed_rows, 3);
  EXPECT_EQ(bmp.target.placed_columns, 5);
  EXPECT_EQ(bmp.target.key_color, 0xff000000u);
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(bmp.At(r, x), TestBitmap::Opaque(expect[static_cast<size_t>(r) * 5 + x]))
          << r << "," << x;
  EXPECT_EQ(bmp.At(3, 0), 0u);  // margin
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepthTest,
                         ::testing::Values(DepthCase{1, 40}, DepthCase{4, 40}, DepthCase{8, 40},
                                           DepthCase{24, 40}, DepthCase{32, 40},
                                           DepthCase{1, 12}, DepthCase{4, 12}, DepthCase{8, 12},
                                           DepthCase{24, 12}, DepthCase{8, 108}),
                         [](const auto& i) {
                           // Test names have to be unique and may hold only letters, digits and
                           // underscores; eight bits occurs with three header sizes, so both
                           // numbers go into the name.
                           return "Bits" + std::to_string(i.param.bits) + "Header" +
                                  std::to_string(i.param.header_size);
                         });

TEST(BmpReader, ThreeByTwoPutsTheSecondFileRowOnTop) {
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  // Listed from the top row down; MakeBmp turns the order round when it writes the file.
  s.pixels = {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(9, 9, 9), Rgb(8, 8, 8), Rgb(7, 7, 7)};
  auto file = fixtures::MakeBmp(s);
  // Rows of 9 bytes padded to 12; the file stores the bottom row first.
  ASSERT_EQ(file.size(), 54u + 24u);
  // 54 is the 14-byte file header plus the 40-byte info header, so this is the blue byte of the
  // bottom row's first pixel.
  EXPECT_EQ(file[54], 9);
  TestBitmap bmp(2, 3);
  ASSERT_EQ(Read(file, bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(1, 2, 3)));
  EXPECT_EQ(bmp.At(1, 2), TestBitmap::Opaque(Rgb(7, 7, 7)));
}

TEST(BmpReader, ThirtyTwoBitAlphaIsKeptOrIgnoredWhenAllZero) {
  BmpSpec s;
  s.width = 2;
  s.height = 1;
  s.bits = 32;
  s.pixels = {Rgb(200, 100, 50) | 0x80000000u, Rgb(0, 0, 0) | 0xff000000u};
  TestBitmap bmp(1, 2);
  ASSERT_EQ(Read(fixtures::MakeBmp(s), bmp), 0);
  // A non-zero alpha anywhere makes the channels premultiplied, with the division rounding down:
  // 200, 100 and 50 at alpha 128 become 100, 50 and 25, so the pixel is 0x80643219.
  EXPECT_EQ(bmp.At(0, 0), 0x80u << 24 | (50 * 128 / 255) | (100 * 128 / 255) << 8 |
                              uint32_t(200 * 128 / 255) << 16);
  EXPECT_EQ(g_ImportHasTransparency, 1);

  // With every fourth byte zero the alpha is taken as absent and the pixels as opaque. The flag
  // was 1 after the first read, so this also shows that an import resets it.
  s.pixels = {Rgb(200, 100, 50), Rgb(1, 2, 3)};
  TestBitmap opaque(1, 2);
  ASSERT_EQ(Read(fixtures::MakeBmp(s), opaque), 0);
  EXPECT_EQ(opaque.At(0, 0), TestBitmap::Opaque(Rgb(200, 100, 50)));
  EXPECT_EQ(g_ImportHasTransparency, 0);
}

TEST(BmpReader, IndicesBeyondColoursUsedAreBlack) {
  BmpSpec s;
  s.width = 2;
  s.height = 1;
  s.bits = 8;
  s.colors_used = 2;
  s.palette = {Rgb(10, 10, 10), Rgb(20, 20, 20)};
  // Index 1 is the last of the two palette entries; 200 has none and has to give opaque black.
  s.pixels = {1, 200};
  TestBitmap bmp(1, 2);
  ASSERT_EQ(Read(fixtures::MakeBmp(s), bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(20, 20, 20)));
  EXPECT_EQ(bmp.At(0, 1), TestBitmap::Opaque(0));
}

TEST(BmpReader, GapBeforeThePixelsIsSkipped) {
  BmpSpec s;
  s.width = 1;
  s.height = 1;
  s.pixels = {Rgb(9, 8, 7)};
  // The reader has to follow the pixel offset in the file header; 700 bytes lie between the
  // headers and the only row.
  s.extra_gap = 700;
  TestBitmap bmp(1, 1);
  ASSERT_EQ(Read(fixtures::MakeBmp(s), bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(9, 8, 7)));
}

// The valid starting point for the damaged files: two rows of 6 bytes padded to 8, so 54 + 16 = 70
// bytes, with pixels 3 and 4 in the bottom row, which is stored first.
fixtures::Bytes Small24() {
  BmpSpec s;
  s.width = 2;
  s.height = 2;
  s.pixels = {1, 2, 3, 4};
  return fixtures::MakeBmp(s);
}

TEST(BmpReader, Refusals) {
  struct Case {
    const char* name;
    fixtures::Bytes file;
    int result;
  };
  // Each case edits its own copy. The offsets used are 10 for the pixel offset, 14 for the header
  // size, 18 for the width and 22 for the height, all little-endian: 0x10 at byte 11 makes the
  // pixel offset 54 + 4096 = 4150, and the four bytes from 22 spell a height of -2.
  auto with = [](auto edit) {
    fixtures::Bytes f = Small24();
    edit(f);
    return f;
  };
  BmpSpec sixteen;
  sixteen.width = 1;
  sixteen.height = 1;
  sixteen.bits = 16;
  sixteen.pixels = {0};
  BmpSpec rle;
  rle.width = 1;
  rle.height = 1;
  rle.bits = 8;
  rle.compression = 1;
  rle.pixels = {0};
  const Case cases[] = {
      {"short file", fixtures::Bytes{'B', 'M', 0, 0}, 1},
      {"BA", with([](auto& f) { f[1] = 'A'; }), 2},
      {"header size 20", with([](auto& f) { f[14] = 20; }), 2},
      {"16 bits", fixtures::MakeBmp(sixteen), 3},
      {"run-length", fixtures::MakeBmp(rle), 3},
      {"top-down", with([](auto& f) { f[22] = 0xfe; f[23] = 0xff; f[24] = 0xff; f[25] = 0xff; }), 1},
      {"zero width", with([](auto& f) { f[18] = 0; }), 1},
      {"offset inside the header", with([](auto& f) { f[10] = 20; }), 1},
      {"offset past the end", with([](auto& f) { f[11] = 0x10; }), 1},
      {"rows cut short", with([](auto& f) { f.resize(f.size() - 4); }), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap bmp(2, 2);
    EXPECT_EQ(Read(c.file, bmp), c.result);
  }
}

TEST(BmpReader, RowsCutShortKeepTheRowsRead) {
  fixtures::Bytes f = Small24();
  // Eight bytes are one padded row. The bottom row comes first in the file, so it is decoded and
  // stays in the bitmap although the result is 2.
  f.resize(f.size() - 8);  // the top row is missing
  TestBitmap bmp(2, 2);
  EXPECT_EQ(Read(f, bmp), 2);
  EXPECT_EQ(bmp.At(1, 0), TestBitmap::Opaque(3));
  EXPECT_EQ(bmp.At(0, 0), 0x5a5a5a5au);
  EXPECT_TRUE(bmp.target.placed);
}

TEST(BmpReader, ImportReadsPastTheEndAnswerMinusOneWithZeros) {
  const uint8_t data[3] = {1, 2, 3};
  ImportTarget unused;
  // Static because the reader passed below captures nothing and so could not reach ordinary
  // locals.
  static uint8_t got[6];
  static int first, second;
  ReadImportMemory(data, sizeof data, unused, 0, [](ImportTarget&, int) {
    // Five bytes are asked of three: 1, 2, 3 arrive, the other two are zeroed and the answer is
    // -1. The 9 planted next shows that a read starting at the end clears its whole range too.
    first = ImportReadBytes(got, 5);
    got[5] = 9;
    second = ImportReadBytes(got + 3, 3);
    return 0;
  });
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[2], 3);
  EXPECT_EQ(got[3], 0);
  EXPECT_EQ(got[5], 0);
  EXPECT_EQ(g_ImportEndMark, -1);
}

}  // namespace
