#include "render/page/selection_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "render/page/attribute_table.h"
#include "support/page_store_fixture.h"

namespace {

class SelectionEditingTest : public testing_support::PageStoreTest {
 protected:
  void TearDown() override {
    g_SelectionMode = 0;
    ExpectSoundBlocks();
    PageStoreTest::TearDown();
  }
  static void Put(int row, const std::string& text, uint8_t face = 1) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, int(i));
      cell->face = text[i] == ' ' ? 1 : face;
      cell->code = static_cast<uint8_t>(text[i]);
      cell->size = 20;
      cell->aspect = 100;
    }
  }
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
  SelectionRange r = GetSelectionRange(0);
  EXPECT_EQ(r.first_row, 0);
  EXPECT_EQ(r.first_column, 5);
  EXPECT_EQ(r.last_row, 1);
  EXPECT_EQ(r.last_column, 6);
  r = GetSelectionRange(kSelectFromWordStart | kSelectToWordEnd);
  EXPECT_EQ(r.first_column, 4);
  EXPECT_EQ(r.last_column, 8);
  r = GetSelectionRange(kSelectFromLineStart | kSelectToLineEnd);
  EXPECT_EQ(r.first_column, 0);
  EXPECT_EQ(r.last_column, 8);
  EXPECT_EQ(WordEnd(0, 3), 6);
  Put(2, "  x");
  EXPECT_EQ(LeadingBlankCount(2), 2);
}

TEST_F(SelectionEditingTest, AttributesGoToTheSelectionOnlyWithASelectionMode) {
  Put(0, "ab");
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
  EXPECT_EQ(Cell(0, 0)->size, 600);
  EXPECT_EQ(Cell(0, 2)->size, 20) << "outside the selection";
  EXPECT_NE(Cell(0, 0)->changeBits & kAttrSize, 0u);
  Cell(0, 0)->changeBits = 0;
  EXPECT_EQ(StepCellAttribute(Cell(0, 0), 0, 5), 0u) << "already at the limit";
  EXPECT_EQ(StepCellAttribute(Cell(0, 1), 1, -500), kAttrAspect);
  EXPECT_EQ(Cell(0, 1)->aspect, 10);
  EXPECT_EQ(StepCellAttribute(Cell(0, 1), 40, -120), 0x400000u);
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
  EXPECT_EQ(Cell(0, 3)->kern, 3);
  EXPECT_EQ(Cell(0, 3)->verticalOffset, -4);
  MoveSelectionCells(range, 5, 6);
  EXPECT_EQ(Cell(0, 1)->kern, 5);
  EXPECT_EQ(Cell(0, 3)->kern, -2);
  EXPECT_EQ(Cell(0, 3)->verticalOffset, -10);
  MoveSelectionCells(SelectionRange{1, 250, 1, 255}, 1, 1);  // nothing after column 255
  EXPECT_EQ(g_PageStore.GetLine(2)->blocks[0], 0);
}

}  // namespace
