// Measuring, vertical layout, alignment and tab stops on cells without a
// typeface: every such cell advances 32 pixels and draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "render/frame/color_spread.h"
#include "render/frame/command_processor.h"
#include "render/frame/video_format.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/prompt_table.h"
#include "render/page/row_flag_table.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;

class LineLayoutTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    saved_margins_ = g_PageMargins;
    g_PageMargins = PageMargins{};
    std::fill(g_PageStore.TabStops(), g_PageStore.TabStops() + kTabStops, 0);
  }
  void TearDown() override {
    g_PageMargins = saved_margins_;
    PageStoreTest::TearDown();
  }
  // Writes `text` into a line from column 0 and gives the line block 0.
  static TextLine* Put(int row, const char* text) {
    for (int c = 0; text[c]; ++c) g_PageStore.GetOrAllocateTextObject(row, c)->code = uint8_t(text[c]);
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 0;
    return line;
  }
  static int WholeLine(int row) {
    return g_PageStore.MeasureLine(row, g_PageStore.GetLineLength(row, 0), nullptr, nullptr, nullptr);
  }
  PageMargins saved_margins_;
};

TEST(ExtraAdvance, CarriesTrackingAndSpacingAsSixteenthsOfAPixel) {
  TextLine line{};
  TextObject cell{};
  struct Case {
    int tracking, start_fraction, size, aspect, spacing, kern, advance, fraction;
  } cases[] = {
      {128, 0, 0, 0, 0, 0, 0, 128},     // first of two cells: nothing yet
      {128, 128, 0, 0, 0, 0, 1, 0},     // second: a whole pixel
      {0, -10, 0, 0, 0, 0, -1, 246},    // a negative fraction borrows a pixel
      {0, 0, 10, 256, 1, 0, 0, 40},     // spacing takes effect from the next cell
      {0, 0, -10, 256, -1, 3, 3, -40},  // size taken by magnitude, spacing signed; kern added
  };
  for (const Case& c : cases) {
    line.tracking = int16_t(c.tracking);
    cell.size = int16_t(c.size);
    cell.aspect = uint16_t(c.aspect);
    cell.spacing = int8_t(c.spacing);
    cell.kern = int16_t(c.kern);
    cell.verticalOffset = 2;
    int offset = 5, fraction = c.start_fraction;
    EXPECT_EQ(ComputeExtraAdvance(cell, line, &offset, &fraction), c.advance) << c.tracking << " " << c.start_fraction;
    EXPECT_EQ(fraction, c.fraction);
    EXPECT_EQ(offset, 7);
  }
}

TEST_F(LineLayoutTest, LineLengthIgnoresTrailingSpacesAndFreesEmptyBlocks) {
  Put(3, "    ");
  EXPECT_EQ(g_PageStore.GetLineLength(3, 0), 0);
  EXPECT_EQ(g_PageStore.GetLineLength(3, 1), 4);
  Put(4, "ab ");
  g_PageStore.GetOrAllocateTextObject(4, 70);  // a block of code-0 cells past the text
  ASSERT_NE(g_PageStore.GetLine(4)->blocks[2], 0);
  EXPECT_EQ(g_PageStore.GetLineLength(4, 0), 2);
  EXPECT_EQ(g_PageStore.GetLine(4)->blocks[2], 0);
  EXPECT_EQ(g_PageStore.GetLineLength(5, 0), 0);
  ExpectSoundBlocks();
}

TEST_F(LineLayoutTest, CrawlLengthCountsLinesOfTheOneLogicalLine) {
  g_PageType = 5;
  Put(2, "abc");
  EXPECT_EQ(g_PageStore.GetLineLength(0, 0), 2 * 256 + 3);
  EXPECT_EQ(g_PageStore.GetLineLength(2, 0), 0);
}

