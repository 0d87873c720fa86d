/*
 * Drives the line-editing calls through two globals, g_PageStore for cells and lines and
 * g_TextCursor for the place of the edit. A test fills rows with Put, sets the cursor where the
 * call needs one, makes the edit and reads the rows back with Text. Return values, change marks
 * and block counts are checked beside the text, since an edit can leave the right characters and
 * still lose a block or a mark. After a test the fixture checks the block pool before the base
 * class takes the page down.
 */
#include "render/page/text_editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/page/bidi_line_order.h"
#include "render/page/error_list.h"
#include "render/page/page_margins.h"
#include "support/page_store_fixture.h"

namespace {

class TextEditingTest : public testing_support::PageStoreTest {
 protected:
  // The message count starts at zero so that a message found later at count - 1 was added by the
  // test itself.
  void SetUp() override {
    PageStoreTest::SetUp();
    g_ErrorMessageCount = 0;
  }
  void TearDown() override {
    ExpectSoundBlocks();
    PageStoreTest::TearDown();
  }

  // Writes from column 0 and allocates blocks as it goes. Cells past the end of the text are left
  // alone, so putting a short text over a longer one would leave the old tail in place.
  static void Put(int row, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, int(i));
      cell->face = 1;
      cell->code = static_cast<uint8_t>(text[i]);
    }
  }
  // Reads as far as the line length reaches, so trailing blanks that the length leaves out don't
  // show. A cleared cell inside the line has code 0 and shows as '_', which keeps the later
  // columns in step.
  static std::string Text(int row) {
    std::string out;
    const int n = g_BidiLineLength(row);
    for (int c = 0; c < n; ++c) {
      const TextObject* cell = g_PageStore.GetTextObject(row, c);
      out += cell->code ? static_cast<char>(cell->code) : '_';
    }
    return out;
  }
  // Both ends of the selection go to the same cell, so that no range is selected when the edit
  // runs.
  static void Cursor(int row, int column) {
    g_TextCursor.row = g_TextCursor.selectionRow = row;
    g_TextCursor.column = g_TextCursor.selectionColumn = column;
  }
  // TypeCharacter and Backspace follow this table entry, while InsertCharacter inserts whatever it
  // holds. A test that depends on the mode sets it before typing.
  static void SetInsertMode(bool on) { g_PromptTable[16].value = on ? 1 : 0; }
};

TEST_F(TextEditingTest, InsertPushesTheLineOnAndTakesTheCurrentAttributes) {
  Put(0, "abc");
  // The kern starts nonzero on 'b', which the insert pushes to column 2; the 0 expected there can
  // then only come from a reset.
  g_PageStore.GetTextObject(0, 1)->kern = 7;
  Cursor(0, 1);
  ASSERT_TRUE(InsertCharacter('X'));
  EXPECT_EQ(Text(0), "aXbc");
  // InsertCharacter leaves the cursor on the new cell; stepping past it is done by TypeCharacter.
  EXPECT_EQ(g_TextCursor.column, 1);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 1)->changeBits, 0xFFFFFFFFu);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 2)->kern, 0) << "the cell after loses its kern";
  EXPECT_NE(g_PageStore.ChangeMark(0), 0);

  Cursor(1, 40);  // an empty line: blocks up to the column are allocated
  ASSERT_TRUE(InsertCharacter('Y'));
  // A block holds 32 cells, so column 40 lies in the second one and both must exist.
  EXPECT_EQ(BlocksOf(1), 2);
  EXPECT_EQ(g_PageStore.GetTextObject(1, 40)->code, 'Y');
}

TEST_F(TextEditingTest, InsertIntoAFullLineDropsTheLastCell) {
  Put(2, std::string(256, 'm'));
  g_PageStore.GetTextObject(2, 255)->code = 'z';
  // The cache entry marks the cell that falls off the end: it has to be dropped exactly once, or
  // the cache would keep an entry that no cell refers to.
  g_PageStore.GetTextObject(2, 255)->cacheEntry = 77;
  Cursor(2, 0);
  ASSERT_TRUE(InsertCharacter('A'));
  EXPECT_EQ(Text(2), "A" + std::string(255, 'm'));
  ASSERT_EQ(calls().dropped_entries.size(), 1u);
  EXPECT_EQ(calls().dropped_entries[0], 77);
}

