// Fitting, cropping, margins, halving and the transparency pass of placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/frame/picture_fit.h"
#include "render/frame/picture_import.h"
#include "render/frame/picture_placement.h"
#include "render/frame/row_source.h"
#include "render/frame/row_writer.h"
#include "support/glyphane_state.h"
#include "support/test_bitmap.h"

using testing_support::BoxRecorder;
using testing_support::GlyphaneStateGuard;

namespace {

// Pixel value of a row and column: distinct for every pixel of a small picture.
uint32_t Pattern(int row, int column) {
  // The row takes bits 0 to 11 and the column bits 12 to 23, so row 2, column 3 is 0x3002. Values
  // repeat only from 4096 rows or columns on, and the top byte stays free for transparency.
  return static_cast<uint32_t>((row & 0xfff) | (column & 0xfff) << 12);
}

// Rows of Pattern, top-down, ending early (end mark -1) after `good_rows` rows.
class PatternSource : public CRowSource {
 public:
  // A good_rows of -1 means the source does not end early. alpha_top is OR-ed into each pixel and
  // should touch the top byte only, or it would disturb the pattern. The base class gets a null
  // stream because the rows are computed.
  PatternSource(int rows, int columns, int good_rows = -1, uint32_t alpha_top = 0)
      : CRowSource(rows, columns, nullptr), good_rows_(good_rows), top_(alpha_top) {}
  int32_t NextRowIndex() override { return next_row_ < rows_ ? next_row_++ : -1; }
  // Answers 0 once the global end mark is set, whoever set it, so a mark left over from an earlier
  // import would stop this source before its first row.
  int ReadRow() override {
    if (g_ImportEndMark != 0) return 0;
    if (good_rows_ >= 0 && decoded_ >= good_rows_) {
      g_ImportEndMark = -1;
      return 0;
    }
    // Uses the count of decoded rows, not next_row_, so a pixel in the bitmap tells exactly which
    // ReadRow call produced it.
    for (int x = 0; x < columns_; ++x) row_buffer_[x] = Pattern(decoded_, x) | top_;
    rows_decoded.push_back(decoded_++);
    return 1;
  }
  // Lists the rows handed out, including those the placement then drops, so tests can check that
  // rows were decoded even if they are not visible.
  std::vector<int> rows_decoded;

 private:
  int good_rows_;
  uint32_t top_;
  int decoded_ = 0;
};

// A source of one colour value per pixel, given row by row.
class ValueSource : public CRowSource {
 public:
  // The values run row by row and must number rows * columns, since ReadRow indexes them without a
  // check.
  ValueSource(int rows, int columns, std::vector<uint32_t> values)
      : CRowSource(rows, columns, nullptr), values_(std::move(values)) {}
  int32_t NextRowIndex() override { return next_row_ < rows_ ? next_row_++ : -1; }
  int ReadRow() override {
    for (int x = 0; x < columns_; ++x) row_buffer_[x] = values_[static_cast<size_t>(row_) * columns_ + x];
    ++row_;
    return 1;
  }

