// TGA depths, colour maps, orientations, packets and refusals.
#include <gtest/gtest.h>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/picture_fixtures.h"
#include "support/test_bitmap.h"

using fixtures::Rgb;
using fixtures::TgaSpec;

namespace {

// Runs the TGA reader over a file held in memory and returns its result code: 0 for success,
// otherwise the reason for refusing, as listed in the Refusals test.
int Read(const fixtures::Bytes& file, TestBitmap& bmp) {
  return ReadImportMemory(file.data(), file.size(), bmp.target, 0, ReadTgaStream);
}

// Widens five bits to eight by repeating the top bits at the bottom, so 0 stays 0 and 31 becomes
// 255. For 0x1234 the fields 4, 17 and 20 give 33, 140 and 165. Bit 15 is ignored, and the highest
// field ends up in the lowest byte, where Rgb keeps red.
uint32_t Widen16(uint32_t v) {
  auto w = [](uint32_t c) { return (c << 3) | (c >> 2); };
  return w(v >> 10 & 31) | w(v >> 5 & 31) << 8 | w(v & 31) << 16;
}

struct DepthCase {
  const char* name;
  int image_type, depth;
  uint8_t descriptor;
  bool cross;
};

class TgaDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(TgaDepthTest, DecodesTopRowFirst) {
  const DepthCase c = GetParam();
  TgaSpec s;
  s.width = 11;
  s.height = 4;
  s.image_type = c.image_type;
  s.depth = c.depth;
  s.descriptor = c.descriptor;
  s.packets_cross_rows = c.cross;
  s.id_length = 7;
  std::vector<uint32_t> expect;
  // Packed types are the raw ones plus 8, so the low two bits pick out the colour-mapped types 1
  // and 9 alike.
  if ((c.image_type & 3) == 1) {
    s.map_type = 1;
    // The map starts at index 2, so pixel value v stands for s.map[v - 2]. A reader that ignored
    // the first index would show colours two entries off.
    s.map_first = 2;
    for (int i = 0; i < 20; ++i) s.map.push_back(Rgb(i * 12, 100, 255 - i));
  }
  for (int i = 0; i < 44; ++i) {
    // With 11 columns, the first five pixels of a row are equal and the other six follow the
    // varying formula, which gives the packed variants both kinds of packet.
    bool run = i % 11 < 5;  // runs and literals
    uint32_t v;
    switch (c.depth) {
      case 1: v = run ? 1 : i & 1; expect.push_back(v ? 0xFFFFFF : 0); break;
      case 8:
        // The values run from 2 to 21, exactly the 20 indices the map covers. For grey images the
        // same number is copied into the three channels.
        v = run ? 3 : 2 + i % 20;
        expect.push_back((c.image_type & 3) == 1 ? s.map[v - 2] : v * 0x010101u);
        break;
      // The mask matters from i = 33 on, where i * 999 passes 0x7fff and would set the top bit.
      case 16: v = run ? 0x1234 : (i * 999) & 0x7fff; expect.push_back(Widen16(v)); break;
      case 24: v = run ? Rgb(9, 9, 9) : Rgb(i, 2 * i, 3 * i); expect.push_back(v); break;
      default: v = (run ? Rgb(9, 9, 9) : Rgb(i, 2 * i, 3 * i)) | 0xff000000u; expect.push_back(v & 0xffffff); break;
    }
    s.pixels.push_back(v);
  }
  TestBitmap bmp(4, 11);
  ASSERT_EQ(Read(fixtures::MakeTga(s), bmp), 0);
  // Expected colours are listed from the top row down whatever the descriptor says, so bottom-up
  // and top-down files must decode to the same picture.
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 11; ++x)
      ASSERT_EQ(bmp.At(r, x), TestBitmap::Opaque(expect[static_cast<size_t>(r) * 11 + x])) << r << "," << x;
}