TEST_F(TextEditingTest, TypingFollowsTheInsertMode) {
  Put(0, "abc");
  Cursor(0, 1);
  SetInsertMode(false);
  // X replaces 'b' at column 1 and the cursor steps to 2, which is where Y is then inserted, ahead
  // of 'c'.
  TypeCharacter('X');
  EXPECT_EQ(Text(0), "aXc");
  EXPECT_EQ(g_TextCursor.column, 2);
  SetInsertMode(true);
  TypeCharacter('Y');
  EXPECT_EQ(Text(0), "aXYc");
  Cursor(0, 4);
  TypeCharacter(' ');
  TypeCharacter('d');
  EXPECT_EQ(Text(0), "aXYc d");

  // Only the 'd' at column 5 is removed. The space before it is now trailing, so the text reads
  // back without it.
  Backspace();  // insert mode: the cell goes
  EXPECT_EQ(Text(0), "aXYc");
  SetInsertMode(false);
  g_PageStore.GetTextObject(0, 3)->kern = 4;
  Cursor(0, 4);
  Backspace();  // overwrite mode: cleared, its kern kept
  EXPECT_EQ(g_PageStore.GetTextObject(0, 3)->code, 0);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 3)->kern, 4);
}

TEST_F(TextEditingTest, SplitAndJoinLines) {
  Put(0, "hello world");
  Put(1, "next");
  // Column 6 is the 'w', which becomes column 0 of a new row 1, and "next" moves down to row 2.
  // The space at column 5 trails on row 0 and doesn't count.
  ASSERT_TRUE(SplitLine(0, 6));
  EXPECT_EQ(Text(0), "hello");
  EXPECT_EQ(Text(1), "world");
  EXPECT_EQ(Text(2), "next");
  EXPECT_NE(g_PageStore.ChangeMark(1), 0);
  // Joining adds no space between the two parts, and the rows below move up by one.
  ASSERT_TRUE(JoinLines(0));
  EXPECT_EQ(Text(0), "helloworld");
  EXPECT_EQ(Text(1), "next");
}

TEST_F(TextEditingTest, DeleteRangesWithinAndAcrossLines) {
  Put(0, "abcdef");
  g_PageStore.GetTextObject(0, 2)->kern = 2;
  g_PageStore.GetTextObject(0, 3)->verticalOffset = 5;
  // Both ends are included, so 'c' and 'd' go. The 'e' that closes up into column 2 takes over the
  // kern of 2 from 'c' and the offset of 5 from 'd', which keeps the rest of the line where it was
  // drawn.
  DeleteRange(0, 3, 0, 2);  // either order
  EXPECT_EQ(Text(0), "abef");
  EXPECT_EQ(g_PageStore.GetTextObject(0, 2)->kern, 2);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 2)->verticalOffset, 5);

  Put(1, "ghi");
  Put(2, "jkl");
  Put(3, "mno");
  // Leaves the 'g' before the start and the 'o' after the end, joined on the first row; "hi",
  // "jkl" and "mn" go.
  DeleteRange(1, 1, 3, 1);
  EXPECT_EQ(Text(1), "go");
  EXPECT_EQ(Text(2), "");
}

TEST_F(TextEditingTest, LinesInsertAndDelete) {
  Put(0, "zero");
  Put(1, "one");
  Put(1023, "last");
  // -1 is the result of a line inserted and 0 of a refusal. Rows from 1 on move down, so row 1023
  // has nowhere to go.
  ASSERT_EQ(InsertLine(1, 0), -1);
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(Text(2), "one");
  EXPECT_EQ(BlocksOf(1023), 0) << "the last line's blocks were freed";
  DeleteLine(0);
  EXPECT_EQ(Text(1), "one");
  g_PageType = 5;
  EXPECT_EQ(InsertLine(0, 0), 0) << "not on crawl pages";
}

