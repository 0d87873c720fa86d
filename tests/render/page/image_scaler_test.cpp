/*
 * Tests the image scaler at three levels: the weight table of one axis, the row-by-row pass, and
 * whole bitmaps compared byte for byte with a plain reference. A pass is Setup, then Begin, then
 * Next until kPassOver; Next names either a source row to feed or an output row to take, and the
 * tests answer each step before asking for another. ReferenceScale takes its weights from the same
 * BuildTable as the scaler, so the bitmap comparison checks how weights are applied, while the
 * ScaleTables tests check the weights themselves.
 */
#include "render/page/image_scaler.h"
#include "render/page/image_scaler_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

bool Same(const ScaleTableEntry& e, int first, int w0, int count, int wm, int wl) {
  // The middle weight is compared even when middle_count is 0, so an entry without middle pixels
  // must still hold the expected value there.
  return e.first == first && e.first_weight == w0 && e.middle_count == count && e.middle_weight == wm &&
         e.last_weight == wl;
}

TEST(ScaleTables, WorkedExamples) {
  ScaleTableEntry t[4];
  // Each output pixel covers 1.5 source pixels, so a whole source pixel weighs 256 / 1.5, about
  // 170, and half of one about 85. The rounding remainder goes to the end of the entry to keep the
  // sum at 256: 170 + 86, then 85 + 171.
  CImageScaler::BuildTable(3, 2, t);
  EXPECT_TRUE(Same(t[0], 0, 170, 0, 170, 86));
  EXPECT_TRUE(Same(t[1], 1, 85, 1, 171, 0));
  // When enlarging, an output pixel either copies one source pixel (weight 256) or blends two
  // neighbours at 128 each. Entry 3 blends pixel 1 with pixel 2, which a two-pixel source does not
  // have, so users of the table must repeat the last pixel.
  CImageScaler::BuildTable(2, 4, t);
  EXPECT_TRUE(Same(t[0], 0, 256, 0, 0, 0));
  EXPECT_TRUE(Same(t[1], 0, 128, 0, 0, 128));
  EXPECT_TRUE(Same(t[2], 1, 256, 0, 0, 0));
  EXPECT_TRUE(Same(t[3], 1, 128, 0, 0, 128));
  CImageScaler::BuildTable(3, 3, t);
  EXPECT_TRUE(Same(t[2], 2, 256, 0, 0, 0));
}

TEST(ScaleTables, ShrinkingBeyond256ToOneUsesTheSmallestScale) {
  ScaleTableEntry t[2];
  // An even share would be 256 / 500, which truncates to 0, so the weight is held at 1. The
  // weights still sum to 256, so entry 0 reaches only about half of its 500 pixels.
  CImageScaler::BuildTable(1000, 2, t);
  EXPECT_EQ(t[0].middle_weight, 1);
  EXPECT_EQ(t[0].first_weight + t[0].middle_count * t[0].middle_weight + t[0].last_weight, 256);
  EXPECT_EQ(t[1].first + t[1].middle_count + 1, 1000);  // the last entry ends at the last pixel
}

class Scaler : public ::testing::Test {
 protected:
  void CheckAgainstPlainArithmetic();
  std::unique_ptr<CImageScaler> scaler = std::make_unique<CImageScaler>();
};

TEST_F(Scaler, SizesAreLimited) {
  // Setup takes source rows and columns, destination rows and columns, then bytes per pixel. Each
  // destination size is brought into 1 to 1024.
  scaler->Setup(10, 10, 1000, 0, 4);
  EXPECT_EQ(scaler->DestinationRows(), 1000);  // row table holds 1024 entries
  EXPECT_EQ(scaler->DestinationColumns(), 1);
  scaler->Setup(10, 10, 5000, 5000, 4);
  EXPECT_EQ(scaler->DestinationRows(), 1024);
  EXPECT_EQ(scaler->DestinationColumns(), 1024);
  scaler->Setup(10, 10, 0, 10, 4);
  EXPECT_EQ(scaler->DestinationRows(), 1);
  // Rows wider than the accumulator: only its 8192 values are summed (checked under ASan).
  for (int bpp : {3, 4}) {
    // A row here has 12000 or 16000 values. Only an upper bound is checked, because values beyond
    // the accumulator's limit are left out of the sums.
    scaler->Setup(2, 4000, 3, 1024, bpp);
    std::vector<uint8_t> source(size_t(4000) * bpp * 2, 9), destination(size_t(1024) * bpp * 3);
    scaler->ScaleBitmap(0, 3, 0, 1024, source.data(), destination.data());
    EXPECT_LE(*std::max_element(destination.begin(), destination.end()), 9) << bpp;
  }
}

