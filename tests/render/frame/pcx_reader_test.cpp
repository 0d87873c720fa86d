// PCX layouts, the three palette sources, remapping and refusals.
#include <gtest/gtest.h>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/picture_fixtures.h"
#include "support/test_bitmap.h"

using fixtures::PcxSpec;
using fixtures::Rgb;

namespace {

// Same path as a file import but from memory, with ReadPcxStream as the reader. The tests see 0
// for success, 1 or 2 for a refusal.
int Read(const fixtures::Bytes& file, TestBitmap& bmp, int fit_mode = 0) {
  return ReadImportMemory(file.data(), file.size(), bmp.target, fit_mode, ReadPcxStream);
}

// Builds a picture whose indices stay below 2^(bits * layers), for example 16 for one bit in four
// layers. The row number is added so that rows differ: pixel 14 of a picture 13 wide is 14 * 5 + 1
// = 71, which is index 7 of 16. Palettes are left to the caller.
PcxSpec Indexed(int bits, int layers, int w, int h) {
  PcxSpec s;
  s.bits = bits;
  s.layers = layers;
  s.width = w;
  s.height = h;
  const uint32_t colors = 1u << (bits * layers);
  for (int i = 0; i < w * h; ++i) s.pixels.push_back(static_cast<uint32_t>(i * 5 + i / w) % colors);
  return s;
}

// Red and green wrap at 256 while blue falls by one per entry, which keeps the entries distinct.
// Blue would turn negative past 256 entries, so n must not exceed that. Entry 2 is (18, 62, 253).
std::vector<uint32_t> Colors(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(Rgb(i * 9 % 256, i * 31 % 256, 255 - i));
  return p;
}

// Compares from the top left corner without scaling, so the bitmap must be at least as large as
// the picture and the palette must have an entry for each index used.
void ExpectPixels(const TestBitmap& bmp, const PcxSpec& s, const std::vector<uint32_t>& palette) {
  for (int r = 0; r < s.height; ++r)
    for (int x = 0; x < s.width; ++x)
      ASSERT_EQ(bmp.At(r, x), TestBitmap::Opaque(palette[s.pixels[static_cast<size_t>(r) * s.width + x]]))
          << r << "," << x;
}

// Evenly spaced greys from black. The step must bring the last entry to white: four entries with
// step 0x555555 give 0, 0x555555, 0xAAAAAA and 0xFFFFFF.
std::vector<uint32_t> Ramp(int n, uint32_t step) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(static_cast<uint32_t>(i) * step);
  return p;
}

