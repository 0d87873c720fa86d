// Measured editor commands on cells whose typeface is not loaded: every such
// cell advances 32 pixels and draws nothing.
#include "render/page/measured_editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/page/bidi_line_order.h"
#include "render/page/page_margins.h"
#include "render/page/prompt_table.h"
#include "render/page/text_editing.h"
#include "support/page_store_fixture.h"

namespace {

class MeasuredEditingTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    saved_margins_ = g_PageMargins;
    g_PageMargins = PageMargins{};
    std::fill(g_PageStore.TabStops(), g_PageStore.TabStops() + kTabStops, 0);
    for (int row = 0; row < 16; ++row) g_PageStore.GetLine(row)->blockId = 0;
    g_TextCursor.blockId = 0;
    g_PromptTable[16].value = 0;
  }
  void TearDown() override {
    ExpectSoundBlocks();
    g_PageMargins = saved_margins_;
    PageStoreTest::TearDown();
  }
  static TextLine* Put(int row, const std::string& text, int x) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, int(i));
      cell->face = 1;  // no typeface loaded: still 32 pixels
      cell->code = uint8_t(text[i]);
    }
    TextLine* line = g_PageStore.GetLine(row);
    line->x = x;
    return line;
  }
  static std::string Text(int row) {
    std::string out;
    for (int c = 0, n = g_BidiLineLength(row); c < n; ++c) {
      const uint16_t code = g_PageStore.GetTextObject(row, c)->code;
      out += code == '\t' ? '>' : code ? char(code) : '_';
    }
    return out;
  }
  static void Cursor(int row, int column) {
    g_TextCursor.row = g_TextCursor.selectionRow = row;
    g_TextCursor.column = g_TextCursor.selectionColumn = column;
  }
  static void ExpectCursor(int row, int column) {
    EXPECT_EQ(g_TextCursor.row, row);
    EXPECT_EQ(g_TextCursor.column, column);
    EXPECT_EQ(g_TextCursor.selectionRow, row) << "the selection end follows";
    EXPECT_EQ(g_TextCursor.selectionColumn, column);
  }
  PageMargins saved_margins_;
};

TEST_F(MeasuredEditingTest, ColumnAtXFindsTheCellWhoseAdvanceHoldsX) {
  Put(0, "abcd", 100);
  const struct {
    int x, column;
  } cases[] = {{100, 0}, {131, 0}, {132, 1}, {227, 3}, {228, -1}, {99, -1}, {-5000, -1}};
  for (const auto& c : cases) EXPECT_EQ(ColumnAtX(0, c.x), c.column) << c.x;
  EXPECT_EQ(ColumnAtX(5, 100), -1) << "an empty line";
  EXPECT_EQ(ColumnAtX(-1, 100), -1);
  EXPECT_EQ(ColumnAtX(kPageRows, 100), -1);
}

TEST_F(MeasuredEditingTest, CursorUpAndDownKeepThePenX) {
  Put(0, "abcdefgh", 100);
  Put(1, "ab", 100);
  Put(2, "abcd", 164);
  Cursor(0, 5);  // pen x 260
  CursorDownKey();
  ExpectCursor(1, 2);  // past the end of a short line: its end
  Cursor(0, 5);
  g_TextCursor.row = g_TextCursor.selectionRow = 2;
  CursorUpKey();
  ExpectCursor(1, 2);
  Cursor(1, 1);  // pen x 132, before line 2's start
  CursorDownKey();
  ExpectCursor(2, 0);
  Put(3, "abcdefgh", 100);
  Cursor(2, 3);  // pen x 260: inside line 3's column 5
  CursorDownKey();
  ExpectCursor(3, 5);
  Cursor(0, 5);
  CursorUpKey();  // nothing above line 0
  ExpectCursor(0, 5);
  Cursor(kPageRows - 2, 0);
  CursorDownKey();
  ExpectCursor(kPageRows - 2, 0);
}