TEST_F(Scaler, EqualSizesCopyAndAskEachRowTwice) {
  scaler->Setup(3, 2, 3, 2, 3);
  const uint8_t rows[3][6] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}};
  // Begin takes the first and last row, then the first and last column, both ends included;
  // ScaleBitmap takes a first index and a count instead.
  ASSERT_TRUE(scaler->Begin(0, 2, 0, 1));
  EXPECT_FALSE(scaler->Begin(0, 2, 0, 1));  // a pass runs
  std::vector<int> asked;
  int n = 0, out_rows = 0;
  // The meaning of n depends on the step: a source row number for kFeedRow, an output row number
  // otherwise.
  for (int step; (step = scaler->Next(&n)) != CImageScaler::kPassOver;) {
    if (step == CImageScaler::kFeedRow) {
      asked.push_back(n);
      ASSERT_TRUE(scaler->FeedRow(rows[n]));
    } else {
      // The refused feed comes before TakeRow on purpose: the comparison below then also shows
      // that it left the waiting row unchanged.
      EXPECT_FALSE(scaler->FeedRow(rows[0]));  // an output row waits
      const uint8_t* row = scaler->TakeRow();
      EXPECT_EQ(std::vector<uint8_t>(row, row + 6), std::vector<uint8_t>(rows[n], rows[n] + 6));
      ++out_rows;
    }
  }
  // Requests are not one per source row, so a caller that reads its source in sequence has to keep
  // the current row at hand for a repeat.
  EXPECT_EQ(asked, (std::vector<int>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(out_rows, 3);
  EXPECT_EQ(scaler->TakeRow(), nullptr);
  EXPECT_FALSE(scaler->FeedRow(rows[0]));
}

TEST_F(Scaler, ConstantPicturesStayConstant) {
  const struct { int sr, sc, dr, dc; } cases[] = {{3, 3, 2, 2}, {2, 2, 4, 4}, {7, 5, 3, 2}, {4, 9, 8, 20}};
  for (const auto& c : cases) {
    scaler->Setup(c.sr, c.sc, c.dr, c.dc, 4);
    const int source_stride = c.sc * 4, destination_stride = c.dc * 4;
    std::vector<uint8_t> source(size_t(source_stride) * c.sr, 200), destination(size_t(destination_stride) * c.dr, 0);
    scaler->ScaleBitmap(0, c.dr, 0, c.dc, source.data(), destination.data());
    // Rows and columns each keep only the high byte of a 16-bit sum, so truncation may cost a
    // little on each axis; two levels are allowed.
    for (uint8_t v : destination) ASSERT_GE(v, 198) << c.sr << "x" << c.sc << " to " << c.dr << "x" << c.dc;
  }
}

TEST_F(Scaler, EnlargingAsksForTheRowPastTheLast) {
  scaler->Setup(2, 1, 4, 1, 4);
  ASSERT_TRUE(scaler->Begin(0, 3, 0, 0));
  const uint8_t row[4] = {100, 100, 100, 100};
  std::vector<int> asked;
  int n = 0;
  for (int step; (step = scaler->Next(&n)) != CImageScaler::kPassOver;) {
    if (step == CImageScaler::kFeedRow) {
      asked.push_back(n);
      scaler->FeedRow(row);
    } else {
      scaler->TakeRow();
    }
  }
  // The source has rows 0 and 1 only. Output row 3 blends row 1 with row 2, so the caller has to
  // supply something for row 2, normally the last row again.
  EXPECT_EQ(asked.back(), 2);
}

TEST_F(Scaler, BitmapShrinkAveragesBottomUpRows) {
  // 2x2 source of one channel group (4 bytes) shrunk to 1x1: the mean, truncated.
  scaler->Setup(2, 2, 1, 1, 4);
  // Both axes weigh their two pixels at 128. The columns give (0 + 200) / 2 = 100 and (100 + 40) /
  // 2 = 70, and those two give 85.
  const uint8_t source[16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 40, 40, 40, 40};
  uint8_t destination[4] = {};
  scaler->ScaleBitmap(0, 1, 0, 1, source, destination);
  EXPECT_NEAR(destination[0], 85, 1);
}

TEST_F(Scaler, NullRowsCountAsZerosWhenTheyStartARow) {
  scaler->Setup(2, 1, 1, 1, 4);
  ASSERT_TRUE(scaler->Begin(0, 0, 0, 0));
  const uint8_t row[4] = {200, 200, 200, 200};
  int n = 0;
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kFeedRow);
  // The null row starts the sum at zero; the next row adds 200 * 128 = 25600, whose high byte is
  // the 100 expected below. The closing null feed adds nothing.
  scaler->FeedRow(nullptr);
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kFeedRow);
  scaler->FeedRow(row);
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kFeedRow);  // one more feed completes the row
  EXPECT_EQ(n, 2);
  scaler->FeedRow(nullptr);
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kRowReady);
  EXPECT_EQ(scaler->TakeRow()[0], 100);
}