TEST(PcxReader, PaletteSources) {
  struct Case {
    const char* name;
    int bits, layers;
    bool trailing_palette;
    uint16_t palette_info;
    std::vector<uint32_t> expect;  // colours of the indices
  };
  const std::vector<uint32_t> header = Colors(16);
  const Case cases[] = {
      {"256 colours after the rows", 8, 1, true, 1, Colors(256)},
      {"256 grey without palette", 8, 1, false, 1, Ramp(256, 0x010101)},
      {"EGA header palette", 1, 4, false, 1, header},
      {"EGA grey when info is 0", 1, 4, false, 0, Ramp(16, 0x111111)},
      {"16 nibbles header palette", 4, 1, false, 1, header},
      {"4 colours grey", 1, 2, false, 0, Ramp(4, 0x555555)},
      {"2 colours ignore the header", 1, 1, false, 1, Ramp(2, 0xFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A width of 13 makes packed lines end inside a byte: one-bit lines use 5 bits of their second
    // byte, and nibble lines use half of their seventh.
    PcxSpec s = Indexed(c.bits, c.layers, 13, 4);
    // The header palette is filled in for each case, including the grey ones, so a reader that
    // took it where it does not apply would show these colours instead of the ramp.
    s.header_palette = header;
    s.palette_info = c.palette_info;
    if (c.trailing_palette) s.palette = Colors(256);
    TestBitmap bmp(4, 13);
    ASSERT_EQ(Read(fixtures::MakePcx(s), bmp), 0);
    EXPECT_EQ(bmp.target.placed_rows, 4);
    EXPECT_EQ(bmp.target.placed_columns, 13);
    ExpectPixels(bmp, s, c.expect);
  }
}

// The fifteen pixels are direct colours. Had they gone through the index remapping of the paletted
// layouts, the values read back would differ from those in s.pixels.
TEST(PcxReader, TrueColourIsNotRemapped) {
  PcxSpec s;
  s.width = 5;
  s.height = 3;
  s.layers = 3;
  for (int i = 0; i < 15; ++i) s.pixels.push_back(Rgb(i * 10, 200 - i, i * 3));
  TestBitmap bmp(3, 5);
  ASSERT_EQ(Read(fixtures::MakePcx(s), bmp), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(bmp.At(i / 5, i % 5), TestBitmap::Opaque(s.pixels[i]));
}

TEST(PcxReader, MarginsShowPaletteColourZeroOpaque) {
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    PcxSpec s = Indexed(8, 1, 3, 2);
    s.palette = Colors(256);
    TestBitmap bmp(4, 5, bits);  // 24-bit rows of 15 bytes padded to 16
    ASSERT_EQ(Read(fixtures::MakePcx(s), bmp), 0);
    const uint32_t mask = bits == 32 ? 0xffffffffu : 0xffffffu;
    // Row 3, column 4 lies outside the 3 x 2 picture. It shows palette entry 0, here pure blue,
    // because the margin goes through the palette as index 0. The mask drops the alpha byte, which
    // a 24-bit bitmap cannot store.
    EXPECT_EQ(bmp.At(3, 4), TestBitmap::Opaque(Colors(1)[0]) & mask);
    EXPECT_EQ(bmp.At(1, 2), TestBitmap::Opaque(Colors(256)[s.pixels[5]]) & mask);
    if (bits == 24) {
      EXPECT_EQ(bmp.bytes[15], 0x5A);  // padding untouched
    }
  }
}

TEST(PcxReader, ScaledPalettedPictureIsScaledAsColours) {
  // Two colours far apart in the palette but next to each other as indices:
  // a scaled picture must never show the colour of an index in between.
  PcxSpec s;
  s.width = 4;
  s.height = 4;
  s.pixels.assign(16, 1);
  // With every index but 1 set to red, a pixel whose index was altered by the scaling would stand
  // out against the expected blue.
  std::vector<uint32_t> pal(256, Rgb(255, 0, 0));
  pal[1] = Rgb(0, 0, 200);
  s.palette = pal;
  TestBitmap bmp(8, 8);
  ASSERT_EQ(Read(fixtures::MakePcx(s), bmp, 0x001b), 0);
  EXPECT_EQ(bmp.target.placed_rows, 8);
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(bmp.At(r, x), TestBitmap::Opaque(Rgb(0, 0, 200)));
}

TEST(PcxReader, Refusals) {
  PcxSpec s = Indexed(8, 1, 6, 3);
  const fixtures::Bytes good = fixtures::MakePcx(s);
  // Edits a copy, so each case made this way differs from the well-formed file in a single header
  // byte and the result can be put down to that byte.
  auto with = [&](auto edit) {
    fixtures::Bytes f = good;
    edit(f);
    return f;
  };
  struct Case {
    const char* name;
    fixtures::Bytes file;
    int result;
  };
  const Case cases[] = {
      {"short header", fixtures::Bytes(good.begin(), good.begin() + 100), 1},
      {"not PCX", with([](auto& f) { f[0] = 11; }), 2},
      {"not run-length", with([](auto& f) { f[2] = 0; }), 2},
      {"2 bits", with([](auto& f) { f[3] = 2; }), 2},
      {"lines narrower than the width", with([](auto& f) { f[66] = 4; }), 2},
      {"no colour layer", with([](auto& f) { f[65] = 0; }), 2},
      {"rows cut short", fixtures::Bytes(good.begin(), good.end() - 3), 2},
      {"empty window", with([](auto& f) { f[8] = 1; }), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap bmp(3, 6);
    EXPECT_EQ(Read(c.file, bmp), c.result);
  }
}

TEST(PcxReader, LineWhoseRunOvershootsIsDropped) {
  PcxSpec s = Indexed(8, 1, 4, 3);
  fixtures::Bytes f = fixtures::MakePcx(s);
  // Bytes per line 4; rewrite the rows: a run of 6 in row 0, then rows 1 and 2.
  f.resize(128);
  // A byte with its two top bits set is a run: 0xC6 repeats the next byte, 7, six times, which is
  // more than the 4 bytes of a line. The values 1 to 8 are below 0xC0 and stand for themselves,
  // filling rows 1 and 2. The read still answers 0, and decoding picks up cleanly at the next row.
  f.insert(f.end(), {0xC6, 7, 1, 2, 3, 4, 5, 6, 7, 8});
  TestBitmap bmp(3, 4);
  ASSERT_EQ(Read(f, bmp), 0);
  // Dropped, not written: the old byte 0x5A is then remapped as an index.
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(0x5a5a5a));
  EXPECT_EQ(bmp.At(1, 0), TestBitmap::Opaque(0x010101));  // grey ramp index 1
}

}  // namespace
