// TIFF byte orders, directory chains, grey ramps, palettes, strips, PackBits
// and refusals.
#include <gtest/gtest.h>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/picture_fixtures.h"
#include "support/test_bitmap.h"

using fixtures::Rgb;
using fixtures::TifPage;
using fixtures::TifSpec;

namespace {

// Sends the file bytes through the in-memory import path with ReadTifStream as the reader. 0 means
// the picture was decoded into the bitmap's target; the refusal tests expect 2 or 3.
int Read(const fixtures::Bytes& file, TestBitmap& bmp) {
  return ReadImportMemory(file.data(), file.size(), bmp.target, 0, ReadTifStream);
}

// Builds a one-sample page whose values are (i * 37 + i / w) mod 2^bits. The i / w term sets
// neighbouring rows apart: with w = 10 and 1 bit, row 0 starts 0, 1, while row 1 starts 1, 0
// because 10 * 37 + 1 = 371 is odd. A reader that mixed up rows would therefore show.
TifPage Grey(int w, int h, int bits = 8) {
  TifPage p;
  p.width = w;
  p.height = h;
  p.bits = {bits};
  for (int i = 0; i < w * h; ++i) p.values.push_back(static_cast<uint32_t>(i * 37 + i / w) % (1u << bits));
  return p;
}

fixtures::Bytes One(const TifPage& p, bool big = false) {
  TifSpec s;
  s.big_endian = big;
  s.pages = {p};
  return fixtures::MakeTif(s);
}

// Expected colour for an 8-bit grey page using the full range. By the step formula worked out
// below, 0xFF80 / 255 = 256, so v * 256 >> 8 gives v back and each channel equals the stored
// value.
uint32_t GreyRamp8(uint32_t v) { return v >= 255 ? 0xFFFFFF : v * 0x010101u; }

TEST(TifReader, BothByteOrdersAndSizeTypesDecodeAlike) {
  TifPage p = Grey(13, 5);
  // TestBitmap takes rows before columns, while Grey takes width before height.
  TestBitmap reference(5, 13);
  ASSERT_EQ(Read(One(p), reference), 0);
  for (int r = 0; r < 5; ++r)
    for (int x = 0; x < 13; ++x)
      ASSERT_EQ(reference.At(r, x), TestBitmap::Opaque(GreyRamp8(p.values[r * 13 + x])));
  // The reference has been checked pixel by pixel, so the four combinations of byte order and size
  // type only need to match its bytes.
  for (bool big : {false, true})
    for (bool long_sizes : {false, true}) {
      TifPage q = p;
      q.long_sizes = long_sizes;
      TestBitmap bmp(5, 13);
      ASSERT_EQ(Read(One(q, big), bmp), 0);
      EXPECT_EQ(bmp.bytes, reference.bytes) << big << long_sizes;
    }
  EXPECT_EQ(reference.target.key_color, 0xff000000u);
}

TEST(TifReader, BilevelAndWhiteIsZero) {
  TifPage p = Grey(10, 2, 1);
  TestBitmap black_is_zero(2, 10);
  ASSERT_EQ(Read(One(p), black_is_zero), 0);
  p.photometric = 0;
  TestBitmap white_is_zero(2, 10);
  // Also written big-endian, so one-bit data is read in both byte orders. The stored bits are the
  // same as before; only their meaning is reversed, hence the XOR with white.
  ASSERT_EQ(Read(One(p, true), white_is_zero), 0);
  for (int i = 0; i < 20; ++i) {
    uint32_t white = p.values[i] ? 0xFFFFFF : 0;
    EXPECT_EQ(black_is_zero.At(i / 10, i % 10), TestBitmap::Opaque(white));
    EXPECT_EQ(white_is_zero.At(i / 10, i % 10), TestBitmap::Opaque(white ^ 0xFFFFFF));
  }
}

TEST(TifReader, GreyRampBetweenMinAndMax) {
  TifPage p = Grey(4, 1);
  // One value below the minimum, the minimum itself, one just under the maximum and the maximum.
  // The value 0 must stay black and not wrap when 100 is subtracted.
  p.values = {0, 100, 199, 200};
  p.min_value = 100;
  p.max_value = 200;
  TestBitmap bmp(1, 4);
  ASSERT_EQ(Read(One(p), bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(0));
  EXPECT_EQ(bmp.At(0, 1), TestBitmap::Opaque(0));
  // step = 0xFF80 / 100 = 653; (99 * 653) & 0xFFFF = 64647 -> 252.
  EXPECT_EQ(bmp.At(0, 2), TestBitmap::Opaque(252 * 0x010101u));
  EXPECT_EQ(bmp.At(0, 3), TestBitmap::Opaque(0xFFFFFF));
}

TEST(TifReader, FourBitPaletteTakesTheHighBytes) {
  TifPage p = Grey(6, 3, 4);
  p.photometric = 3;
  // The map holds 16 reds, then 16 greens, then 16 blues, as 16-bit entries. The low byte 0x7F is
  // there to be dropped: green entry 3 is (48 + 5) << 8 | 0x7F = 0x357F and must come out as 0x35.
  // The largest high byte is 15 * 16 + 10 = 250, so no entry overflows.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) p.color_map.push_back(static_cast<uint16_t>((i * 16 + c * 5) << 8 | 0x7F));
  for (bool big : {false, true}) {
    TestBitmap bmp(3, 6);
    ASSERT_EQ(Read(One(p, big), bmp), 0);
    for (int i = 0; i < 18; ++i) {
      uint32_t v = p.values[i];
      EXPECT_EQ(bmp.At(i / 6, i % 6), TestBitmap::Opaque(Rgb(v * 16, v * 16 + 5, v * 16 + 10)));
    }
  }
}

TEST(TifReader, RgbAndRgbaWithTheirFillColours) {
  for (int samples : {3, 4}) {
    SCOPED_TRACE(samples);
    TifPage p;
    p.width = 3;
    p.height = 2;
    p.samples = samples;
    p.photometric = 2;
    p.bits.assign(static_cast<size_t>(samples), 8);
    // Red rises by 40 a pixel, so the last one, row 1 column 2, has red 5 * 40 = 200.
    for (int i = 0; i < 6; ++i) {
      p.values.insert(p.values.end(), {static_cast<uint32_t>(i * 40), 7, 200});
      if (samples == 4) p.values.push_back(255);
    }
    // One row more than the picture has, which leaves row 2 as margin to show the fill colour.
    TestBitmap bmp(3, 3);
    ASSERT_EQ(Read(One(p), bmp), 0);
    EXPECT_EQ(bmp.At(1, 2), TestBitmap::Opaque(Rgb(200, 7, 200)));
    const uint32_t fill = samples == 4 ? 0 : 0xff000000u;
    EXPECT_EQ(bmp.target.key_color, fill);
    // Margin row in the fill colour: stored alpha 255 - transparency.
    EXPECT_EQ(bmp.At(2, 0), samples == 4 ? 0xff000000u : 0u);
  }
}

TEST(TifReader, StripsPackBitsAndPaddedRows) {
  struct Case {
    uint32_t compression;
    int rows_per_strip, fill_order;
  };
  // Five rows do not divide evenly into strips of 2 or 3, so those cases end in a shorter strip: 2
  // + 2 + 1 and 3 + 2.
  for (Case c : {Case{32773, 0, 0}, Case{32773, 2, 2}, Case{1, 1, 0}, Case{32771, 3, 1},
                 Case{1, 0, 2}}) {
    SCOPED_TRACE(c.compression * 100 + c.rows_per_strip);
    TifPage p = Grey(7, 5, 4);  // rows of 3.5 bytes
    // The first 14 values are the first two rows of 7 pixels; the other three rows keep the varied
    // pattern, so both runs and literal bytes occur.
    for (int i = 0; i < 14; ++i) p.values[i] = 9;  // runs for PackBits
    p.compression = c.compression;
    p.rows_per_strip = c.rows_per_strip;
    p.fill_order = c.fill_order;
    p.max_value = 15;
    TestBitmap bmp(5, 7);
    ASSERT_EQ(Read(One(p), bmp), 0);
    for (int i = 0; i < 35; ++i) {
      uint32_t v = p.values[i];
      // Same ramp with 15 as the maximum: the step is 0xFF80 / 15 = 4360, so v = 9 gives 39240 >>
      // 8 = 153. The maximum is set to full white directly.
      uint32_t grey = v >= 15 ? 0xFFFFFF : ((v * (0xFF80 / 15) & 0xFFFF) >> 8) * 0x010101u;
      ASSERT_EQ(bmp.At(i / 7, i % 7), TestBitmap::Opaque(grey)) << i;
    }
  }
}

TEST(TifReader, LastPageIsShownAndEveryPageIsChecked) {
  TifSpec s;
  // The pages differ in size, so placed_rows = 1 proves that the second one was placed.
  s.pages = {Grey(2, 2), Grey(3, 1)};
  s.pages[1].values = {10, 20, 30};
  TestBitmap bmp(2, 3);
  ASSERT_EQ(Read(fixtures::MakeTif(s), bmp), 0);
  EXPECT_EQ(bmp.target.placed_rows, 1);
  EXPECT_EQ(bmp.At(0, 2), TestBitmap::Opaque(30 * 0x010101u));
  // The marked page is the first, not the one shown, yet the whole read must fail with 2.
  s.pages[0].new_subfile_type = 1;  // a thumbnail directory
  TestBitmap other(2, 3);
  EXPECT_EQ(Read(fixtures::MakeTif(s), other), 2);
}

TEST(TifReader, Refusals) {
  TifPage g = Grey(4, 4);
  // Takes the page by value, so each edit starts from an unchanged g.
  auto with = [](TifPage p, auto edit) {
    edit(p);
    return One(p);
  };
  fixtures::Bytes loop = One(g);
  // Point the directory's next offset back at itself.
  uint32_t ifd = loop[4] | loop[5] << 8 | loop[6] << 16 | uint32_t(loop[7]) << 24;
  // A directory is a 2-byte entry count, 12 bytes an entry and then the 4-byte offset of the next
  // directory. With 10 entries at offset 8 that offset would sit at 8 + 2 + 120 = 130. Header
  // bytes 4 to 7 hold the offset of the first directory, so copying them there closes the loop.
  size_t next_at = ifd + 2 + 12 * (loop[ifd] | loop[ifd + 1] << 8);
  for (int i = 0; i < 4; ++i) loop[next_at + i] = loop[4 + i];
  struct Case {
    const char* name;
    fixtures::Bytes file;
    int result;
  };
  // Result 3 is expected for a fill order, planar layout or sample depth that is not handled; the
  // other cases, LZW included, expect 2. The three-sample case resizes the values to 4 * 4 * 3 =
  // 48 so that the data matches the sample count.
  const Case cases[] = {
      {"short header", fixtures::Bytes{'I', 'I', 42}, 2},
      {"byte order", fixtures::Bytes{'I', 'M', 42, 0, 8, 0, 0, 0}, 2},
      {"directory loop", loop, 2},
      {"fill order 3", with(g, [](TifPage& p) { p.fill_order = 3; }), 3},
      {"planar 2", with(g, [](TifPage& p) { p.planar = 2; }), 3},
      {"16-bit samples", with(g, [](TifPage& p) { p.bits = {16}; p.max_value = 255; }), 3},
      {"max not above min", with(g, [](TifPage& p) { p.min_value = 9; p.max_value = 9; }), 2},
      {"photometric 4", with(g, [](TifPage& p) { p.photometric = 4; }), 2},
      {"grey with 3 samples", with(g, [](TifPage& p) { p.samples = 3; p.values.resize(48); }), 2},
      {"palette without map", with(g, [](TifPage& p) { p.photometric = 3; }), 2},
      {"LZW", with(g, [](TifPage& p) { p.compression = 5; }), 2},
      {"strips cut short", [&] { auto f = One(g); f.resize(12); return f; }(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap bmp(4, 4);
    EXPECT_EQ(Read(c.file, bmp), c.result);
  }
}

// Two SHORT offsets fill the 4-byte value field exactly, so the field holds the offsets
// themselves. Taken as a pointer, bytes 8, 0, 10, 0 would mean offset 0x000A0008, far beyond this
// small file.
TEST(TifReader, TwoStripOffsetsHeldInTheEntryAreReadThere) {
  TifPage p = Grey(2, 2);
  p.rows_per_strip = 1;
  fixtures::Bytes f = One(p);
  // Rewrite the StripOffsets entry as two SHORT offsets held in its value field.
  uint32_t ifd = f[4] | f[5] << 8 | f[6] << 16 | uint32_t(f[7]) << 24;
  int entries = f[ifd] | f[ifd + 1] << 8;
  for (int i = 0; i < entries; ++i) {
    // An entry is a 2-byte tag, 2-byte type, 4-byte count and 4-byte value. The count is left
    // alone, since two rows at one row per strip already make two strips.
    uint8_t* e = &f[ifd + 2 + 12 * i];
    if ((e[0] | e[1] << 8) != 273) continue;
    e[2] = 3;
    // Each strip is one row of 2 bytes, so the second starts at 8 + 2 = 10. This relies on the
    // fixture placing the pixel data directly after the 8-byte header.
    e[8] = 8;
    e[9] = 0;
    e[10] = 10;
    e[11] = 0;
  }
  TestBitmap bmp(2, 2);
  ASSERT_EQ(Read(f, bmp), 0);
  EXPECT_EQ(bmp.At(1, 1), TestBitmap::Opaque(GreyRamp8(p.values[3])));
}

}  // namespace