TEST_F(LineLayoutTest, RollAndCrawlLengths) {
  TextLine* line = Put(0, "abc");
  line->x = 100;
  line->y = 300;
  EXPECT_EQ(g_PageStore.GetRollLength(), g_ScreenLines);  // not a roll page
  EXPECT_EQ(g_PageStore.GetCrawlLength(), 0);
  g_PageType = 4;
  g_TextCursor.rollScroll = 7;
  EXPECT_EQ(g_PageStore.GetRollLength(), 300 + 6 + 7);
  g_TextCursor.rollScroll = 0;
  g_PageType = 5;
  g_TextCursor.column = 0;
  EXPECT_EQ(g_PageStore.GetCrawlLength(), 4 * 32);  // one column past the last used one
  g_TextCursor.column = 6;
  EXPECT_EQ(g_PageStore.GetCrawlLength(), 7 * 32);  // or past the cursor
  line->flags = 1;
  EXPECT_EQ(g_PageStore.GetCrawlLength(), 7 * 32);  // measured leftward from the pen start
  g_TextCursor.column = 0;
}

TEST_F(LineLayoutTest, MeasureLineTracksTheVisibleEnds) {
  TextLine* line = Put(0, " ab");
  line->x = 100;
  EXPECT_EQ(WholeLine(0), 100 + 3 * 32);
  EXPECT_EQ(g_MeasuredMinX, 100);  // starts at the line's x
  EXPECT_EQ(g_MeasuredMaxX, 196);
  line->flags = 1;  // right to left: the pen starts at x + right - left and runs left
  const int start = 100 + 1450 - 220;
  EXPECT_EQ(WholeLine(0), start - 96);
  EXPECT_EQ(g_MeasuredMinX, start - 96);
  EXPECT_EQ(g_MeasuredMaxX, start);
  EXPECT_EQ(LinePenStart(*line), start);
}

// Two right-to-left letters then two left-to-right ones: the line runs right
// to left and its left-to-right run is reversed, so visual position 3 is
// logical column 2 and the measure stops after the two letters before it.
TEST_F(LineLayoutTest, MeasureLineMapsTheVisualPositionThroughTheLineOrder) {
  const uint16_t codes[] = {0x05D0, 0x05D1, 'a', 'b'};
  for (int c = 0; c < 4; ++c) {
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(0, c);
    cell->code = codes[c];
    cell->face = 1;
  }
  TextLine* line = g_PageStore.GetLine(0);
  line->blockId = 0;
  line->x = 0;
  const int start = 1450 - 220;
  EXPECT_EQ(WholeLine(0), start - 4 * 32);
  EXPECT_EQ(line->flags & 1, 1);
  EXPECT_EQ(g_PageStore.MeasureLine(0, 3, nullptr, nullptr, nullptr), start - 2 * 32);
  EXPECT_EQ(g_PageStore.MeasureLine(0, 2, nullptr, nullptr, nullptr), start - 3 * 32);
}

TEST_F(LineLayoutTest, AlignmentsPlaceTheVisibleCellsOnTheMargins) {
  TextLine* line = Put(0, "abcd");
  line->x = 0;
  g_PageStore.CentreLine(0);
  EXPECT_EQ(line->x, (220 + 1450 - 128) / 2);
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);

  line->tracking = 500;
  g_PageStore.AlignLineRight(0);
  EXPECT_EQ(line->tracking, 0);
  EXPECT_EQ(WholeLine(0), 1450);

  Put(1, " \t xy");
  g_PageStore.GetLine(1)->tracking = 300;
  g_PageStore.AlignLineLeft(1);
  EXPECT_EQ(g_PageStore.GetTextObject(1, 0)->code, 'x');
  EXPECT_EQ(g_PageStore.GetLine(1)->x, 220);
  EXPECT_EQ(g_PageStore.GetLine(1)->tracking, 0);
}