TEST_F(TextEditingTest, CursorMovesAcrossLineEnds) {
  Put(0, "abc");
  Cursor(0, 255);
  CursorForward(0);
  EXPECT_EQ(g_TextCursor.row, 1);
  EXPECT_EQ(g_TextCursor.column, 0);
  // Going back from column 0 lands on the end of the text above, column 3, and not on column 255
  // where the cursor came from.
  CursorBackward();
  EXPECT_EQ(g_TextCursor.row, 0);
  EXPECT_EQ(g_TextCursor.column, 3);
  CursorHome();
  EXPECT_EQ(g_TextCursor.column, 0);
  CursorEnd();
  EXPECT_EQ(g_TextCursor.column, 3);
  CursorPreviousLine();
  EXPECT_EQ(g_TextCursor.row, 0);
  Cursor(1022, 0);
  CursorNextLine(0);
  EXPECT_EQ(g_TextCursor.row, 1022) << "no further than row 1022";
}

TEST_F(TextEditingTest, FullPoolReportsTheTextBufferFull) {
  // With no free block left, a cell on the empty row 300 can't be allocated, so the insert has to
  // fail and report it.
  FillBlockPool();
  Cursor(300, 0);
  EXPECT_FALSE(InsertCharacter('q'));
  ASSERT_GE(g_ErrorMessageCount, 1);
  EXPECT_STREQ(g_ErrorMessages[g_ErrorMessageCount - 1], "TEXT BUFFER FULL");
  EXPECT_EQ(OverwriteCharacter('q'), nullptr);
}

TEST_F(TextEditingTest, LineAndBlockHelpers) {
  Put(0, "top");
  InsertTopLine(4, 120, 300);
  EXPECT_EQ(g_PageStore.GetLine(0)->blockId, 4);
  EXPECT_EQ(g_PageStore.GetLine(0)->y, 120);
  EXPECT_EQ(g_TextCursor.blockId, 4);
  EXPECT_EQ(Text(1), "top");

  g_PageStore.GetLine(1)->blockId = 4;
  g_PageStore.GetLine(2)->blockId = 4;  // an empty last line of the block
  // The block holds rows 0 to 2 and is emptied from its last line up: row 2 goes, then row 1 with
  // "top" stops it. The result fits the lines left, 2 here and 0 once lines with cells may go too.
  EXPECT_EQ(DeleteBlockLines(4, false), 2) << "stops at the line holding cells";
  EXPECT_EQ(Text(1), "top");
  EXPECT_EQ(DeleteBlockLines(4, true), 0);
  EXPECT_EQ(Text(0), "");

  Put(5, std::string(100, 'f'));
  // Column 33 is in the second block, which stays whole; the two blocks after it are freed.
  FreeBlocksFrom(5, 33);
  EXPECT_EQ(BlocksOf(5), 2);
  FreeLineBlocks(5);
  EXPECT_EQ(BlocksOf(5), 0);
  EXPECT_TRUE(IsEndOfEmptyBlock(g_PageStore.SharedEmptyBlock().cells + 32));
  EXPECT_FALSE(IsEndOfEmptyBlock(g_PageStore.SharedEmptyBlock().cells + 31));
}

TEST_F(TextEditingTest, KeysFollowTheLineDirectionAndNudgesStopAtTheMargin) {
  Put(0, "abc");
  // With this flag the line runs right to left, so the right key lowers the column.
  g_PageStore.GetLine(0)->flags = 1;
  Cursor(0, 1);
  CursorRightKey();
  EXPECT_EQ(g_TextCursor.column, 0);
  CursorLeftKey();
  EXPECT_EQ(g_TextCursor.column, 1);
  g_PageStore.GetLine(0)->x = g_PageMargins.left - 100;
  // A nudge to the right stops at the margin, here after 100, while one to the left takes its full
  // step of 500.
  NudgeLineRight(0);
  EXPECT_EQ(g_PageStore.GetLine(0)->x, g_PageMargins.left);
  NudgeLineLeft(0);
  EXPECT_EQ(g_PageStore.GetLine(0)->x, g_PageMargins.left - 500);
}

