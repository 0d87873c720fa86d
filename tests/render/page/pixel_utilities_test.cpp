// Pixel helpers: the clamped un-premultiply, word and column copies, the
// 16-level dither, 4:2:2 packing, byte-run coding and quantising.
#include "render/page/pixel_utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

TEST(UnpremultiplyPixelsClamped, DividesByAlphaPlusOneAndSaturates) {
  const struct { Bytes in, out; } cases[] = {
      {{64, 64, 64, 128}, {127, 127, 127, 128}},
      {{200, 10, 0, 100}, {255, 25, 0, 100}},  // above the alpha: 255
      {{1, 2, 0, 1}, {128, 255, 0, 1}},
      {{254, 255, 253, 254}, {254, 255, 253, 254}},
      {{9, 200, 9, 0}, {9, 200, 9, 0}},  // 0 and 255 are left
      {{9, 200, 9, 255}, {9, 200, 9, 255}},
  };
  for (const auto& c : cases) {
    Bytes px = c.in;
    UnpremultiplyPixelsClamped(px.data(), 1);
    EXPECT_EQ(px, c.out) << int(c.in[3]);
  }
}

TEST(PixelCopies, WordPairsAndTheirHighBytes) {
  const Words in = {0x1122, 0x3344, 0x5566, 0x7788, 0x99AA, 0xBBCC};
  Words out(6, 0xEEEE);
  Bytes high(3, 0xEE);
  CopyWordPairs(out.data(), in.data(), 2, high.data());
  EXPECT_EQ(out, (Words{0x1122, 0x3344, 0x5566, 0x7788, 0xEEEE, 0xEEEE}));
  EXPECT_EQ(high, (Bytes{0x33, 0x77, 0xEE}));
  CopyWordPairs(out.data(), in.data(), 3, nullptr);
  EXPECT_EQ(out, in);
  CopyWordPairs(out.data(), nullptr, 0, nullptr);  // nothing to copy
}

TEST(PixelCopies, ColumnPairsWalkUpTheRows) {
  std::vector<uint32_t> picture(12);
  for (uint32_t i = 0; i < 12; ++i) picture[i] = 100 + i;  // 3 rows of 4 values
  std::vector<uint32_t> out(8, 0);
  CopyColumnPairs(out.data(), picture.data() + 8, 3, 4);
  EXPECT_EQ(out, (std::vector<uint32_t>{108, 109, 104, 105, 100, 101, 0, 0}));
}

TEST(DitherTo16Levels, KeepsLevelsAndCarriesTheError) {
  for (uint32_t frame : {0u, 5u, 16u, 1000u}) {
    Bytes fixed = {0, 255, 17, 34, 238, 0, 255};
    const Bytes want = fixed;
    DitherTo16Levels(fixed.data(), fixed.size(), 1, frame);
    EXPECT_EQ(fixed, want) << frame;
  }
  Bytes half(8, 8);
  DitherTo16Levels(half.data(), half.size(), 1, 0);
  EXPECT_EQ(half, (Bytes{0, 0, 17, 0, 17, 0, 17, 0}));
  Bytes moved(8, 8);
  DitherTo16Levels(moved.data(), moved.size(), 1, 9);
  EXPECT_NE(moved, half);  // another frame, another pattern

  // Every output a level; the row's sum within one level of the input's.
  Bytes ramp(300);
  long in_sum = 0, out_sum = 0;
  for (size_t i = 0; i < ramp.size(); ++i) in_sum += ramp[i] = static_cast<uint8_t>(i * 7 % 256);
  DitherTo16Levels(ramp.data(), ramp.size(), 1, 3);
  for (uint8_t b : ramp) {
    EXPECT_EQ(b % 17, 0);
    out_sum += b;
  }
  EXPECT_LE(std::labs(out_sum - in_sum), 16);

  Bytes pixels = {1, 2, 3, 8, 1, 2, 3, 8, 1, 2, 3, 8};  // only the alpha bytes change
  DitherTo16Levels(pixels.data() + 3, 3, 4, 0);
  EXPECT_EQ(pixels, (Bytes{1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 17}));
}

