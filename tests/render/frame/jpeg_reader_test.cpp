// JPEG through libjpeg: colour and grey against libjpeg's own decode, and
// every library error ending the read with 2.
#include <gtest/gtest.h>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/jpeg_fixture.h"
#include "support/test_bitmap.h"

namespace {

// Hands the bytes to ReadImportMemory with ReadJpegStream as the reader and passes its result on:
// 0 for a picture read whole, 2 for a library error and 3 for a component count that is refused.
// The default fit mode 0 places pixels one to one as long as the picture is no larger than the
// bitmap, which is what lets the tests compare pixel by pixel.
int Read(const std::vector<uint8_t>& file, TestBitmap& bmp, int fit_mode = 0) {
  return ReadImportMemory(file.data(), file.size(), bmp.target, fit_mode, ReadJpegStream);
}

// Reads the packed reference samples, which have no row padding. The first component goes into the
// lowest byte, so samples 10, 20, 30 (hex) become 0x302010. A single grey sample is repeated by
// the multiplication: 0x7F becomes 0x7F7F7F.
uint32_t Expected(const fixtures::DecodedJpeg& d, int row, int column) {
  const uint8_t* p = d.samples.data() + (static_cast<size_t>(row) * d.width + column) * d.components;
  uint32_t rgb = d.components == 3 ? (p[0] | p[1] << 8 | p[2] << 16) : p[0] * 0x10101u;
  return TestBitmap::Opaque(rgb);
}

TEST(JpegReader, MatchesLibjpegsOwnDecode) {
  struct Case {
    int width, height, components;
    bool progressive;
  };
  // Apart from 64 x 48, the sizes are not multiples of the 8 x 8 JPEG block, so blocks cut off at
  // the right and lower edges are compared too.
  for (Case c : {Case{64, 48, 3, false}, Case{37, 21, 3, true}, Case{50, 30, 1, false},
                 Case{9, 70, 1, true}}) {
    SCOPED_TRACE(c.width * 100 + c.components);
    auto file = fixtures::EncodeJpeg(c.width, c.height, c.components,
                                     fixtures::JpegTestSamples(c.width, c.height, c.components),
                                     85, c.progressive);
    auto reference = fixtures::DecodeJpegReference(file);
    // Larger than each of the pictures in both directions, so nothing is halved or cropped, and
    // row c.height still exists for the margin check (70 of 80 rows in the tallest case).
    TestBitmap bmp(80, 80);
    ASSERT_EQ(Read(file, bmp), 0);
    EXPECT_EQ(bmp.target.placed_rows, c.height);
    EXPECT_EQ(bmp.target.placed_columns, c.width);
    for (int r = 0; r < c.height; ++r)
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(bmp.At(r, x), Expected(reference, r, x)) << r << "," << x;
    EXPECT_EQ(bmp.At(c.height, 0), 0u);  // margins stay clear
    EXPECT_EQ(g_ImportHasTransparency, 0);
  }
}

// Halved rows and columns pass over the rows they drop; the rows kept must
// still be libjpeg's own, every second pixel of every second row.
TEST(JpegReader, HalvedPlacementKeepsLibjpegsOwnRows) {
  struct Case {
    int width, height, components;
    bool progressive;
  };
  for (Case c : {Case{200, 120, 3, false}, Case{200, 120, 3, true}, Case{210, 131, 1, false}}) {
    SCOPED_TRACE(c.components * 10 + c.progressive);
    auto file = fixtures::EncodeJpeg(c.width, c.height, c.components,
                                     fixtures::JpegTestSamples(c.width, c.height, c.components),
                                     85, c.progressive);
    auto reference = fixtures::DecodeJpegReference(file);
    TestBitmap bmp(50, 80);
    ASSERT_EQ(Read(file, bmp, 0x0000), 0);  // halved once each way, cropped around the centre
    // The division binds before the mask, so the halved row count is rounded down to an even
    // number before centring. For 131 rows: 65, then 64, then (64 - 50) / 2 = 7, and bitmap row 0
    // shows reference row 14. The 210 columns give 105 and a left offset of 12, without rounding
    // to even.
    const int top = (c.height / 2 & ~1) > 50 ? ((c.height / 2 & ~1) - 50) / 2 : 0;
    const int left = (c.width / 2 - 80) / 2;
    for (int r = 0; r < 50; ++r)
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(bmp.At(r, x), Expected(reference, (r + top) * 2, (x + left) * 2)) << r << "," << x;
  }
}

TEST(JpegReader, FourComponentPicturesAnswerThreeAndPlaceNothing) {
  auto file = fixtures::EncodeJpeg(8, 8, 4, fixtures::JpegTestSamples(8, 8, 4));
  TestBitmap bmp(8, 8);
  // Result 3 sets a refused component count apart from the library errors, which give 2. The
  // untouched 0x5A bytes show that not even margins were cleared.
  EXPECT_EQ(Read(file, bmp), 3);
  EXPECT_FALSE(bmp.target.placed);
  EXPECT_EQ(bmp.bytes, std::vector<uint8_t>(bmp.bytes.size(), 0x5A));
}

TEST(JpegReader, RejectedHeaderLeavesTheTargetAsItWas) {
  auto file = fixtures::EncodeJpeg(16, 16, 3, fixtures::JpegTestSamples(16, 16, 3));
  // An empty file, the start-of-image marker alone, and 40 bytes, which cannot hold even one
  // 64-value quantization table. None of them gets as far as pixel data.
  for (size_t cut : {size_t{0}, size_t{2}, size_t{40}}) {
    std::vector<uint8_t> bad(file.begin(), file.begin() + static_cast<long>(cut));
    TestBitmap bmp(16, 16);
    EXPECT_EQ(Read(bad, bmp), 2);
    EXPECT_EQ(bmp.bytes, std::vector<uint8_t>(bmp.bytes.size(), 0x5A));
  }
  std::vector<uint8_t> garbage(500, 0x11);
  TestBitmap bmp(4, 4);
  EXPECT_EQ(Read(garbage, bmp), 2);
}

TEST(JpegReader, ErrorWhileRowsAreDecodedKeepsTheRowsPlacedAndTheSize) {
  const int w = 64, h = 256;
  auto file = fixtures::EncodeJpeg(w, h, 3, fixtures::JpegTestSamples(w, h, 3), 95);
  auto reference = fixtures::DecodeJpegReference(file);
  // Corrupt the entropy data late in the file with a marker the decoder refuses.
  std::vector<uint8_t> bad = file;
  // Keeps the first three quarters of the file, so the data run out in the middle of the scan,
  // after the upper rows have been placed.
  bad.resize(bad.size() * 3 / 4);
  TestBitmap bmp(h, w);
  EXPECT_EQ(Read(bad, bmp), 2);
  EXPECT_TRUE(bmp.target.placed);
  // The placed size is that of the whole picture, not a count of the rows decoded, so it reads 256
  // even though the last row still holds the old bytes.
  EXPECT_EQ(bmp.target.placed_rows, h);
  EXPECT_EQ(bmp.target.placed_columns, w);
  EXPECT_EQ(bmp.At(0, 0), Expected(reference, 0, 0));
  EXPECT_EQ(bmp.At(8, 5), Expected(reference, 8, 5));
  EXPECT_EQ(bmp.At(h - 1, 0), 0x5a5a5a5au);  // never decoded

  std::vector<uint8_t> broken = file;
  // Within entropy-coded data a byte 0xFF is followed by zero if it is data; with another value
  // after it the pair is read as a marker. Overwriting two bytes keeps the file length, so this
  // error does not come from missing input.
  broken[broken.size() / 2] = 0xFF;
  broken[broken.size() / 2 + 1] = 0xC0;  // a frame marker inside the scan
  TestBitmap other(h, w);
  EXPECT_EQ(Read(broken, other), 2);
  EXPECT_EQ(other.At(0, 0), Expected(reference, 0, 0));
}

TEST(JpegReader, ScaledPlacementOfALargePicture) {
  auto file = fixtures::EncodeJpeg(320, 180, 3, fixtures::JpegTestSamples(320, 180, 3));
  TestBitmap bmp(72, 96);
  // Placement 0x1b stretches to the full 72 x 96 target without keeping the aspect: 320:180 is
  // about 1.78, 96:72 about 1.33.
  ASSERT_EQ(Read(file, bmp, 0x001b), 0);
  EXPECT_EQ(bmp.target.placed_rows, 72);
  EXPECT_EQ(bmp.target.placed_columns, 96);

  // Cut short: the rows never decoded are scaled from cleared memory.
  std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(file.size() / 3));
  TestBitmap partial(72, 96);
  // The error is still reported as 2, but scaling runs over the whole source picture regardless,
  // so the placed size is complete and the bottom row comes out as zero in colour and alpha alike.
  EXPECT_EQ(Read(cut, partial, 0x001b), 2);
  EXPECT_EQ(partial.target.placed_rows, 72);
  for (int x = 0; x < 96; ++x) ASSERT_EQ(partial.At(71, x), 0u) << x;
}

}  // namespace
