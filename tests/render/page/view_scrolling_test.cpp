// Keeping the cursor's text in view on roll, crawl and still pages. Cells
// whose typeface is not loaded advance 32 pixels.
#include "render/page/view_scrolling.h"

#include <gtest/gtest.h>

#include <string>

#include "render/frame/video_format.h"
#include "render/page/page_margins.h"
#include "render/page/text_editing.h"
#include "support/page_store_fixture.h"

namespace {

class ViewScrollingTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    saved_margins_ = g_PageMargins;
    g_PageMargins = PageMargins{};  // top 48, bottom 435, left 220, right 1450
    for (int row = 0; row < 40; ++row) g_PageStore.GetLine(row)->blockId = 0;
    g_TextCursor.blockId = 0;
  }
  void TearDown() override {
    ExpectSoundBlocks();
    g_PageMargins = saved_margins_;
    PageStoreTest::TearDown();
  }
  // Lines of 40 rows each from baseline 80 (boxes 60..85, 100..125, ...).
  static void StackLines(int count) {
    for (int row = 0; row < count; ++row) {
      Put(row, "ab", 220);
      TextLine* line = g_PageStore.GetLine(row);
      line->y = 80 + 40 * row;
      line->ascent = 20;
      line->descent = 5;
      line->spaceAbove = line->spaceBelow = 0;
    }
  }
  static void Put(int row, const std::string& text, int x) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, int(i));
      cell->face = 1;
      cell->code = uint8_t(text[i]);
    }
    g_PageStore.GetLine(row)->x = x;
  }
  static void Cursor(int row, int column) {
    g_TextCursor.row = g_TextCursor.selectionRow = row;
    g_TextCursor.column = g_TextCursor.selectionColumn = column;
  }
  static int PenX(int column) { return g_PageStore.MeasureLine(0, column, nullptr, nullptr, nullptr); }
  PageMargins saved_margins_;
};

TEST_F(ViewScrollingTest, ARollRollsOnAndBackToShowTheCursorLine) {
  g_PageType = 4;
  StackLines(20);
  g_PageStore.GetLine(0)->ascent = 40;  // its top, 40, lies above the top margin from the start
  ScrollToShowLine(12);  // box bottom 80 + 480 + 5 = 565: 130 past the bottom margin
  EXPECT_EQ(g_TextCursor.rollScroll, 130);
  EXPECT_EQ(g_PageStore.LineBottom(12), g_PageMargins.bottom);
  EXPECT_EQ(g_PageStore.GetLine(0)->y, 80 - 130) << "every line moves";
  EXPECT_NE(g_PageStore.ChangeMark(12), 0) << "the line coming into view is marked";
  ScrollToShowLine(5);  // already in view
  EXPECT_EQ(g_TextCursor.rollScroll, 130);

  ScrollBackToShowLine(2);  // top 140 - 130 = 10: 38 above the top margin
  EXPECT_EQ(g_TextCursor.rollScroll, 92);
  EXPECT_EQ(g_PageStore.LineTop(2), g_PageMargins.top);
  ScrollBackToShowLine(0);  // would need 100: only the 92 scrolled are given back
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(g_PageStore.GetLine(0)->y, 80);

  Cursor(11, 0);  // the cursor keys scroll; Home at column 0 undoes the roll
  CursorNextLine(0);
  EXPECT_EQ(g_TextCursor.row, 12);
  EXPECT_EQ(g_TextCursor.rollScroll, 130);
  CursorHome();
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(g_PageStore.GetLine(12)->y, 80 + 480);
}

TEST_F(ViewScrollingTest, OnAStillPageALineBelowTheBottomMarginSendsTheCursorBack) {
  StackLines(20);
  Cursor(8, 0);  // line 9's top is 420, line 10's 460
  CursorNextLine(0);
  EXPECT_EQ(g_TextCursor.row, 9);
  CursorNextLine(0);
  EXPECT_EQ(g_TextCursor.row, 9);
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  CursorPreviousLine();
  EXPECT_EQ(g_TextCursor.row, 8);
}

