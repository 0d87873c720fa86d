/*
 * Pins down the byte codes for rows of pixels, from both sides. The encoders turn coverage, alpha,
 * colour pixels or level changes into codes that end with 144, and return null when the output has
 * no room; the decoders read such codes back, with a state object carrying the colour and pixel
 * size from one code to the next. Levels run from 0 for nothing to 128 for full. The delta encoder
 * has three forms that must give identical bytes, which is checked on pseudo-random rows. A last
 * test covers the bit set that serves as the delta encoder's marks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/page/bit_set.h"
#include "render/page/run_list.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns just the bytes written, using the end pointer that EmitRunCode hands back.
Bytes Emit(int count, int value, int scale) {
  uint8_t buffer[64];
  uint8_t* end = EmitRunCode(buffer, buffer + sizeof buffer, count, value, scale);
  return Bytes(buffer, end);
}

// Short runs carry their count in the code byte: 160 + n for nothing, 192 + n to repeat the
// current level, 224 + n for full. A longer count follows in one byte, or in two with the low one
// first, so 300 is 44, 1. A level between nothing and full is written as itself for one pixel and
// then repeated, which makes 40 pixels of level 64 into 64, 192, 39. A run past 65535 is split:
// 70000 = 65535 + 4465, and 4465 is 0x1171.
TEST(RunCodes, LengthsAndLevels) {
  const struct {
    int count, value, scale;
    Bytes bytes;
  } cases[] = {
      {1, 64, 128, {64}},
      {40, 64, 128, {64, 192, 39}},
      {300, 128, 128, {154, 44, 1}},
      {31, 0, 128, {191}},
      {32, 0, 128, {160, 32}},
      {256, 0, 128, {152, 0, 1}},
      {2, 200, 128, {226}},       // above full is full
      {1, 255, 255, {225}},
      {1, 254, 255, {127}},
      {1, 1, 255, {161}},         // alpha 1 is nothing
      {70000, 128, 128, {154, 0xFF, 0xFF, 154, 0x71, 0x11}},
  };
  for (const auto& c : cases) EXPECT_EQ(Emit(c.count, c.value, c.scale), c.bytes) << c.count << " " << c.value;
}

TEST(RunCodes, CoverageAndAlphaRows) {
  uint8_t out[64];
  const uint8_t coverage[] = {0, 0, 5, 5, 0};
  uint8_t* end = EncodeCoverageRow(out, out + 64, 5, coverage);
  // Two empty pixels, level 5, one repeat of it, end of row. The empty pixel at the end gets no
  // code.
  EXPECT_EQ(Bytes(out, end), (Bytes{162, 5, 193, 144}));

  const uint32_t alpha[] = {0x01000000};
  end = EncodeAlphaRow(out, out + 64, 1, alpha);
  // Alpha 1 scales to level 0 (1 * 128 / 255), yet the pixel is still coded, as one empty pixel.
  EXPECT_EQ(Bytes(out, end), (Bytes{161, 144}));
}

TEST(RunCodes, PixelRowsSwitchPixelSize) {
  uint8_t out[64];
  // The mode is kept between rows, so a size switch is written only when the pixel size differs
  // from the row before.
  PixelRowMode mode;
  const uint32_t opaque[] = {0xFF030201, 0xFF060504};
  uint8_t* end = EncodePixelRow(out, out + 64, 2, opaque, mode);
  // Opaque pixels take three bytes each, lowest byte first, after 155 and a two-byte count.
  EXPECT_EQ(Bytes(out, end), (Bytes{155, 2, 0, 1, 2, 3, 4, 5, 6, 144}));
  const uint32_t half[] = {0x80030201};
  end = EncodePixelRow(out, out + 64, 1, half, mode);
  // An alpha below 255 needs the fourth byte, so 148 switches the size first; the next opaque row
  // switches back with 146.
  EXPECT_EQ(Bytes(out, end), (Bytes{148, 155, 1, 0, 1, 2, 3, 0x80, 144}));
  end = EncodePixelRow(out, out + 64, 1, opaque, mode);
  EXPECT_EQ(Bytes(out, end), (Bytes{146, 155, 1, 0, 1, 2, 3, 144}));
}

TEST(RunCodes, CodersNeverPassTheEnd) {
  uint8_t out[8] = {};
  const uint8_t coverage[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  // Ten different levels need a byte each, more than the eight available, so the result is null
  // instead of a cut row.
  EXPECT_EQ(EncodeCoverageRow(out, out + sizeof out, 10, coverage), nullptr);
  std::vector<uint32_t> pixels(10, 0xFF000000u);
  PixelRowMode mode;
  EXPECT_EQ(EncodePixelRow(out, out + sizeof out, 10, pixels.data(), mode), nullptr);
  EXPECT_FALSE(mode.four_bytes);
}

class DeltaRows : public ::testing::Test {
 protected:
  // An entry holds the change of level at its position, not the level itself, so the encoder has
  // to sum from the left. The mark tells it where to look.
  void Change(int x, int v) {
    changes[x] += int16_t(v);
    marks.Set(x);
  }
  Bytes Encode(int shift, int* any = nullptr) {
    int seen = 0;
    uint8_t* end = EncodeDeltaRow(changes.data(), marks, out, out + sizeof out, shift, &seen);
    if (any) *any = seen;
    // An empty vector stands for a row that did not fit; a row that did has at least the end code.
    return end ? Bytes(out, end) : Bytes{};
  }
  std::vector<int16_t> changes = std::vector<int16_t>(8192, 0);
  BitSet marks;
  uint8_t out[256];
};

TEST_F(DeltaRows, HardEdgeIsAddedOnce) {
  Change(10, 128);
  Change(20, -128);
  EXPECT_EQ(Encode(0), (Bytes{170, 234, 144}));  // skip 10, full 10
}

TEST_F(DeltaRows, PartialEdgesAreSinglePixels) {
  Change(4, 40);
  Change(5, 88);   // 40, then full
  Change(8, -64);  // 64 from here
  Change(9, -64);  // nothing
  int any = 0;
  // The sums are 40 at pixel 4, 128 from 5 to 7, 64 at 8 and 0 from 9 on: skip 4, 40, full 3, 64,
  // end.
  EXPECT_EQ(Encode(0, &any), (Bytes{164, 40, 227, 64, 144}));
  EXPECT_NE(any, 0);
}

TEST_F(DeltaRows, ZeroChangeEndsSinglePixelsAndMarkedZerosAreSkipped) {
  Change(2, 64);
  Change(3, 0);    // marked, no change
  Change(6, -64);
  // Pixels 2 to 5 have level 64: one literal and three repeats. The mark at 3 adds no code of its
  // own.
  EXPECT_EQ(Encode(0), (Bytes{162, 64, 195, 144}));
}

TEST_F(DeltaRows, ShiftAndEmptyRow) {
  int any = 1;
  EXPECT_EQ(Encode(3, &any), (Bytes{144}));
  EXPECT_EQ(any, 0);
  Change(0, 1024);
  Change(1, -512);
  Change(2, -512);
  // Sums are shifted down before coding: 1024 >> 3 is full and 512 >> 3 is 64.
  EXPECT_EQ(Encode(3), (Bytes{225, 64, 144}));
}

// The range forms code what the marked form codes, with room to spare and with
// less (where both give up at the same size).
TEST_F(DeltaRows, RangeFormMatchesMarkedForm) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    // Unsigned arithmetic wraps, so the fixed seed gives the same rows in each run and a failing
    // round can be repeated.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // Positions stay below 8000, so the largest room tried is 8000 * 4 + 8 = 32008 bytes.
  std::vector<uint8_t> wide(40000), narrow(40000);
  for (int round = 0; round < 40; ++round) {
    std::fill(changes.begin(), changes.end(), int16_t(0));
    marks.Clear();
    int x = int(next(40)), lo = 8192, hi = 0;
    const int shift = int(next(3));
    for (int i = 0, n = int(next(24)); i < n && x < 8000; ++i) {
      // Mostly steps of a quarter, so that sums meet nothing and full exactly.
      const int v = next(3) ? (int(next(9)) - 4) * (32 << shift) : int(next(2 * (128 << shift))) - (128 << shift);
      Change(x, v);
      lo = std::min(lo, x);
      hi = std::max(hi, x + 1);
      // The step can be 0, in which case two changes add up at one position.
      x += next(4) ? 1 + int(next(3)) : int(next(round < 20 ? 60 : 700));  // runs of all code lengths
    }
    // Without any change lo is still above hi, and the range becomes an empty one.
    if (lo > hi) lo = hi = 0;
    int any_marked = 0, end_marked = 0;
    uint8_t* marked_end =
        EncodeDeltaRow(changes.data(), marks, wide.data(), wide.data() + wide.size(), shift, &any_marked, &end_marked);
    ASSERT_NE(marked_end, nullptr);
    // Copied out because later calls write into wide again.
    const Bytes expected(wide.data(), marked_end);
    // Room for the worst row of the range (4 bytes a position), just under it, and every size
    // up to the row's own.
    std::vector<size_t> rooms = {size_t(hi - lo) * 4 + 8, size_t(hi - lo) * 4 + 5, size_t(hi - lo) * 4 + 4};
    for (size_t room = expected.size() + 1; room > 0; --room) rooms.push_back(room);
    for (size_t room : rooms) {
      int any = 0, coded_end = 0;
      uint8_t* end = EncodeDeltaRow(changes.data(), lo, hi, narrow.data(), narrow.data() + room, shift, &any, &coded_end);
      marked_end = EncodeDeltaRow(changes.data(), marks, wide.data(), wide.data() + room, shift, nullptr);
      ASSERT_EQ(end == nullptr, marked_end == nullptr) << "round " << round << " room " << room;
      if (!end) continue;
      ASSERT_EQ(Bytes(narrow.data(), end), expected) << "round " << round << " room " << room;
      EXPECT_EQ(any != 0, any_marked != 0);
      EXPECT_EQ(coded_end, end_marked);
    }
    // The clearing form codes the same and leaves the row empty, with room and without.
    for (size_t room : {size_t(hi - lo) * 4 + 8, expected.size() + 4, expected.size() - 1}) {
      // Works on a copy, since the marked form still needs the changes for the comparison.
      std::vector<int16_t> copy = changes;
      int any = 0, coded_end = 0;
      uint8_t* end =
          EncodeDeltaRowAndClear(copy.data(), lo, hi, narrow.data(), narrow.data() + room, shift, &any, &coded_end);
      if (EncodeDeltaRow(changes.data(), marks, wide.data(), wide.data() + room, shift, nullptr)) {
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(Bytes(narrow.data(), end), expected) << "round " << round;
        EXPECT_EQ(coded_end, end_marked);
      } else {
        EXPECT_EQ(end, nullptr);
      }
      EXPECT_EQ(std::count(copy.begin(), copy.end(), int16_t(0)), 8192) << "round " << round << " room " << room;
    }
  }
}

TEST(RunDecoding, CoverageCodes) {
  const uint8_t codes[] = {146, 64, 194, 162, 230, 148, 130, 1, 2, 3, 4, 5, 6, 7, 8, 144, 145};
  RunDecodeState state;
  const uint8_t* p = codes;
  std::vector<std::pair<int, int>> seen;
  for (;;) {
    int level = -1, count = -2;
    p = DecodeRunCode(p, state, &level, &count);
    seen.push_back({level, count});
    if (count <= 0) break;
  }
  // The size codes 146 and 148 are taken in together with the code after them and give no result
  // of their own.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], std::make_pair(64, 1));
  EXPECT_EQ(seen[1], std::make_pair(64, 2));
  EXPECT_EQ(seen[2], std::make_pair(0, 2));
  EXPECT_EQ(seen[3], std::make_pair(128, 6));
  EXPECT_EQ(seen[4], std::make_pair(0, 2));   // two 4-byte literal pixels stepped over
  EXPECT_EQ(seen[5].second, 0);               // end of row
  int level, count;
  const uint8_t* at_end = DecodeRunCode(p, state, &level, &count);
  EXPECT_EQ(count, -1);
  // A count of -1 marks the end of the object, and the pointer stays on 145, so further calls find
  // the same end.
  EXPECT_EQ(at_end, p);
}

TEST(RunDecoding, RowsIntoTheLineBuffer) {
  const uint8_t codes[] = {150, 9, 8, 7, 200, 162, 226, 148, 155, 1, 0, 1, 2, 3, 4, 193, 144, 145};
  RunDecodeState state;
  // The filler value shows that empty pixels are really written as 0 and not just skipped.
  std::vector<uint32_t> line(kRunLineBufferPixels, 0xDEADBEEF);
  const uint8_t* p = DecodeRunListRow(codes, state, line.data());
  EXPECT_EQ(*p, 145);
  // Code 150 sets the colour from four bytes, lowest first: 9, 8, 7, 200 become 0xC8070809.
  const uint32_t colour = 0xC8070809;
  EXPECT_EQ(line[0], 0u);
  EXPECT_EQ(line[1], 0u);
  EXPECT_EQ(line[2], colour);
  EXPECT_EQ(line[3], colour);
  EXPECT_EQ(line[4], 0x04030201u);
  EXPECT_EQ(line[5], 0x04030201u);  // current run repeats the value written last
  EXPECT_EQ(line[6], 0u);
  // Past the object end every row decodes empty.
  EXPECT_EQ(DecodeRunListRow(p, state, line.data()), p);
}

TEST(RunDecoding, LongRowsAreCutAtTheLineBuffer) {
  const uint8_t codes[] = {154, 0x10, 0x27, 144};  // 10000 full pixels
  RunDecodeState state;
  state.colour = 7;
  // The 16 extra pixels stay 0 unless the decoder writes past the line buffer.
  std::vector<uint32_t> line(kRunLineBufferPixels + 16, 0);
  DecodeRunListRow(codes, state, line.data());
  EXPECT_EQ(line[kRunLineBufferPixels - 1], 7u);
  EXPECT_EQ(line[kRunLineBufferPixels], 0u);
}

TEST(BitSets, FindNextAcrossLevels) {
  static BitSet set;
  // The object is static and keeps its bits if the test is repeated in one process, so it is
  // emptied first.
  set.Clear();
  EXPECT_EQ(set.FindNext(0), BitSet::kNone);
  const uint32_t positions[] = {0, 31, 32, 1023, 1024, 40000, 200000, 245759};
  for (uint32_t p : positions) set.Set(p);
  uint32_t at = 0;
  for (uint32_t p : positions) {
    at = set.FindNext(at);
    EXPECT_EQ(at, p);
    // FindNext can return the start position itself, so the search has to go on one further.
    ++at;
  }
  EXPECT_EQ(set.FindNext(at), BitSet::kNone);
  for (uint32_t p : positions) set.Reset(p);
  EXPECT_EQ(set.FindNext(0), BitSet::kNone);
  set.Set(100000);
  EXPECT_EQ(set.FindNext(1), 100000u);
  EXPECT_EQ(set.FindNext(100001), BitSet::kNone);
}

}  // namespace