// Descriptor bit 0x20 marks a file stored from the top row down, and the low four bits, 8 in 0x28,
// count the alpha bits. The names become part of the test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Variants, TgaDepthTest,
    ::testing::Values(DepthCase{"Raw24BottomUp", 2, 24, 0, false},
                      DepthCase{"Raw24TopDown", 2, 24, 0x20, false},
                      DepthCase{"Rle24", 10, 24, 0, false},
                      DepthCase{"Rle24AcrossRows", 10, 24, 0x20, true},
                      DepthCase{"Raw32", 2, 32, 0x28, false},
                      DepthCase{"Rle32AcrossRows", 10, 32, 0, true},
                      DepthCase{"Raw16", 2, 16, 0, false},
                      DepthCase{"Mapped8", 1, 8, 0x20, false},
                      DepthCase{"RleMapped8", 9, 8, 0, true},
                      DepthCase{"Grey8", 3, 8, 0, false},
                      DepthCase{"RleGrey8", 11, 8, 0x20, false},
                      DepthCase{"Bits1", 3, 1, 0, false},
                      DepthCase{"RleBits1", 11, 1, 0, true}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TgaReader, FirstFileRowIsTheBottomUnlessTopDown) {
  TgaSpec s;
  s.width = 1;
  s.height = 2;
  s.pixels = {Rgb(1, 1, 1), Rgb(2, 2, 2)};
  fixtures::Bytes f = fixtures::MakeTga(s);
  // Offset 18 is the first pixel byte, right behind the fixed header, as this file has neither an
  // id field nor a map.
  EXPECT_EQ(f[18], 2);  // bottom row first in the file
  TestBitmap bmp(2, 1);
  ASSERT_EQ(Read(f, bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(1, 1, 1)));
}

TEST(TgaReader, UnusedColourMapIsSkippedByWholeBytes) {
  TgaSpec s;
  s.width = 2;
  s.height = 1;
  s.pixels = {Rgb(5, 6, 7), Rgb(8, 9, 10)};
  s.map_type = 1;
  // Three entries take 6 bytes. Counting 15 / 8 as one byte per entry would skip 3, and the pixels
  // would be read from inside the map.
  s.map_entry_bits = 15;  // two bytes per entry in the file
  s.map.assign(3, 0);
  TestBitmap bmp(1, 2);
  ASSERT_EQ(Read(fixtures::MakeTga(s), bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(5, 6, 7)));
  EXPECT_EQ(bmp.At(0, 1), TestBitmap::Opaque(Rgb(8, 9, 10)));
}

TEST(TgaReader, SixteenBitAllClearIsShownOpaque) {
  TgaSpec s;
  s.width = 2;
  s.height = 1;
  s.depth = 16;
  // Both pixels have the top bit set, yet must come out opaque with their colours unchanged:
  // 0x7C00 is full red and 0x001F full blue.
  s.pixels = {0x8000 | 0x7C00, 0x8000 | 0x001F};
  TestBitmap bmp(1, 2);
  ASSERT_EQ(Read(fixtures::MakeTga(s), bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(255, 0, 0)));
  EXPECT_EQ(bmp.At(0, 1), TestBitmap::Opaque(Rgb(0, 0, 255)));
}

TEST(TgaReader, Refusals) {
  TgaSpec good;
  good.width = 2;
  good.height = 2;
  good.pixels = {1, 2, 3, 4};
  TgaSpec mapped = good;
  mapped.image_type = 1;
  mapped.depth = 8;
  mapped.map_type = 1;
  mapped.map.assign(4, 0);
  // Takes the spec by value, so a change made for one case does not leak into the next.
  auto edit = [](TgaSpec s, auto change) {
    change(s);
    return fixtures::MakeTga(s);
  };
  const fixtures::Bytes g = fixtures::MakeTga(good);
  struct Case {
    const char* name;
    fixtures::Bytes file;
    int result;
  };
  // Result 1 stands for an empty picture, 2 for a file that is cut short or has an unusable map,
  // and 3 for an unsupported depth. The first case stops one byte before the end of the 18-byte
  // header. In the map case, four entries from index 254 would run to 257, past the last index of
  // 255.
  const Case cases[] = {
      {"short header", fixtures::Bytes(g.begin(), g.begin() + 17), 2},
      {"depth 15", edit(good, [](TgaSpec& s) { s.depth = 15; }), 3},
      {"map past 256", edit(mapped, [](TgaSpec& s) { s.map_first = 254; }), 2},
      {"map entry 32 bits", edit(mapped, [](TgaSpec& s) { s.map_entry_bits = 32; }), 2},
      {"map cut short", fixtures::Bytes(g.begin(), g.begin() + 18), 2},
      {"pixels cut short", fixtures::Bytes(g.begin(), g.end() - 2), 2},
      {"no columns", edit(good, [](TgaSpec& s) { s.width = 0; }), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap bmp(2, 2);
    EXPECT_EQ(Read(c.file, bmp), c.result);
  }
}

}  // namespace
