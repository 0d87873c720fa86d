/*
 * Tests how a selection is read from the cursor and how edits reach its cells, lines and blocks in
 * the global page store. A selection becomes an ordered range with inclusive ends, and the edits
 * then set, step, move or scale what lies in it, within fixed limits. Small moves shift cells by
 * their offsets and compensate in the cell after the range, while whole lines move by their own
 * position. Prompt table values supply the attributes to apply and receive the results.
 */
#include "render/page/selection_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "render/page/attribute_table.h"
#include "render/page/block_alignment.h"
#include "render/page/prompt_table.h"
#include "support/page_store_fixture.h"

namespace {

class SelectionEditingTest : public testing_support::PageStoreTest {
 protected:
  void TearDown() override {
    // The mode is a global that later tests would inherit.
    g_SelectionMode = 0;
    ExpectSoundBlocks();
    PageStoreTest::TearDown();
  }
  static void Put(int row, const std::string& text, uint8_t face = 1) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, int(i));
      // Blanks get face 1 whatever face is passed.
      cell->face = text[i] == ' ' ? 1 : face;
      cell->code = static_cast<uint8_t>(text[i]);
      cell->size = 20;
      cell->aspect = 100;
    }
  }
  // The cursor is one end of the selection and may lie after the other, as in the first test.
  static void Select(int row, int column, int end_row, int end_column) {
    g_TextCursor.row = row, g_TextCursor.column = column;
    g_TextCursor.selectionRow = end_row, g_TextCursor.selectionColumn = end_column;
  }
  static TextObject* Cell(int row, int column) { return g_PageStore.GetTextObject(row, column); }
};

TEST_F(SelectionEditingTest, RangesAreOrderedAndWidened) {
  Put(0, "one two three");
  Put(1, "four five");
  Select(1, 6, 0, 5);
  // The ends were given in reverse, so the cursor's place at row 1, column 6 becomes the end of
  // the range.
  SelectionRange r = GetSelectionRange(0);
  EXPECT_EQ(r.first_row, 0);
  EXPECT_EQ(r.first_column, 5);
  EXPECT_EQ(r.last_row, 1);
  EXPECT_EQ(r.last_column, 6);
  r = GetSelectionRange(kSelectFromWordStart | kSelectToWordEnd);
  // Column 5 is inside "two", which starts at 4; column 6 of the second row is inside "five",
  // which ends at 8.
  EXPECT_EQ(r.first_column, 4);
  EXPECT_EQ(r.last_column, 8);
  r = GetSelectionRange(kSelectFromLineStart | kSelectToLineEnd);
  EXPECT_EQ(r.first_column, 0);
  EXPECT_EQ(r.last_column, 8);
  // Column 3 is a blank, so the search runs on to the end of the next word.
  EXPECT_EQ(WordEnd(0, 3), 6);
  Put(2, "  x");
  EXPECT_EQ(LeadingBlankCount(2), 2);
}

TEST_F(SelectionEditingTest, AttributesGoToTheSelectionOnlyWithASelectionMode) {
  Put(0, "ab");
  // Replaces the "a" written just before; face 34 is what makes it a logo.
  Put(0, "L", 34);  // a logo cell at column 0
  Select(0, 0, 0, 1);
  g_PromptTable[0].value = 48;  // current size
  g_PromptTable[7].value = 3;   // current face
  ApplyAttributesToSelection(kAttrSize | kAttrFace, 0);
  EXPECT_EQ(Cell(0, 1)->size, 20) << "mode 0 applies nothing";
  g_SelectionMode = kSelectToSelectionEnd;
  ApplyAttributesToSelection(kAttrSize | kAttrFace, 0);
  EXPECT_EQ(Cell(0, 1)->size, 48);
  EXPECT_EQ(Cell(0, 1)->face, 3);
  EXPECT_NE(Cell(0, 1)->changeBits & kAttrSize, 0u);
  EXPECT_EQ(Cell(0, 0)->face, 34) << "a logo keeps its face";
  EXPECT_EQ(Cell(0, 0)->size, 48);
}

