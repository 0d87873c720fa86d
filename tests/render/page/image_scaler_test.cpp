#include "render/page/image_scaler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

bool Same(const ScaleTableEntry& e, int first, int w0, int count, int wm, int wl) {
  return e.first == first && e.first_weight == w0 && e.middle_count == count && e.middle_weight == wm &&
         e.last_weight == wl;
}

TEST(ScaleTables, WorkedExamples) {
  ScaleTableEntry t[4];
  CImageScaler::BuildTable(3, 2, t);
  EXPECT_TRUE(Same(t[0], 0, 170, 0, 170, 86));
  EXPECT_TRUE(Same(t[1], 1, 85, 1, 171, 0));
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
  CImageScaler::BuildTable(1000, 2, t);
  EXPECT_EQ(t[0].middle_weight, 1);
  EXPECT_EQ(t[0].first_weight + t[0].middle_count * t[0].middle_weight + t[0].last_weight, 256);
  EXPECT_EQ(t[1].first + t[1].middle_count + 1, 1000);  // the last entry ends at the last pixel
}

class Scaler : public ::testing::Test {
 protected:
  std::unique_ptr<CImageScaler> scaler = std::make_unique<CImageScaler>();
};

TEST_F(Scaler, SizesAreLimited) {
  scaler->Setup(10, 10, 1000, 0, 4);
  EXPECT_EQ(scaler->DestinationRows(), 1000);  // row table holds 1024 entries
  EXPECT_EQ(scaler->DestinationColumns(), 1);
  scaler->Setup(10, 10, 5000, 5000, 4);
  EXPECT_EQ(scaler->DestinationRows(), 1024);
  EXPECT_EQ(scaler->DestinationColumns(), 1024);
  scaler->Setup(10, 10, 0, 10, 4);
  EXPECT_EQ(scaler->DestinationRows(), 1);
}

TEST_F(Scaler, EqualSizesCopyAndAskEachRowTwice) {
  scaler->Setup(3, 2, 3, 2, 3);
  const uint8_t rows[3][6] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}};
  ASSERT_TRUE(scaler->Begin(0, 2, 0, 1));
  EXPECT_FALSE(scaler->Begin(0, 2, 0, 1));  // a pass runs
  std::vector<int> asked;
  int n = 0, out_rows = 0;
  for (int step; (step = scaler->Next(&n)) != CImageScaler::kPassOver;) {
    if (step == CImageScaler::kFeedRow) {
      asked.push_back(n);
      ASSERT_TRUE(scaler->FeedRow(rows[n]));
    } else {
      EXPECT_FALSE(scaler->FeedRow(rows[0]));  // an output row waits
      const uint8_t* row = scaler->TakeRow();
      EXPECT_EQ(std::vector<uint8_t>(row, row + 6), std::vector<uint8_t>(rows[n], rows[n] + 6));
      ++out_rows;
    }
  }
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
  EXPECT_EQ(asked.back(), 2);
}

TEST_F(Scaler, BitmapShrinkAveragesBottomUpRows) {
  // 2x2 source of one channel group (4 bytes) shrunk to 1x1: the mean, truncated.
  scaler->Setup(2, 2, 1, 1, 4);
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
  scaler->FeedRow(nullptr);
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kFeedRow);
  scaler->FeedRow(row);
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kFeedRow);  // one more feed completes the row
  EXPECT_EQ(n, 2);
  scaler->FeedRow(nullptr);
  ASSERT_EQ(scaler->Next(&n), CImageScaler::kRowReady);
  EXPECT_EQ(scaler->TakeRow()[0], 100);
}

}  // namespace