TEST_F(ViewScrollingTest, PageKeysScrollARollByTheTextAreaWithinItsLength) {
  g_PageType = 4;
  StackLines(30);  // last baseline 1240, descent bottom 1245; text area 387 rows
  PageDownKey();
  EXPECT_EQ(g_TextCursor.rollScroll, 387);
  PageDownKey();
  EXPECT_EQ(g_TextCursor.rollScroll, 774);
  PageDownKey();  // 1245 - 774 - 435 = 36 rows left
  EXPECT_EQ(g_TextCursor.rollScroll, 810);
  PageDownKey();
  EXPECT_EQ(g_TextCursor.rollScroll, 810);
  PageUpKey();
  EXPECT_EQ(g_TextCursor.rollScroll, 423);
  PageUpKey();
  PageUpKey();
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(g_PageStore.GetLine(0)->y, 80);
}

TEST_F(ViewScrollingTest, PageKeysOnAStillPageGoToTheEndsOfTheBlock) {
  StackLines(6);
  g_PageStore.GetLine(6)->blockId = 2;
  Put(6, "zz", 220);
  Cursor(3, 1);
  PageDownKey();
  EXPECT_EQ(g_TextCursor.row, 5);
  EXPECT_EQ(g_TextCursor.column, 2);
  EXPECT_EQ(g_TextCursor.selectionRow, 5);
  PageUpKey();
  EXPECT_EQ(g_TextCursor.row, 0);
  EXPECT_EQ(g_TextCursor.column, 0);
}

TEST_F(ViewScrollingTest, ACrawlLineMovesBy500UntilTheColumnLiesBetweenTheMargins) {
  g_PageType = 5;
  Put(0, std::string(256, 'c'), 220);
  Put(1, std::string(100, 'd'), 0);  // crawl columns 256-355
  const struct {
    int column;
    int32_t x;  // each one from the x before it
  } cases[] = {
      {30, 220},     // pen 1180: in view
      {60, -780},    // pen 2140: two steps
      {200, -5280},  // pen 5620: nine steps
      {300, -8280},  // row 1, column 44: pen 4320, six steps
      {5, 220},      // pen -8120: seventeen steps back
  };
  g_PageStore.GetLine(0)->x = 220;
  for (const auto& c : cases) {
    ScrollCrawlToColumn(0, c.column);
    EXPECT_EQ(g_PageStore.GetLine(0)->x, c.x) << c.column;
    const int pen = PenX(c.column);
    EXPECT_GE(pen, g_PageMargins.left) << c.column;
    EXPECT_LE(pen, g_PageMargins.right) << c.column;
  }
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);

  g_PageStore.GetLine(0)->x = 220;
  Cursor(0, 37);  // the cursor keys keep the column in view
  for (int i = 0; i < 4; ++i) CursorForward(0);
  EXPECT_EQ(g_TextCursor.column, 41);
  EXPECT_EQ(g_PageStore.GetLine(0)->x, 220 - 500) << "pen of column 41 was 1532";
  CursorEnd();
  EXPECT_EQ(g_TextCursor.column, 356);
  EXPECT_LE(PenX(356), g_PageMargins.right);
  CursorHome();
  EXPECT_EQ(g_PageStore.GetLine(0)->x, g_PageMargins.left);
}

TEST_F(ViewScrollingTest, PageKeysMoveACrawlByTheTextAreaWidthWithinItsEnds) {
  g_PageType = 5;
  Put(0, std::string(100, 'c'), 220);  // ends at pen 3420
  PageUpKey();
  EXPECT_EQ(g_PageStore.GetLine(0)->x, 220) << "not before the start";
  PageDownKey();
  EXPECT_EQ(g_PageStore.GetLine(0)->x, 220 - 1230);
  PageDownKey();
  PageDownKey();  // stops once the end reaches the left margin
  EXPECT_EQ(PenX(100), g_PageMargins.left);
  PageUpKey();
  EXPECT_EQ(g_PageStore.GetLine(0)->x, 220 - 3200 + 1230);
}

}  // namespace