TEST_F(SelectionEditingTest, StepsStayWithinThePromptLimits) {
  Put(0, "abc");
  Select(0, 0, 0, 1);
  StepSelectionAttribute(0, 590);
  // 20 + 590 = 610, which is cut to 600.
  EXPECT_EQ(Cell(0, 0)->size, 600);
  EXPECT_EQ(Cell(0, 2)->size, 20) << "outside the selection";
  EXPECT_NE(Cell(0, 0)->changeBits & kAttrSize, 0u);
  Cell(0, 0)->changeBits = 0;
  // The return value holds the bit of the attribute that changed, and is 0 when the limit leaves
  // nothing to change.
  EXPECT_EQ(StepCellAttribute(Cell(0, 0), 0, 5), 0u) << "already at the limit";
  EXPECT_EQ(StepCellAttribute(Cell(0, 1), 1, -500), kAttrAspect);
  EXPECT_EQ(Cell(0, 1)->aspect, 10);
  EXPECT_EQ(StepCellAttribute(Cell(0, 1), 40, -120), 0x400000u);
  // The step of -120 stops at -100; the cast reads the stored byte as a signed number.
  EXPECT_EQ(static_cast<int8_t>(Cell(0, 1)->extent[1]), -100);
  EXPECT_EQ(StepCellAttribute(Cell(0, 1), 99, 1), 0u) << "no such step";
}

TEST_F(SelectionEditingTest, OffsetsMoveToTheCellAfterTheRange) {
  Put(0, "abcd");
  Cell(0, 1)->kern = 3;
  Cell(0, 2)->verticalOffset = -4;
  const SelectionRange range{0, 1, 0, 2};
  ClearSelectionOffsets(range);
  EXPECT_EQ(Cell(0, 1)->kern, 0);
  // Offsets carry on to the cells that follow, so the 3 and -4 taken from the range go to column 3
  // and the rest of the line stays in place.
  EXPECT_EQ(Cell(0, 3)->kern, 3);
  EXPECT_EQ(Cell(0, 3)->verticalOffset, -4);
  MoveSelectionCells(range, 5, 6);
  EXPECT_EQ(Cell(0, 1)->kern, 5);
  // The cell after the range takes the opposite move: 3 - 5 = -2, and below -4 - 6 = -10.
  EXPECT_EQ(Cell(0, 3)->kern, -2);
  EXPECT_EQ(Cell(0, 3)->verticalOffset, -10);
  MoveSelectionCells(SelectionRange{1, 250, 1, 255}, 1, 1);  // nothing after column 255
  // The compensation must not spill into the next row when the range ends at the last column.
  EXPECT_EQ(g_PageStore.GetLine(2)->blocks[0], 0);
}

TEST_F(SelectionEditingTest, WholeLinesMoveThroughTheirXAndSpacesLeavingTheLinesAfter) {
  for (int row = 0; row < 5; ++row) {
    Put(row, "ab");
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 0, line->ascent = 20, line->descent = 5, line->x = 220;
  }
  g_PageStore.LayoutLines(0, 0);  // baselines 69, 95, 121, 147, 173
  Select(1, 0, 2, 1);
  MoveSelection(10, 7);
  const int y[] = {69, 102, 128, 147, 173};
  const int x[] = {220, 230, 230, 220, 220};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(g_PageStore.GetLine(row)->y, y[row]) << row;
    EXPECT_EQ(g_PageStore.GetLine(row)->x, x[row]) << row;
  }
  EXPECT_NE(g_PageStore.ChangeMark(1), 0);
  EXPECT_EQ(Cell(1, 0)->kern, 0) << "not the cell form";

  Select(4, 1, 4, 1);  // part of a line: the cell form
  MoveSelection(2, 3);
  EXPECT_EQ(Cell(4, 1)->kern, 2);
  EXPECT_EQ(Cell(4, 1)->verticalOffset, 3);
  EXPECT_EQ(g_PageStore.GetLine(4)->y, 173);

  // A block's first line keeps its baseline in the layout: it is moved itself.
  g_PageStore.GetLine(6)->blockId = 4;
  g_PageStore.GetLine(7)->blockId = 4;
  Put(6, "cd");
  Put(7, "ef");
  g_PageStore.GetLine(6)->y = 300;
  g_PageStore.GetLine(7)->y = 330;
  Select(6, 0, 6, 1);
  MoveSelection(0, -4);
  EXPECT_EQ(g_PageStore.GetLine(6)->y, 296);
}