 private:
  std::vector<uint32_t> values_;
  int row_ = 0;
};

// Imported pixels carry transparency in the top byte, 0 for opaque and 0xff for clear. The default
// fill is therefore clear black, which ends up as 0 in the bitmap. ResetImportBuffer runs before
// each placement so that none starts from the buffer state of the one before.
int Place(TestBitmap& bmp, CRowSource& source, int fit_mode, uint32_t fill = 0xff000000u) {
  ResetImportBuffer();
  return PlaceImportedImage(bmp.target.pixels, &bmp.target.info, &source, source.Rows(),
                            source.Columns(), fill, fit_mode);
}

// The high byte of fit_mode is the kind and the low byte the placement: 0x0201 is kind 2 with
// placement 1. The answers are given to the question boxes in order, and questions lists the texts
// expected in that same order.
struct FitCase {
  const char* name;
  int rows, columns, fit_mode;
  std::vector<int32_t> answers;
  int expect_rows, expect_columns, expect_placement;
  std::vector<std::string> questions;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, HalvesAndChoosesThePlacementByte) {
  const FitCase& c = GetParam();
  GlyphaneStateGuard guard;
  BoxRecorder boxes(kAnswerNo);
  BoxRecorder::answers() = c.answers;
  // The target is 576 rows by 720 columns in each case, so the expected sizes and aspects in the
  // list are relative to 0.8 rows per column.
  ImportFit f = DecideImportFit(c.rows, c.columns, 576, 720, c.fit_mode);
  EXPECT_EQ(f.rows, c.expect_rows);
  EXPECT_EQ(f.columns, c.expect_columns);
  EXPECT_EQ(f.placement, c.expect_placement);
  ASSERT_EQ(BoxRecorder::boxes().size(), c.questions.size());
  for (size_t i = 0; i < c.questions.size(); ++i) {
    EXPECT_EQ(BoxRecorder::boxes()[i].text, c.questions[i]);
    EXPECT_EQ(BoxRecorder::boxes()[i].caption, "Warning");
    EXPECT_EQ(BoxRecorder::boxes()[i].buttons, kBoxYesNo | kBoxIconQuestion);
  }
}

const std::string kScale = kScaleQuestion;
const std::string kAspect = kAspectQuestion;

// In these cases halving stops before a size would drop below the target: 2400 x 700 becomes 1200
// x 350, then 600 x 175, and stays there because 300 rows would be under 576. Kind 4 halves both
// directions together, kinds 0 and 2 each on its own, so 600 x 2000 becomes 600 x 1000. A wide
// picture gets 0x18, a tall one 0x03, and 0x1b, both combined, stretches. 300 x 400 counts as the
// same aspect: 0.75 is within a tenth of 0.8.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FitTest,
    ::testing::Values(
        FitCase{"Kind0HalvesApart", 1500, 2000, 0x0005, {}, 750, 1000, 0x05, {}},
        FitCase{"Kind0LeavesSmall", 100, 100, 0x0000, {}, 100, 100, 0x00, {}},
        FitCase{"Kind1SameAspectStretches", 480, 600, 0x0100, {}, 480, 600, 0x1b, {}},
        FitCase{"Kind1FourByThree", 300, 400, 0x0100, {}, 300, 400, 0x1b, {}},
        FitCase{"Kind1WideYes", 100, 400, 0x0100, {kAnswerYes}, 100, 400, 0x18, {kAspect}},
        FitCase{"Kind1TallYes", 400, 100, 0x0100, {kAnswerYes}, 400, 100, 0x03, {kAspect}},
        FitCase{"Kind1WideNo", 100, 400, 0x0100, {kAnswerNo}, 100, 400, 0x1b, {kAspect}},
        FitCase{"Kind2LargerNo", 600, 2000, 0x0201, {kAnswerNo}, 600, 2000, 0x01, {kScale}},
        FitCase{"Kind2LargerYes", 600, 2000, 0x0201, {kAnswerYes, kAnswerYes}, 600, 1000, 0x18,
                {kScale, kAspect}},
        FitCase{"Kind2Fits", 100, 100, 0x0201, {}, 100, 100, 0x01, {}},
        FitCase{"Kind3Tiles", 100, 100, 0x0300, {}, 100, 100, 0x24, {}},
        FitCase{"Kind4HalvesTogether", 600, 1600, 0x0400, {}, 300, 800, 0x18, {}},
        FitCase{"Kind4Tall", 2400, 700, 0x0400, {}, 600, 175, 0x03, {}},
        FitCase{"Kind4Fits", 100, 100, 0x0412, {}, 100, 100, 0x12, {}},
        FitCase{"NegativeKind", 5000, 5000, -0x100 + 0x07, {}, 5000, 5000, 0x07, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureFit, SameAspectWithinATenth) {
  EXPECT_TRUE(IsSameAspect(576, 720, 576, 720));
  EXPECT_TRUE(IsSameAspect(300, 400, 3, 4));
  EXPECT_FALSE(IsSameAspect(100, 400, 3, 4));
  EXPECT_TRUE(IsSameAspect(0, 0, 3, 4) == false);  // |0 - 0| < 0 is false
}

TEST(PictureFit, AspectQuestionIsAskedWhileBoxesAreDisabled) {
  GlyphaneStateGuard guard;
  BoxRecorder boxes(kAnswerYes);
  // The flag does not hold back this question, because its answer decides the placement. The 1:4
  // picture is far enough from the target's aspect to raise it.
  g_ErrorMessagesDisabled = 1;
  DecideImportFit(100, 400, 576, 720, 0x0100);
  EXPECT_EQ(BoxRecorder::boxes().size(), 1u);
}

TEST(PicturePlacement, CropsAHalvedPictureAroundItsCentre) {
  TestBitmap bmp(576, 720);
  PatternSource source(1500, 2000);
  ASSERT_EQ(Place(bmp, source, 0x0000), 0);
  EXPECT_EQ(g_ImportPlacedRows, 576);
  EXPECT_EQ(g_ImportPlacedColumns, 720);
  // Halved to 750 x 1000: 87 rows dropped at the top, 140 columns on the left.
  // The first source row of each pair writes (columns are halved too).
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Pattern(174, 280)));
  // The same offsets at the far corner: row (575 + 87) * 2 = 1324 and column (719 + 140) * 2 =
  // 1718.
  EXPECT_EQ(bmp.At(575, 719), TestBitmap::Opaque(Pattern(1324, 1718)));
  EXPECT_EQ(source.rows_decoded.size(), 1500u);  // every row decoded once
}