// The scaler's arithmetic written out plainly, one channel at a time: each
// output row sums its source rows (first, middle, last) into 16-bit values, then
// each output column sums the high bytes of its source pixels. Rows and columns
// past the last repeat the last. Bitmaps are bottom-up with 4-byte row padding.
std::vector<uint8_t> ReferenceScale(const std::vector<uint8_t>& source, int sr, int sc, int dr, int dc, int bpp,
                                    int first_row, int row_count, int first_column, int column_count,
                                    uint8_t background) {
  std::vector<ScaleTableEntry> rows(static_cast<size_t>(dr)), columns(static_cast<size_t>(dc));
  CImageScaler::BuildTable(sr, dr, rows.data());
  CImageScaler::BuildTable(sc, dc, columns.data());
  const size_t source_stride = size_t(sc * bpp + 3) & ~size_t(3), stride = size_t(dc * bpp + 3) & ~size_t(3);
  // Bytes outside the requested rectangle, row padding included, keep the background, so a scaler
  // that writes past its rectangle fails the comparison.
  std::vector<uint8_t> out(stride * dr, background);
  std::vector<uint16_t> acc(size_t(sc) * bpp);
  // Row 0 is the top of the picture but lies last in memory, hence the subtraction; the min
  // repeats the last row for requests past it.
  auto source_row = [&](int n) { return &source[size_t(sr - 1 - std::min(n, sr - 1)) * source_stride]; };
  for (int i = first_row; i < first_row + row_count; ++i) {
    const ScaleTableEntry& e = rows[size_t(i)];
    std::vector<std::pair<int, int>> feeds = {{e.first, e.first_weight}};
    for (int k = 1; k <= e.middle_count; ++k) feeds.push_back({e.first + k, e.middle_weight});
    if (e.last_weight) feeds.push_back({e.first + e.middle_count + 1, e.last_weight});
    std::fill(acc.begin(), acc.end(), 0);
    // With weights that sum to 256 the largest total is 255 * 256 = 65280, which still fits in 16
    // bits.
    for (auto [n, w] : feeds)
      for (size_t v = 0; v < acc.size(); ++v) acc[v] = uint16_t(acc[v] + source_row(n)[v] * w);
    auto high = [&](int k, int c) { return acc[size_t(std::min(k, sc - 1) * bpp + c)] >> 8; };
    uint8_t* row = &out[size_t(dr - 1 - i) * stride];
    for (int j = first_column; j < first_column + column_count; ++j) {
      const ScaleTableEntry& x = columns[size_t(j)];
      for (int c = 0; c < bpp; ++c) {
        uint16_t sum = uint16_t(high(x.first, c) << 8);
        // A first weight of 256 means a plain copy of one pixel, so the middle and last parts are
        // skipped.
        if (x.first_weight != 256) {
          sum = uint16_t(high(x.first, c) * x.first_weight);
          for (int k = 1; k <= x.middle_count; ++k) sum = uint16_t(sum + high(x.first + k, c) * x.middle_weight);
          if (x.last_weight) sum = uint16_t(sum + high(x.first + x.middle_count + 1, c) * x.last_weight);
        }
        row[j * bpp + c] = uint8_t(sum >> 8);
      }
    }
  }
  return out;
}

// ScaleBitmap's loop with each output row left in the destination by
// TakeRowInto, and each row fed with the span of its non-zero pixels.
void ScaleInto(CImageScaler& scaler, const std::vector<uint8_t>& source, int sr, int sc, int dr, int dc, int bpp,
               const int (&r)[4], std::vector<uint8_t>& out) {
  const size_t source_stride = size_t(sc * bpp + 3) & ~size_t(3), stride = size_t(dc * bpp + 3) & ~size_t(3);
  // r holds first row, row count, first column and column count, while Begin wants inclusive ends,
  // hence the - 1.
  ASSERT_TRUE(scaler.Begin(r[0], r[0] + r[1] - 1, r[2], r[2] + r[3] - 1));
  for (int n = 0, step; (step = scaler.Next(&n)) != CImageScaler::kPassOver;) {
    if (step == CImageScaler::kFeedRow) {
      const uint8_t* row = &source[size_t(sr - 1 - std::min(n, sr - 1)) * source_stride];
      // A row of zeros only leaves from at sc and to at 0, so FeedRow must accept a span whose
      // start lies after its end as empty.
      int from = sc, to = 0;
      for (int x = 0; x < sc; ++x) {
        if (std::any_of(row + x * bpp, row + (x + 1) * bpp, [](uint8_t b) { return b != 0; })) {
          from = std::min(from, x);
          to = x + 1;
        }
      }
      scaler.FeedRow(row, from, to);
    } else {
      // The target pointer is already moved to the rectangle's first column, so TakeRowInto writes
      // from the start of what it is given.
      ASSERT_TRUE(scaler.TakeRowInto(&out[size_t(dr - 1 - n) * stride + size_t(r[2]) * bpp]));
    }
  }
}