TEST_F(LineLayoutTest, JustifySpreadsTheGapOverTheCells) {
  g_PageMargins.right = 421;
  TextLine* line = Put(0, "  abcde");
  g_PageStore.JustifyLine(0);
  EXPECT_EQ(line->x, 220);
  EXPECT_EQ(line->tracking, (421 - (220 + 5 * 32)) * 256 / 4);
  EXPECT_NEAR(WholeLine(0), 421, 1);

  TextLine* one = Put(1, " a");
  one->tracking = 77;
  g_PageStore.JustifyLine(1);
  EXPECT_EQ(one->tracking, 0);
  EXPECT_EQ(one->x, 220);

  g_PageMargins.right = 30000;  // a spread beyond 16 bits stays left-aligned
  TextLine* wide = Put(2, "ab");
  g_PageStore.JustifyLine(2);
  EXPECT_EQ(wide->tracking, 0);
}

// Each alignment in both directions, run as the substitution variables ask
// for it: where the visible ends land and the tracking justify leaves.
TEST_F(LineLayoutTest, AlignmentsTableInBothDirections) {
  g_PageMargins.right = 421;  // 201 pixels: five 32-pixel cells leave a gap of 41
  enum { kCentre = 1, kLeft, kRight, kJustify };
  struct Case {
    int kind, rtl, min_x, max_x, tracking;
  } cases[] = {
      {kCentre, 0, 240, 400, 0},  {kLeft, 0, 220, 380, 0},  {kRight, 0, 261, 421, 0},
      {kJustify, 0, 220, 421, 41 * 256 / 4},
      {kCentre, 1, 240, 400, 0},  {kLeft, 1, 220, 380, 0},  {kRight, 1, 261, 421, 0},
      {kJustify, 1, 220, 421, -41 * 256 / 4},  // the pen runs left: the spread is negative
  };
  for (const Case& c : cases) {
    g_PageStore.ResetAllLines();
    TextLine* line = Put(0, c.kind == kCentre || c.kind == kRight ? "abcde" : "  abcde");
    line->flags = uint8_t(c.rtl);
    line->x = 5;
    g_PageStore.SetPendingLayout(0, c.kind);
    g_PageStore.RunPendingLayout(0);
    WholeLine(0);
    EXPECT_EQ(line->tracking, c.tracking) << c.kind << " rtl " << c.rtl;
    EXPECT_NEAR(g_MeasuredMinX, c.min_x, 1) << c.kind << " rtl " << c.rtl;
    EXPECT_NEAR(g_MeasuredMaxX, c.max_x, 1) << c.kind << " rtl " << c.rtl;
    EXPECT_NE(g_PageStore.ChangeMark(0), 0);
  }
}

TEST_F(LineLayoutTest, PendingLayoutRunsOnceAndNeverOnCrawls) {
  TextLine* line = Put(0, "ab");
  g_PageStore.SetPendingLayout(0, 3);
  g_PageStore.RunPendingLayout(0);
  EXPECT_EQ(line->pendingAlign, 0);
  EXPECT_EQ(WholeLine(0), 1450);
  g_PageType = 5;
  line->x = 7;
  g_PageStore.SetPendingLayout(0, 1);
  g_PageStore.RunPendingLayout(0);
  EXPECT_EQ(line->x, 7);
  EXPECT_EQ(line->pendingAlign, 0);
}

TEST_F(LineLayoutTest, TabStopsSearchEachDirection) {
  int32_t stops[kTabStops] = {400, 100, 30000, 250, 100, 0, -5};
  g_PageStore.SetTabStops(stops, kTabStops);
  struct Case {
    int x, rtl, index, stop;
  } cases[] = {
      {0, 0, 1, 100},      {100, 0, 3, 250}, {399, 0, 0, 400}, {400, 0, -1, 0},  // 30000 is never found
      {500, 1, 0, 400},    {250, 1, 1, 100}, {100, 1, -1, 0},                    // 0 and below never
      {30001, 0, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g_PageStore.FindTabStopIndex(c.x, c.rtl), c.index) << c.x << " " << c.rtl;
    EXPECT_EQ(g_PageStore.FindTabStop(c.x, c.rtl), c.stop);
  }
  EXPECT_EQ(g_PageStore.GetTabStop(3), 250);
  EXPECT_EQ(g_PageStore.GetTabStop(16), 0);
  // A tab cell advances to the next stop.
  Put(0, "\tb");
  g_PageStore.GetLine(0)->x = 30;
  EXPECT_EQ(g_PageStore.MeasureLine(0, 1, nullptr, nullptr, nullptr), 100);
  // Right to left the pen starts at x + right - left and a tab runs back to
  // the nearest stop below it.
  g_PageStore.GetLine(0)->flags = 1;
  EXPECT_EQ(g_PageStore.NextTabStop(1260, 0), 400);
  EXPECT_EQ(g_PageStore.MeasureLine(0, 1, nullptr, nullptr, nullptr), 400);
  EXPECT_EQ(g_PageStore.MeasureLine(0, 2, nullptr, nullptr, nullptr), 400 - 32);
  g_PageStore.GetLine(0)->x = -1100;  // pen at 130: the only stop below is 100
  EXPECT_EQ(g_PageStore.MeasureLine(0, 1, nullptr, nullptr, nullptr), 100);
}