TEST(PicturePlacement, HalvedRowsKeepTheLastSourceRowWhenColumnsAreWhole) {
  TestBitmap bmp(4, 8);
  // Ten rows halve to five, and the spare row leaves a top offset of (5 - 4) / 2 = 0. The two
  // columns fit and stay whole, so both rows of a pair are written to the same target row and the
  // second one remains: rows 0 and 1 leave row 1.
  PatternSource source(10, 2);
  ASSERT_EQ(Place(bmp, source, 0x0000), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Pattern(1, 0)));
  EXPECT_EQ(bmp.At(1, 1), TestBitmap::Opaque(Pattern(3, 1)));
}

TEST(PicturePlacement, SmallPictureLeavesClearMarginsRightAndBelow) {
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    TestBitmap bmp(5, 5, bits);
    PatternSource source(3, 3);
    ASSERT_EQ(Place(bmp, source, 0), 0);
    EXPECT_EQ(g_ImportPlacedRows, 3);
    EXPECT_EQ(g_ImportPlacedColumns, 3);
    // A 24-bit bitmap has no alpha byte, so only the colour bits are compared there. Five pixels
    // take 15 bytes, and the sixteenth is padding.
    const uint32_t mask = bits == 32 ? 0xffffffffu : 0xffffffu;
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 5; ++c) {
        bool inside = r < 3 && c < 3;
        EXPECT_EQ(bmp.At(r, c), inside ? TestBitmap::Opaque(Pattern(r, c)) & mask : 0u)
            << r << "," << c;
      }
    }
    // Row padding of the 24-bit bitmap stays untouched.
    if (bits == 24) {
      EXPECT_EQ(bmp.bytes[15], 0x5A);
    }
  }
}