TEST(PackLumaChroma, PairsGiveCbY0CrY1WithAlphaBits) {
  const struct { Bytes pixels; Words words; } cases[] = {
      // white, opaque: luma 233, no colour difference
      {{255, 255, 255, 255, 255, 255, 255, 255}, {0x800F, 0xE90F, 0x800F, 0xE90F}},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {0x8000, 0x1000, 0x8000, 0x1000}},
      // blue: Cb high, Cr just below the middle
      {{255, 0, 0, 0x80, 255, 0, 0, 0x80}, {0xEE08, 0x2808, 0x6F08, 0x2808}},
      // red then green: chroma from the pair, each pixel its own alpha
      {{0, 0, 255, 0x30, 0, 255, 0, 0xF0}, {0x4903, 0x5003, 0x890F, 0x8F0F}},
      // an odd last pixel pairs with itself
      {{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255},
       {0x8000, 0x1000, 0x8000, 0x1000, 0x800F, 0xE90F, 0x800F, 0xE90F}},
  };
  for (const auto& c : cases) {
    Bytes px = c.pixels;
    Words out(c.words.size(), 0xDEAD);
    PackLumaChroma(out.data(), px.data(), px.size() / 4, false, 0);
    EXPECT_EQ(out, c.words);
    EXPECT_EQ(px, c.pixels);  // undithered input is left alone
  }
  Bytes px = {0, 0, 0, 47, 0, 0, 0, 47};
  Words out(4);
  PackLumaChroma(out.data(), px.data(), 2, true, 0);
  EXPECT_EQ(px[3], 34);
  EXPECT_EQ(px[7], 51);
  EXPECT_EQ(out[0] & 0xF, 2);
  EXPECT_EQ(out[2] & 0xF, 3);
}

// Reverses CodeByteRuns.
Bytes DecodeByteRuns(const Words& words) {
  Bytes out;
  for (size_t i = 0; i < words.size();) {
    const uint16_t w = words[i++];
    if (w >> 8) {
      out.insert(out.end(), w >> 8, static_cast<uint8_t>(w));
      continue;
    }
    for (unsigned k = 0; k < w; ++k) out.push_back(static_cast<uint8_t>(words[i + k / 2] >> (k % 2 * 8)));
    i += (w + 1) / 2;
  }
  return out;
}

Words Code(const Bytes& bytes, ptrdiff_t stride = 1) {
  const size_t n = bytes.empty() ? 0 : (bytes.size() - 1) / static_cast<size_t>(stride) + 1;
  Words out(ByteRunCapacity(n) + 4, 0xDEAD);
  const size_t used = CodeByteRuns(out.data(), bytes.data(), n, stride);
  EXPECT_LE(used, ByteRunCapacity(n));
  EXPECT_EQ(out[used], 0xDEAD);
  out.resize(used);
  return out;
}

TEST(CodeByteRuns, RunsAboveFourAndCountedStretches) {
  const Bytes five_then(300, 5);
  const struct { Bytes in; Words out; } cases[] = {
      {{}, {}},
      {{7, 7, 7, 7, 7}, {0x0507}},
      {{7, 7, 7, 7}, {0x0004, 0x0707, 0x0707}},  // four is not a run
      {{1, 2, 3}, {0x0003, 0x0201, 0x0003}},
      {{1, 9, 9, 9, 9, 9, 9, 2}, {0x0001, 0x0001, 0x0609, 0x0001, 0x0002}},
      {Bytes(255, 5), {0xFF05}},
      {five_then, {0xFC05, 0x3005}},                      // split at 252
      {Bytes(256, 5), {0xFC05, 0x0004, 0x0505, 0x0505}},  // the short rest is a stretch
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.in), c.out) << c.in.size();
    EXPECT_EQ(DecodeByteRuns(c.out), c.in);
  }
}

TEST(CodeByteRuns, LongStretchesSplitAndStridedRowsRoundTrip) {
  Bytes mixed(1000);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<uint8_t>(i < 600 ? i * 3 : (i / 37) * 11);
  const Words words = Code(mixed);
  EXPECT_EQ(words[0], 255);  // the first stretch is full
  EXPECT_EQ(words[1 + 128], 255);
  EXPECT_EQ(DecodeByteRuns(words), mixed);

  Bytes pixels(4 * 9, 0);
  for (size_t i = 0; i < 9; ++i) pixels[i * 4 + 3] = i < 6 ? 200 : static_cast<uint8_t>(i);
  EXPECT_EQ(Code(pixels, 4), (Words{0x0900}));  // the blue bytes: every fourth read
  pixels.erase(pixels.begin(), pixels.begin() + 3);
  EXPECT_EQ(Code(pixels, 4), (Words{0x06C8, 0x0003, 0x0706, 0x0008}));
}

TEST(QuantiseBytes, LowBytesSnapToSixteenOrSixtyFour) {
  Bytes b = {0, 15, 16, 39, 40, 63, 64, 200, 255};
  QuantiseBytes(b.data(), b.size());
  EXPECT_EQ(b, (Bytes{0, 15, 16, 16, 64, 64, 64, 200, 255}));
  QuantiseBytes(nullptr, 0);
}

}  // namespace