TEST_F(MeasuredEditingTest, TabKeyMovesToOrWritesTheNextStop) {
  g_PageStore.TabStops()[0] = 200;
  g_PageStore.TabStops()[1] = 400;
  Put(0, "abcdefgh", 100);  // ends at pen x 356
  Cursor(0, 0);
  TabKey();  // overwrite mode: to the first column at or past 200
  ExpectCursor(0, 4);
  EXPECT_EQ(Text(0), "abcdefgh");
  TabKey();  // no column reaches 400: a tab at the line end
  ExpectCursor(0, 9);
  EXPECT_EQ(Text(0), "abcdefgh>");
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);
  TabKey();  // no further stop
  ExpectCursor(1, 0);

  Put(1, "abc", 100);
  g_PromptTable[16].value = 1;  // insert mode
  Cursor(1, 1);
  TabKey();
  EXPECT_EQ(Text(1), "a>bc");
  ExpectCursor(1, 2);
}

TEST_F(MeasuredEditingTest, ResettingSpacesUsesTheMinimaOfALineThatDrawsNothing) {
  TextLine* line = Put(3, "ab", 100);
  line->ascent = 40;
  line->spaceAbove = 9;
  line->descent = 1;
  line->spaceBelow = -4;
  ResetSpaceAbove(3);
  ResetSpaceBelow(3);
  EXPECT_EQ(line->ascent, 17);
  EXPECT_EQ(line->spaceAbove, 0);
  EXPECT_EQ(line->descent, 6);
  EXPECT_EQ(line->spaceBelow, 0);
  EXPECT_NE(g_PageStore.ChangeMark(3), 0);
  ResetSpaceAbove(kPageRows);  // outside the page: nothing
}

TEST_F(MeasuredEditingTest, ChangingSpacesTakesFromTheExtentFirstAndGivesPositiveSpaceToIt) {
  // Cells that draw nothing measure ascent and descent 0.
  const struct {
    int extent, space, amount, new_extent, new_space;
  } cases[] = {
      {30, 0, -10, 20, 0},    // a shrink comes out of the extent
      {30, 0, -35, 0, -5},    // down to the measured extent, the rest from the space
      {30, -5, 8, 33, 0},     // a growth past zero moves into the extent
      {30, -5, 3, 30, -2},    // still negative: stays in the space
      {30, -5, 0, -1, 0},     // 0 resets (checked below by side)
      {32767, 0, 5, 32767, 0},  // held within 16 bits
  };
  Put(2, "ab", 100);
  TextLine* line = g_PageStore.GetLine(2);
  for (const auto& c : cases) {
    line->ascent = int16_t(c.extent);
    line->spaceAbove = int16_t(c.space);
    line->descent = int16_t(c.extent);
    line->spaceBelow = int16_t(c.space);
    ChangeSpaceAbove(2, c.amount);
    ChangeSpaceBelow(2, c.amount);
    EXPECT_EQ(line->ascent, c.amount == 0 ? 17 : c.new_extent) << c.amount;
    EXPECT_EQ(line->descent, c.amount == 0 ? 6 : c.new_extent) << c.amount;
    EXPECT_EQ(line->spaceAbove, c.new_space) << c.amount;
    EXPECT_EQ(line->spaceBelow, c.new_space) << c.amount;
  }
}

TEST_F(MeasuredEditingTest, TypingPastPenX2000GoesToTheNextLine) {
  Put(0, "", 1950);
  Cursor(0, 0);
  TypeCharacter('a');  // pen x 1982
  ExpectCursor(0, 1);
  TypeCharacter('b');  // pen x 2014
  ExpectCursor(1, 0);
  EXPECT_EQ(Text(0), "ab");
}

}  // namespace