TEST(PicturePlacement, WhollyClearPictureIsShownOpaque) {
  TestBitmap bmp(2, 2);
  // Transparency 0xff on every pixel would make the picture invisible, so it is taken as an unused
  // channel: the colours are kept, the pixels become opaque and no transparency is reported.
  ValueSource source(2, 2, {0xff102030u, 0xff102030u, 0xff102030u, 0xff102030u});
  ASSERT_EQ(Place(bmp, source, 0), 0);
  EXPECT_EQ(bmp.At(1, 1), TestBitmap::Opaque(0x102030));
  EXPECT_EQ(g_ImportHasTransparency, 0);
}

TEST(PicturePlacement, PartialAlphaIsPremultipliedAndReported) {
  TestBitmap bmp(1, 2);
  // Second pixel: white at transparency 127 (alpha 128).
  ValueSource source(1, 2, {0x00000000u, 0x7fffffffu});
  ASSERT_EQ(Place(bmp, source, 0), 0);
  // Transparency 127 becomes alpha 255 - 127 = 128, and each white component is multiplied down to
  // 255 * 128 / 255 = 128, hence 0x80 in all four bytes. The black pixel with transparency 0
  // becomes opaque black.
  EXPECT_EQ(bmp.At(0, 1), 0x80808080u);
  EXPECT_EQ(bmp.At(0, 0), 0xff000000u);
  EXPECT_EQ(g_ImportHasTransparency, 1);
}

// With only the rows halved every source row of a pair writes its target row:
// the transparency report follows what the row holds last.
TEST(PicturePlacement, RewrittenRowsAreJudgedByTheirLastPixels) {
  const uint32_t opaque = 0x00102030u, half_white = 0x7fffffffu;
  for (bool last_transparent : {true, false}) {
    SCOPED_TRACE(last_transparent);
    std::vector<uint32_t> values;
    // If last_transparent is set, the odd rows are half white and the even ones opaque; otherwise
    // the other way round. The odd row is the second of its pair, so target row 2 is written from
    // row 4 and then row 5, and row 5 decides both the pixel and the report.
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 2; ++c) values.push_back((r % 2 == 1) == last_transparent ? half_white : opaque);
    TestBitmap bmp(4, 8);
    ValueSource source(10, 2, values);
    ASSERT_EQ(Place(bmp, source, 0x0000), 0);
    EXPECT_EQ(g_ImportHasTransparency, last_transparent ? 1 : 0);
    EXPECT_EQ(bmp.At(2, 1), last_transparent ? 0x80808080u : TestBitmap::Opaque(opaque));
  }
}

TEST(RowWriter32, PixelsStoredOverAnOpaqueRowAreExaminedAgain) {
  TestBitmap bmp(2, 4);
  CRowWriter32 writer(bmp.target.pixels, bmp.target.info);
  const uint32_t row[4] = {0x102030u, 0x102030u, 0x102030u, 0x102030u};
  for (int r = 0; r < 2; ++r) {
    writer.SetRow(r, true);
    writer.PutPixels(row, 4, 1);
  }
  // Finish answers 0 when the given rows and columns hold opaque pixels only, and 1 when it finds
  // transparency among them.
  EXPECT_EQ(writer.Finish(2, 4), 0);
  // Goes back to a row that Finish has already judged opaque. A verdict remembered for that row
  // must be dropped on the new store, or the clear pixel written to column 1 would go unreported.
  writer.SetRow(1, true);
  writer.PutPixel(0x102030u);
  writer.FillPixels(1, 0xff000000u);  // a clear pixel inside the opaque row
  EXPECT_EQ(writer.Finish(2, 4), 1);
  EXPECT_EQ(writer.Finish(2, 1), 0);  // the first column stays opaque
}

TEST(PicturePlacement, EarlyEndKeepsRowsAndMargins) {
  TestBitmap bmp(6, 3);
  // Four rows are announced but only two are delivered. In the 6 x 3 bitmap rows 4 and 5 and
  // column 2 are margin; they are cleared even though the source ends early, while rows 2 and 3
  // belong to the picture and keep their old bytes.
  PatternSource source(4, 2, 2);
  EXPECT_EQ(Place(bmp, source, 0), 2);
  EXPECT_EQ(bmp.At(1, 1), TestBitmap::Opaque(Pattern(1, 1)));
  EXPECT_EQ(bmp.At(2, 0), 0x5a5a5a5au);  // never decoded
  EXPECT_EQ(bmp.At(5, 0), 0u);           // margin
  EXPECT_EQ(bmp.At(0, 2), 0u);
}