TEST_F(LineLayoutTest, LinesOfABlockStackOneRowApartPlusTheirSpaces) {
  for (int row = 0; row < 3; ++row) {
    TextLine* l = g_PageStore.GetLine(row);
    l->blockId = 0;
    l->ascent = int16_t(10 + row);
    l->descent = 4;
    l->spaceAbove = int16_t(row);
    l->spaceBelow = 2;
  }
  g_TextCursor.rollScroll = 5;
  g_PageStore.LayoutLines(0, 0);
  const TextLine* l = g_PageStore.GetLine(0);
  EXPECT_EQ(l[0].y, 48 - 5 + 0 + 10 + 1);
  for (int row = 1; row < 3; ++row)
    EXPECT_EQ(l[row].y, l[row - 1].y + l[row - 1].descent + l[row - 1].spaceBelow + l[row].spaceAbove + l[row].ascent + 1);
  // Laying out from a later line keeps the lines above.
  g_PageStore.GetLine(0)->y = 0;
  const int y2 = l[2].y;
  g_PageStore.LayoutLines(2, 0);
  EXPECT_EQ(l[0].y, 0);
  EXPECT_EQ(l[2].y, y2);
  g_TextCursor.rollScroll = 0;
}

TEST_F(LineLayoutTest, NamedBlocksKeepTheirPlace) {
  TextLine* l = g_PageStore.GetLine(0);
  l[4].blockId = 7;
  l[4].y = 300;
  l[6].blockId = 7;
  g_PageStore.LayoutLines(0, 7);
  EXPECT_EQ(l[4].y, 300);
  EXPECT_EQ(l[6].y, 300 + 6 + 17 + 1);
  const int before = l[9].y;
  g_PageStore.LayoutLines(0, 9);  // a block without lines changes nothing
  EXPECT_EQ(l[9].y, before);
  // Block 0 without lines makes line 0 its first line.
  g_PageStore.ResetAllLines();
  ASSERT_EQ(g_PageStore.FindLineOfBlock(0), -1);
  g_PageStore.LayoutLines(0, 0);
  EXPECT_EQ(l[0].blockId, 0);
  EXPECT_EQ(l[0].y, 48 + 17 + 1);
  g_PageStore.LayoutLines(5000, 0);  // never walks past the last line
}

TEST_F(LineLayoutTest, BlockQueriesAndBoxes) {
  TextLine* l = Put(2, "a");
  l->y = 100;
  l->extentAbove = 10;
  l->extentBelow = 3;
  l->spaceAbove = -4;
  l->spaceBelow = 5;
  TextLine* m = Put(5, "b");
  m->y = 150;
  m->extentAbove = 2;
  m->extentBelow = 20;
  int top = 0, bottom = 0;
  EXPECT_EQ(g_PageStore.GetBlockRowRange(0, &top, &bottom), 5);
  EXPECT_EQ(top, 90);
  EXPECT_EQ(bottom, 170);
  EXPECT_EQ(g_PageStore.GetBlockRowRange(3, &top, &bottom), -1);
  EXPECT_EQ(top, 1000000);
  EXPECT_EQ(g_PageStore.LineTop(2), 100 - 17);
  EXPECT_EQ(g_PageStore.LineBottom(2), 100 + 6 + 5);
  EXPECT_EQ(g_PageStore.GetLastUsedLine(), 5);
  EXPECT_EQ(g_PageStore.GetLastLineBottom(), 156);
  EXPECT_EQ(g_PageStore.FindLastLineOfBlock(0), 5);
  EXPECT_EQ(g_PageStore.FindLineOfBlock(-3), 0);
  EXPECT_TRUE(g_PageStore.LineHasBlocks(2));
  EXPECT_FALSE(g_PageStore.LineHasBlocks(3));
  EXPECT_EQ(g_PageStore.GetLine(1024), nullptr);
  g_PageStore.SetLineY(1024, 5);  // ignored
}