namespace {

// Margins 220-1450 and lines at x 100: 42 cells of 32 pixels end at 1444.
TEST_F(MeasuredEditingTest, WrapMovesTheOverflowingWordsToTheNextLineOfTheBlock) {
  const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii";  // 44 cells
  Put(0, words, 100);
  Put(1, "next", 100);
  ASSERT_TRUE(WrapLine(0));
  EXPECT_EQ(Text(0), words.substr(0, 39));
  EXPECT_EQ(Text(1), "iiii next") << "a space parts the moved word from the next";
  EXPECT_FALSE(WrapLine(0)) << "now it fits";

  // Line 2 belongs to another block: a new line of block 0 takes the word.
  Put(2, words, 100);
  g_PageStore.GetLine(3)->blockId = 7;
  Put(3, "other", 100);
  ASSERT_TRUE(WrapLine(2));
  EXPECT_EQ(Text(3), "iiii");
  EXPECT_EQ(g_PageStore.GetLine(3)->blockId, 0);
  EXPECT_EQ(Text(4), "other");

  // One word wider than the line breaks at the margin.
  Put(6, std::string(50, 'w'), 100);
  g_PageStore.GetLine(7)->blockId = 0;
  WrapFrom(6);
  EXPECT_EQ(Text(6), std::string(42, 'w'));
  EXPECT_EQ(Text(7), std::string(8, 'w'));
}

TEST_F(MeasuredEditingTest, PullUpTakesWordsWhileTheyFitAndDeletesAnEmptiedLine) {
  Put(0, "aaaa", 100);
  Put(1, "bbbb cccc", 100);
  Put(2, "dddd", 100);
  ASSERT_TRUE(PullUpWords(0));
  EXPECT_EQ(Text(0), "aaaa bbbb cccc");
  EXPECT_EQ(Text(1), "dddd") << "the emptied line is deleted";

  Put(4, std::string(40, 'x'), 100);  // two cells of room: "yy" needs three with the space
  Put(5, "yy zz", 100);
  EXPECT_FALSE(PullUpWords(4));
  EXPECT_EQ(Text(4), std::string(40, 'x'));
  EXPECT_EQ(Text(5), "yy zz");

  Put(8, "a", 100);  // an empty line of the block is left alone
  EXPECT_FALSE(PullUpWords(8));
  EXPECT_EQ(g_PageStore.GetLine(9)->blockId, 0);
}

TEST_F(MeasuredEditingTest, WrapThenPullUpRestoresTheParagraph) {
  const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk";
  Put(0, words, 100);
  WrapFrom(0);
  Cursor(0, 20);
  DeleteRange(0, 0, 0, 19);  // takes "aaaa bbbb cccc dddd "
  PullUpFrom(0);
  EXPECT_EQ(Text(0), "eeee ffff gggg hhhh iiii jjjj kkkk");
  EXPECT_EQ(g_BidiLineLength(1), 0);
}

}  // namespace

namespace {

TEST_F(MeasuredEditingTest, WrapIntoAFullPoolMovesNothing) {
  const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii";
  Put(300, words, 100);
  g_PageStore.GetLine(301)->blockId = 0;
  g_PageStore.GetLine(300)->blockId = 0;
  Put(301, std::string(30, 'n'), 100);  // the wrapped word needs its second block
  FillBlockPool();
  EXPECT_FALSE(WrapLine(300));
  EXPECT_EQ(Text(300), words);
  EXPECT_EQ(Text(301), std::string(30, 'n'));
}

}  // namespace

namespace {

TEST_F(MeasuredEditingTest, AdjustingLinesSpacingMovesTheSpaceBelowOfEachLine) {
  for (int row = 2; row <= 5; ++row) {
    TextLine* line = Put(row, "ab", 100);
    line->ascent = 20, line->descent = 10, line->spaceAbove = 3, line->spaceBelow = -4;
  }
  AdjustLinesSpacing(-6, 2, 3);  // rows 2-4: the descent gives 6 (nothing drawn: measured 0)
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(g_PageStore.GetLine(row)->descent, 4) << row;
    EXPECT_EQ(g_PageStore.GetLine(row)->spaceBelow, -4) << row;
    EXPECT_EQ(g_PageStore.GetLine(row)->spaceAbove, 3) << row << ": the space above is left";
    EXPECT_NE(g_PageStore.ChangeMark(row), 0) << row;
  }
  EXPECT_EQ(g_PageStore.GetLine(5)->descent, 10) << "past the count";
  AdjustLinesSpacing(0, 4, 2);  // 0 resets both spaces
  for (int row = 4; row <= 5; ++row) {
    const TextLine* line = g_PageStore.GetLine(row);
    EXPECT_EQ(line->ascent, 17);
    EXPECT_EQ(line->descent, 6);
    EXPECT_EQ(line->spaceAbove, 0);
    EXPECT_EQ(line->spaceBelow, 0);
  }
  AdjustLinesSpacing(5, kPageRows - 1, 10);  // the page's end bounds the count
  AdjustLinesSpacing(5, -3, 2);
  EXPECT_EQ(g_PageStore.GetLine(kPageRows - 1)->spaceBelow, 0);
}