TEST_F(SelectionEditingTest, ScalingTakesTheRememberedSizesTimesTheBoxRatio) {
  Put(0, "abc");
  Select(0, 0, 0, 1);
  g_SelectionRectangle = {100, 50, 300, 150};  // 200 by 100
  // Remembers the sizes and the starting corner; the ScaleSelection calls below all work from
  // these. At x = 400 the box is 300 wide where it was 200, so aspect 100 becomes 150.
  BeginSelectionScale(300, 150);
  // The order matters: a case that scales one direction leaves the other attribute as the case
  // before set it, hence size 600 in the last two.
  const struct {
    int flags, x, y, size, aspect;
  } cases[] = {
      {kScaleHeight | kScaleWidth, 400, 200, 30, 150},
      {kScaleHeight | kScaleWidth, 300, 150, 20, 100},  // from the remembered values, not the last
      {kScaleHeight, 500, 10150, 600, 100},               // size at most 600
      {kScaleWidth, -5000, 150, 600, 10},                 // aspect 10 to 500
      {kScaleWidth, 1300, 150, 600, 500},
  };
  for (const auto& c : cases) {
    ScaleSelection(c.flags, c.x, c.y);
    for (int column = 0; column < 2; ++column) {
      EXPECT_EQ(Cell(0, column)->size, c.size) << c.x << "," << c.y;
      EXPECT_EQ(Cell(0, column)->aspect, c.aspect) << c.x << "," << c.y;
    }
    EXPECT_EQ(g_PromptTable[1].value, c.aspect) << "the cursor cell is reported";
  }
  EXPECT_EQ(Cell(0, 0)->changeBits & (kAttrSize | kAttrAspect), kAttrSize | kAttrAspect);
  EXPECT_EQ(Cell(0, 2)->size, 20) << "outside the selection";

  // With no width or height there is no ratio to form, so the sizes stay as they are.
  g_SelectionRectangle = {5, 5, 5, 5};  // an empty box scales nothing
  BeginSelectionScale(5, 5);
  ScaleSelection(kScaleHeight | kScaleWidth, 50, 50);
  EXPECT_EQ(Cell(0, 0)->size, 600);
  g_SelectionRectangle = {0, 0, 0, 0};
}

TEST_F(SelectionEditingTest, BlocksAlignByTheirDrawnRows) {
  for (int row : {3, 4}) {
    Put(row, "ab");
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 2, line->extentAbove = 10, line->extentBelow = 4;
  }
  g_PageStore.GetLine(3)->y = 200;  // drawn rows 190-234
  g_PageStore.GetLine(4)->y = 230;
  Put(5, "zz");
  g_PageStore.GetLine(5)->blockId = 3;
  g_PageStore.GetLine(5)->y = 400;
  // The block's drawn rows reach from 10 above the first baseline to 4 below the second, which is
  // 30 lower. At the top that gives 48 + 10 = 58, at the bottom 435 - 4 - 30 = 401. Each case
  // starts from the place the last one left, so the fourth finds the block at 230 and must leave
  // it there.
  const struct {
    void (*place)(int);
    int page_type, first_y;
  } cases[] = {
      {AlignBlockTop, 6, 58},               // drawn top at the top margin, 48
      {AlignBlockBottom, 6, 401},           // drawn bottom at the bottom margin, 435
      {CentreBlockVertically, 6, 230},      // rows 220-264 about the margins' middle
      {CentreBlockVertically, 4, 230},      // not on roll pages
      {AlignBlockTop, 4, 58},
  };
  for (const auto& c : cases) {
    g_PageType = int16_t(c.page_type);
    g_PageStore.ClearChangeMarks();
    const int before = g_PageStore.GetLine(3)->y;
    c.place(2);
    EXPECT_EQ(g_PageStore.GetLine(3)->y, c.first_y);
    EXPECT_EQ(g_PageStore.GetLine(4)->y, c.first_y + 30) << "the block moves whole";
    EXPECT_EQ(g_PageStore.GetLine(5)->y, 400) << "other blocks stay";
    // The line is marked as changed only if the block really moved.
    EXPECT_EQ(g_PageStore.ChangeMark(3) != 0, before != c.first_y);
  }
  AlignBlockTop(9);  // a block without cells stays where it is
  EXPECT_EQ(g_PageStore.GetLine(3)->y, 58);
}

}  // namespace
