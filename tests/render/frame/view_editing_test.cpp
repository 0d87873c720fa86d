// Editor operations on the page type, margins and roll view.
#include "render/frame/view_editing.h"

#include <gtest/gtest.h>

#include "render/frame/exported_structs.h"
#include "render/frame/video_format.h"
#include "render/page/page_margins.h"
#include "render/page/prompt_table.h"
#include "support/render_loop_fixture.h"

namespace {

class ViewEditing : public testing_support::RenderLoopTest {
 protected:
  void SetUp() override {
    RenderLoopTest::SetUp();
    // Saved after the base fixture has set up and restored before it tears down, so the base sees
    // its own values again.
    saved_margins_ = g_PageMargins;
    g_PageMargins = PageMargins{};
    g_PageMargins.top = 40;
    g_PageMargins.bottom = 400;
    g_PageMargins.left = 100;
    g_PageMargins.right = 600;
    saved_cursor_ = g_TextCursor;
  }
  void TearDown() override {
    g_PageMargins = saved_margins_;
    g_TextCursor = saved_cursor_;
    RenderLoopTest::TearDown();
  }
  PageMargins saved_margins_;
  TextCursor saved_cursor_{};
};

TEST_F(ViewEditing, MarginsStayInTheFrameAndOnTheirSide) {
  struct Case {
    void (*move)(int);
    int n;
    // A pointer to the margin field lets one table check all four functions.
    int16_t PageMargins::*margin;
    int expected;
  };
  // Each margin is pushed past both of its limits. It stops at the frame's edge on the outer side
  // and one short of its opposite on the inner side: left 100 + 900 stops at 599 because right is
  // 600, and bottom 400 - 1000 stops at 41 because top is 40.
  const Case cases[] = {
      {MoveLeftMargin, -500, &PageMargins::left, 0},     {MoveLeftMargin, 20, &PageMargins::left, 120},
      {MoveLeftMargin, 900, &PageMargins::left, 599},    {MoveRightMargin, 5000, &PageMargins::right, g_ScreenColumns},
      {MoveRightMargin, -900, &PageMargins::right, 101}, {MoveTopMargin, -100, &PageMargins::top, 0},
      {MoveTopMargin, 1000, &PageMargins::top, 399},     {MoveBottomMargin, 5000, &PageMargins::bottom, g_ScreenLines},
      {MoveBottomMargin, -1000, &PageMargins::bottom, 41},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, since the limits depend on the opposite margin and the previous
    // case moved one.
    g_PageMargins.top = 40;
    g_PageMargins.bottom = 400;
    g_PageMargins.left = 100;
    g_PageMargins.right = 600;
    c.move(c.n);
    EXPECT_EQ(g_PageMargins.*c.margin, c.expected) << c.n;
  }
}

TEST_F(ViewEditing, LeftMarginAndTopMarginMoveTheLines) {
  TextLine* line = BlankLine(0, 4, 200);
  line->x = 100;
  MoveLeftMargin(30);
  EXPECT_EQ(line->x, 130);
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);
  // The lines are laid out before y is noted, so the difference measured is that of the top margin
  // alone. Clearing the marks then makes sure that the mark seen at the end comes from
  // MoveTopMargin.
  g_PageStore.LayoutLines(0, -1);
  g_PageStore.ClearChangeMarks();
  const int y = line->y;
  MoveTopMargin(25);
  EXPECT_EQ(line->y, y + 25);
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);
}

TEST_F(ViewEditing, ScrollingTheViewMovesLinesRowsAndTheRollScroll) {
  TextLine* line = BlankLine(0, 4, 200);
  g_TextCursor.rollScroll = 0;
  // A changed mark on row 100 must travel with the picture: to row 70 after scrolling up by 30,
  // and back to 100 after scrolling down.
  g_RowFlagTable.SetEntry(100, kRowChanged);
  ScrollViewUp(30);
  EXPECT_EQ(g_TextCursor.rollScroll, 30);
  EXPECT_EQ(line->y, 170);
  EXPECT_NE(g_RowFlagTable.GetEntry(70) & kRowChanged, 0u);
  ScrollViewDown(30);
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(line->y, 200);
  EXPECT_NE(g_RowFlagTable.GetEntry(100) & kRowChanged, 0u);
  // A count beyond the frame moves the lines by all of it and the rows by a frame.
  ScrollViewUp(5000);
  // 200 - 5000 = -4800, so the line's position is not held to the frame.
  EXPECT_EQ(line->y, -4800);
  // A line coming into view above the bottom margin is marked changed.
  ScrollViewDown(5000);
  g_PageStore.ClearChangeMarks();
  // Below the bottom margin at 400; scrolling up by 30 brings the line to 390, inside the margins.
  line->y = 420;
  ScrollViewUp(30);
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);
}

TEST_F(ViewEditing, ALogoCellGoesInAtTheCursor) {
  g_TextCursor.row = 2;
  g_TextCursor.column = 0;
  g_PageStore.GetOrAllocateTextObject(2, 0)->code = 'x';
  g_PageStore.GetOrAllocateTextObject(2, 0)->face = 1;
  // Cleared after the cell is set up, so the mark checked at the end can only come from the
  // insertion.
  g_PageStore.ClearChangeMarks();
  InsertLogo(35);
  const TextObject* logo = g_PageStore.GetTextObject(2, 0);
  ASSERT_NE(logo, nullptr);
  // Code 255 marks the cell as a logo, and the face field carries the number passed in.
  EXPECT_EQ(logo->code, 255);
  EXPECT_EQ(logo->face, 35);
  EXPECT_EQ(logo->aspect, 100);
  EXPECT_EQ(logo->changeBits, 0xFFFFFFFFu);
  EXPECT_EQ(g_PageStore.GetTextObject(2, 1)->code, 'x');  // pushed on
  EXPECT_NE(g_PageStore.ChangeMark(2), 0);
}

TEST_F(ViewEditing, PageTypeAndBoxRectangle) {
  SetPageType(5);
  EXPECT_EQ(g_PageType, 5);
  // Prompt value 10 follows the page type.
  EXPECT_EQ(GetPromptValueInternal(10), 5);
  g_ColorBoxes.count = 1;
  g_ColorBoxes.boxes[0] = ColorBox{};
  g_ColorBoxes.boxes[0].top = 1;
  g_ColorBoxes.boxes[0].bottom = 2;
  g_ColorBoxes.boxes[0].left = 3;
  g_ColorBoxes.boxes[0].right = 4;
  // Filled with 9 so that a refused call can be seen to leave the rectangle alone.
  ScreenRect r = {9, 9, 9, 9};
  // Here -1 means that the rectangle was copied, and 0 that the index was refused.
  EXPECT_EQ(CopyBoxRectangle(0, &r), -1);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 4);
  EXPECT_EQ(r.bottom, 2);
  r = {9, 9, 9, 9};
  EXPECT_EQ(CopyBoxRectangle(32, &r), 0);
  EXPECT_EQ(CopyBoxRectangle(-1, &r), 0);
  EXPECT_EQ(r.left, 9);
}

}  // namespace