TEST_F(MeasuredEditingTest, ACrawlLineIsMeasuredOnThroughTheRowsAfterIt) {
  g_PageType = 5;
  Put(0, std::string(256, 'a'), 100);
  Put(1, "bcd", 0);  // crawl columns 256-258
  EXPECT_EQ(ColumnAtX(0, 100), 0);
  EXPECT_EQ(ColumnAtX(0, 100 + 255 * 32), 255);
  EXPECT_EQ(ColumnAtX(0, 100 + 257 * 32 + 5), 257) << "row 1, column 1";
  EXPECT_EQ(ColumnAtX(0, 100 + 259 * 32), -1) << "past the crawl's end";
  EXPECT_EQ(ColumnAtX(1, 100), -1) << "a later row is part of line 0";
}

TEST_F(MeasuredEditingTest, BlanksRunningOverHangUnlessTheyEndTheBlock) {
  // 42 cells fit; the text ends at 41 and blanks run over from 42.
  const std::string text = std::string(40, 'a') + " b";
  Put(0, text + "    ", 100);
  Put(1, "next", 100);
  EXPECT_FALSE(WrapLine(0)) << "inside the block the word stays";
  EXPECT_EQ(g_PageStore.GetLineLength(0, 1), 46);

  Put(4, text + "    ", 100);
  g_PageStore.GetLine(5)->blockId = 3;
  Put(5, "other", 100);
  ASSERT_TRUE(WrapLine(4)) << "the block's last line";
  EXPECT_EQ(Text(4), text);
  EXPECT_EQ(g_PageStore.GetLine(5)->blockId, 0);
  EXPECT_EQ(g_PageStore.GetLineLength(5, 1), 4) << "the blanks start a new line";
  EXPECT_EQ(Text(6), "other");
  EXPECT_FALSE(WrapLine(kPageRows - 1)) << "no line below the page's last";
}

TEST_F(MeasuredEditingTest, WordMovesAndPullsAreEntryPointsOfTheirOwn) {
  Put(0, "aaaa bbbb", 100);
  Put(1, "cc", 100);
  ASSERT_TRUE(MoveWordToLineStart(0, 5, 4, 1));
  EXPECT_EQ(g_PageStore.GetLineLength(0, 1), 5);
  EXPECT_EQ(Text(1), "bbbbcc");
  EXPECT_FALSE(MoveWordToLineStart(0, 250, 10, 1)) << "past the line's columns";
  Put(3, std::string(250, 'x'), 100);
  EXPECT_FALSE(MoveWordToLineStart(0, 0, 7, 3)) << "does not fit";
  EXPECT_EQ(Text(0), "aaaa");

  Put(5, "dd", 100);
  Put(6, "ee ff", 100);
  ASSERT_TRUE(PullWord(5));
  EXPECT_EQ(Text(5), "dd ee");
  EXPECT_EQ(Text(6), "ff");
  EXPECT_NE(g_PageStore.ChangeMark(6), 0);
  ASSERT_TRUE(PullWord(5));
  EXPECT_EQ(Text(5), "dd ee ff");
  EXPECT_FALSE(PullWord(5)) << "nothing left below";
  EXPECT_EQ(g_PageStore.GetLine(6)->blockId, 0) << "a single pull leaves the empty line";
}

}  // namespace