TEST_F(TextEditingTest, DeleteToPageEnd) {
  Put(0, "keep this");
  Put(1, "gone");
  Put(2, "gone too");
  Cursor(0, 4);
  DeleteToPageEnd();
  EXPECT_EQ(Text(0), "keep");
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(Text(2), "");
}

}  // namespace

namespace {

TEST_F(TextEditingTest, EndGoesOnToBlockZeroAndASplitLineGetsFreshSpaces) {
  // Rows 2 and 5 belong to their blocks but stay empty, so the last line End looks for is row 1 in
  // block 0 and row 4 in block 5.
  for (int row = 0; row < 6; ++row) g_PageStore.GetLine(row)->blockId = row < 3 ? 0 : 5;
  Put(1, "zero");
  Put(3, "five");
  Put(4, "more");
  g_TextCursor.blockId = 5;
  Cursor(3, 0);
  CursorEnd();
  EXPECT_EQ(g_TextCursor.column, 4);
  CursorEnd();
  EXPECT_EQ(g_TextCursor.row, 4) << "the block's last line";
  CursorEnd();
  EXPECT_EQ(g_TextCursor.row, 1) << "already there: block 0's last line";
  EXPECT_EQ(g_TextCursor.column, 4);
  EXPECT_EQ(g_TextCursor.blockId, 0);

  TextLine* line = g_PageStore.GetLine(4);
  // None of these values matches what a fresh line gets, so a copy of the old line's measures
  // would show up below.
  line->ascent = 50, line->descent = 20, line->spaceAbove = 7, line->spaceBelow = 3;
  ASSERT_TRUE(SplitLine(4, 2));
  const TextLine* split = g_PageStore.GetLine(5);
  EXPECT_EQ(split->blockId, 5);
  EXPECT_EQ(split->ascent, 17) << "measured again: its cells draw nothing";
  EXPECT_EQ(split->descent, 6);
  EXPECT_EQ(split->spaceAbove, 0);
  EXPECT_EQ(split->spaceBelow, 0);
  EXPECT_NE(g_PageStore.ChangeMark(5), 0);
}

TEST_F(TextEditingTest, DeletingABlocksFirstLineMovesTheRestIntoItsPlace) {
  for (int row = 10; row < 13; ++row) {
    Put(row, "x");
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 3, line->ascent = 20, line->descent = 5, line->spaceAbove = 2, line->spaceBelow = 1;
    line->y = 200 + 30 * (row - 10);
  }
  // The gaps of 30 set above close to 29: descent 5, space 1 and 2, ascent 20, and one row more.
  g_PageStore.LayoutLines(10, 3);  // baselines 200, 229, 258
  const int second = g_PageStore.GetLine(11)->y;
  const int top = g_PageStore.LineTop(10);
  DeleteLine(10);
  EXPECT_EQ(g_PageStore.LineTop(10), top) << "the block's top stays";
  // The old second line moves from 229 up to 200, and the third from 258 to 229.
  EXPECT_EQ(g_PageStore.GetLine(10)->y, second - 29);
  EXPECT_EQ(g_PageStore.GetLine(11)->y, second);

  DeleteLine(11);  // not the first: the block's first line stays
  EXPECT_EQ(g_PageStore.GetLine(10)->y, second - 29);

  Put(20, std::string(70, 'f'));
  // The copy keeps the block numbers, so the check doesn't depend on what freeing leaves in the
  // line. An entry of 0 means no block.
  TextLine copy = *g_PageStore.GetLine(20);
  FreeBlocksOfLine(g_PageStore.GetLine(20));
  EXPECT_EQ(BlocksOf(20), 0);
  for (uint16_t n : copy.blocks)
    if (n) {
      EXPECT_FALSE(g_PageStore.IsBlockInUse(n));
    }
  // A null line has to be accepted; returning at all is the check.
  FreeBlocksOfLine(nullptr);
}

}  // namespace