TEST_F(LineLayoutTest, ExtentsOfAnEmptyLineAreZero) {
  LineExtents e{3, 4, 9, 9};
  g_PageStore.GetLineExtents(0, &e);
  EXPECT_EQ(e.above, 0);
  EXPECT_EQ(e.below, 0);
  EXPECT_EQ(e.ascent, 3);
}

TEST_F(LineLayoutTest, CrawlStripRowsAreEvenToOdd) {
  g_PageType = 5;
  TextLine* l = g_PageStore.GetLine(0);
  l->y = 101;
  l->x = 640;
  l->flags = 1;
  CrawlScanState state{};
  int y = 0;
  EXPECT_EQ(g_PageStore.GetCrawlStripGeometry(&state, &y), 640);
  EXPECT_EQ(y, 101);
  EXPECT_EQ(state.strip_top, 100);
  EXPECT_EQ(state.strip_bottom, 101);
  EXPECT_EQ(state.strip_height, 2);
  EXPECT_EQ(state.crawl_position, g_ScreenLines + 1);
  EXPECT_EQ(g_PageStore.GetFirstLineFlags(), 1);
}

TEST_F(LineLayoutTest, TextAreaMovesOnceForPromptSeventeen) {
  g_RowFlagTable.SetCapacity();
  SetPromptValueNotify(17, 1);
  PlaceTextArea();
  const int moved = 48 + (435 - 48) * 2 / 3;
  EXPECT_EQ(g_PageMargins.top, moved);
  EXPECT_EQ(g_PageMargins.savedTop, 48);
  PlaceTextArea();
  EXPECT_EQ(g_PageMargins.top, moved);
  SetPromptValueNotify(17, 0);
  PlaceTextArea();
  EXPECT_EQ(g_PageMargins.top, 48);
  EXPECT_EQ(g_PageMargins.savedTop, -1);
}

TEST_F(LineLayoutTest, PageDefaultsResetColoursSpreadsAndLayout) {
  static std::vector<int> calls;
  calls.clear();
  const LayoutHooks saved = g_LayoutHooks;
  g_LayoutHooks.reset_page_palette = [] { calls.push_back(1); };
  g_ColorSpreads[5].kind = 3;
  Put(4, "abc");
  g_PageReaderLinks.style_object(60)->colors[0].color = 5;
  g_PageStore.glyph_prep.row = 4;
  ResetPageDefaults();
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);  // emptying the cache ends the preparation
  g_LayoutHooks = saved;
  EXPECT_EQ(calls, (std::vector<int>{1}));
  EXPECT_EQ(static_cast<uint32_t>(g_PageReaderLinks.style_object(60)->colors[0].color), 0xFFFFFFFFu);
  EXPECT_EQ(int(g_ColorSpreads[5].kind), 0);
  EXPECT_EQ(static_cast<uint32_t>(g_CurrentColors[3].color), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<uint32_t>(g_CurrentColors[4].color), 0xFF000000u);
  EXPECT_EQ(int(g_CurrentColors[15].opacity), 255);
  EXPECT_EQ(g_PageStore.GetLineLength(4, 0), 0);
  EXPECT_EQ(g_PageStore.GetLine(0)->blockId, 0);
  EXPECT_EQ(g_PageStore.GetLine(0)->y, 48 + 17 + 1);
}

}  // namespace