void Scaler::CheckAgainstPlainArithmetic() {
  struct Case {
    int sr, sc, dr, dc, bpp;
  };
  // Every second case gets zero bands, so a size listed twice in a row runs once dense and once
  // sparse. The 2000 and 2700 pixel rows make 8000 and 8100 values, just under the accumulator's
  // 8192.
  std::vector<Case> cases = {{576, 720, 486, 648, 4}, {576, 720, 486, 648, 4}, {2, 4, 2, 4, 3}, {3, 2000, 2, 3, 4}, {5, 2700, 7, 9, 3},
                             {1, 1, 9, 13, 3},         {9, 13, 1, 1, 4},         {50, 150, 20, 53, 4},
                             {50, 150, 20, 53, 4}};
  // The fixed seed gives the same sizes and pictures in each run, so a failing case can be
  // repeated.
  std::mt19937 random(13);
  auto size = [&] { return int(random() % 160) + 1; };
  for (int k = 0; k < 60; ++k) cases.push_back({size(), size(), size(), size(), 3 + int(random() % 2)});
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sr << "x" << c.sc << " to " << c.dr << "x" << c.dc << " at " << c.bpp);
    const size_t source_stride = size_t(c.sc * c.bpp + 3) / 4 * 4;
    std::vector<uint8_t> source(source_stride * c.sr);
    for (uint8_t& b : source) b = uint8_t(random());
    // Every other picture is zero outside a band of rows, and each row outside
    // a band of columns of its own (any band maybe empty), as a text page on no
    // background is: zero pixels are skipped.
    if (i++ % 2) {
      const int top = int(random() % c.sr), bottom = top + int(random() % (c.sr - top + 1));
      for (int y = 0; y < c.sr; ++y) {
        const int from = int(random() % c.sc), to = from + int(random() % (c.sc - from + 1));
        for (int x = 0; x < c.sc; ++x)
          if (x < from || x >= to || y < top || y >= bottom)
            std::fill_n(&source[y * source_stride + size_t(x) * c.bpp], c.bpp, 0);
      }
    }
    // A whole pass, then a rectangle inside the destination.
    int rect[2][4] = {{0, c.dr, 0, c.dc}, {}};
    rect[1][0] = int(random() % c.dr);
    // The count is at least 1 and never passes the edge: with 10 rows and first row 7, it is 1 to
    // 3.
    rect[1][1] = 1 + int(random() % (c.dr - rect[1][0]));
    rect[1][2] = int(random() % c.dc);
    rect[1][3] = 1 + int(random() % (c.dc - rect[1][2]));
    for (const auto& r : rect) {
      scaler->Setup(c.sr, c.sc, c.dr, c.dc, c.bpp);
      std::vector<uint8_t> out(size_t(c.dc * c.bpp + 3) / 4 * 4 * c.dr, 0xA5);
      scaler->ScaleBitmap(r[0], r[1], r[2], r[3], source.data(), out.data());
      const std::vector<uint8_t> reference = ReferenceScale(source, c.sr, c.sc, c.dr, c.dc, c.bpp, r[0], r[1], r[2], r[3], 0xA5);
      ASSERT_EQ(out, reference);
      // Refilling stops the second comparison from passing on bytes left by ScaleBitmap. The
      // scaler is not set up again, so this also runs a second pass on one Setup.
      std::fill(out.begin(), out.end(), 0xA5);
      ScaleInto(*scaler, source, c.sr, c.sc, c.dr, c.dc, c.bpp, r, out);
      ASSERT_EQ(out, reference) << "rows taken into the destination";
    }
  }
}

// Each form of the inner loops this processor runs (plain, vector) is held to
// the same bytes.
TEST_F(Scaler, BitmapsMatchThePlainArithmetic) {
  const std::vector<ScalerKernels> forms = AvailableScalerKernels();
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "inner loops " << i);
    UseScalerKernels(forms[i]);
    CheckAgainstPlainArithmetic();
    // A fatal assertion in the helper returns only from the helper. Leaving the loop, not the
    // test, lets the line after it still select the last form, since the selection outlives this
    // test.
    if (HasFatalFailure()) break;
  }
  UseScalerKernels(forms.back());
}

}  // namespace