TEST(PicturePlacement, RefusesOtherDepthsAndEmptyPictures) {
  TestBitmap bmp(4, 4, 16);
  PatternSource source(2, 2);
  // The depth is checked before the first row is asked for, so neither the source nor the bitmap
  // has changed. Empty or negative sizes answer 1 instead, which keeps the two refusals apart.
  EXPECT_EQ(Place(bmp, source, 0), -1);
  EXPECT_TRUE(source.rows_decoded.empty());
  EXPECT_EQ(bmp.bytes, std::vector<uint8_t>(bmp.bytes.size(), 0x5A));
  TestBitmap ok(4, 4);
  EXPECT_EQ(PlaceImportedImage(ok.target.pixels, &ok.target.info, &source, 0, 2, 0, 0), 1);
  EXPECT_EQ(PlaceImportedImage(ok.target.pixels, &ok.target.info, &source, 2, -1, 0, 0), 1);
}

TEST(PicturePlacement, Kind4ScalesIntoTheTopLeftCorner) {
  GlyphaneStateGuard guard;
  TestBitmap bmp(576, 720);
  PatternSource source(600, 1600);
  ImportBitmapInfo before = bmp.target.info;
  ASSERT_EQ(Place(bmp, source, 0x0400), 0);
  // The picture is first halved to 300 x 800, then scaled to the full width: 300 * 720 / 800 = 270
  // rows.
  EXPECT_EQ(g_ImportPlacedRows, 270);
  EXPECT_EQ(g_ImportPlacedColumns, 720);
  EXPECT_EQ(g_ImportFitMode, 0x18);
  EXPECT_EQ(bmp.target.info.rows, before.rows);  // info left as given
  EXPECT_EQ(bmp.target.info.allocated_rows, before.allocated_rows);
  EXPECT_NE(bmp.At(269, 719), 0x5a5a5a5au);
  // Scaled placement does not clear the area it leaves free, unlike the unscaled one, which sets
  // its margins to 0.
  EXPECT_EQ(bmp.At(270, 0), 0x5a5a5a5au);  // the rest keeps its content
}

TEST(PicturePlacement, StretchScalesToTheWholeTarget) {
  TestBitmap bmp(20, 30);
  PatternSource source(7, 9);
  // Both directions are enlarged by different factors, 7 to 20 and 9 to 30. The last pixel is
  // checked because a scaler that stops short would leave the fill there.
  ASSERT_EQ(Place(bmp, source, 0x001b), 0);
  EXPECT_EQ(g_ImportPlacedRows, 20);
  EXPECT_EQ(g_ImportPlacedColumns, 30);
  EXPECT_NE(bmp.At(19, 29), 0x5a5a5a5au);
}

TEST(PicturePlacement, WideScaledPicturesAreHalvedToFitTheAccumulator) {
  // 4000 columns of 4 bytes exceed the 8192-byte accumulator row.
  TestBitmap bmp(10, 40);
  PatternSource source(4, 4000);
  // A source row takes 4000 * 4 = 16000 bytes; halved once it takes 8000, which fits into 8192.
  ASSERT_EQ(Place(bmp, source, 0x0518), 0);
  EXPECT_EQ(g_ImportPlacedColumns, 40);
  // The row count follows from the halved width. In integers 4 * 40 / 2000 is 0, so a picture this
  // flat is placed with no rows at all, and that is not an error.
  EXPECT_EQ(g_ImportPlacedRows, 4 * 40 / 2000);
}

}  // namespace
