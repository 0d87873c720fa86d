// Hit testing on small pages: colour boxes while one is selected, else the
// cell under the point. Cells without a loaded typeface advance 32 pixels.
#include "render/page/hit_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/frame/color_boxes.h"
#include "support/face_pool.h"
#include "support/page_store_fixture.h"

namespace {

class HitTestingTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    std::memcpy(&saved_boxes_, &g_ColorBoxes, sizeof saved_boxes_);
    std::memset(&g_ColorBoxes, 0, sizeof g_ColorBoxes);
    g_ColorBoxes.selection = -1;
  }
  void TearDown() override {
    ExpectSoundBlocks();
    std::memcpy(&g_ColorBoxes, &saved_boxes_, sizeof saved_boxes_);
    PageStoreTest::TearDown();
  }
  // A line of `text` at x 100 with its box from y - 20 to y + 5.
  static void Put(int row, const std::string& text, int y) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, int(i));
      cell->face = 1;
      cell->code = uint8_t(text[i]);
    }
    TextLine* line = g_PageStore.GetLine(row);
    line->x = 100, line->y = y, line->ascent = 20, line->descent = 5;
    line->spaceAbove = line->spaceBelow = 0;
  }
  static void AddBox(int top, int bottom, int left, int right) {
    ColorBox& box = g_ColorBoxes.boxes[g_ColorBoxes.count++];
    box.top = top, box.bottom = bottom, box.left = left, box.right = right;
  }
  testing_support::FacePoolGuard pool_;
  ColorBoxList saved_boxes_;
};

TEST_F(HitTestingTest, ASelectedBoxStepsBackwardsToTheNextBoxUnderThePoint) {
  AddBox(0, 100, 0, 100);    // 0
  AddBox(50, 150, 50, 150);  // 1
  AddBox(0, 20, 0, 20);      // 2
  Put(0, "abc", 60);  // text under the point is not looked at while a box is selected
  const struct {
    int selected, x, y, result;
  } cases[] = {
      {2, 60, 60, 1},   // 1 before 0 going back from 2
      {1, 60, 60, 0},
      {0, 60, 60, 1},   // wraps past the list's start: 2 does not hold the point
      {0, 10, 10, 2},
      {1, 120, 120, 1},  // no other box holds it: the selection stays
      {32, 60, 60, 1},   // the video window: from the list's end
  };
  for (const auto& c : cases) {
    g_ColorBoxes.selection = c.selected;
    EXPECT_EQ(HitTest(c.x, c.y, false, false), c.result != c.selected) << c.selected;
    EXPECT_EQ(g_ColorBoxes.selection, c.result) << c.selected << " at " << c.x;
  }
  EXPECT_EQ(g_TextCursor.row, 0);
  EXPECT_EQ(g_TextCursor.column, 0);
}

TEST_F(HitTestingTest, ThePointMovesTheCursorOrTheSelectionEnd) {
  Put(0, "abcd", 60);
  Put(1, "efgh", 70);  // boxes 40-65 and 50-75 overlap
  Put(7, "ijkl", 200);
  g_TextCursor.row = 3;
  ASSERT_TRUE(HitTest(100 + 2 * 32 + 3, 190, false, false));
  EXPECT_EQ(g_TextCursor.row, 7);
  EXPECT_EQ(g_TextCursor.column, 2);
  EXPECT_EQ(g_TextCursor.selectionRow, 7);
  EXPECT_EQ(g_TextCursor.selectionColumn, 2);

  ASSERT_TRUE(HitTest(100 + 32, 60, false, true));  // rows 0 and 1: row 0 comes first round from 7
  EXPECT_EQ(g_TextCursor.selectionRow, 0);
  EXPECT_EQ(g_TextCursor.selectionColumn, 1);
  EXPECT_EQ(g_TextCursor.row, 7) << "extending leaves the cursor";

  g_TextCursor.row = 1;
  ASSERT_TRUE(HitTest(100, 60, false, false));
  EXPECT_EQ(g_TextCursor.row, 1) << "searched from the cursor line";

  EXPECT_FALSE(HitTest(100, 120, false, false)) << "between the lines";
  EXPECT_FALSE(HitTest(100 + 4 * 32, 200, false, false)) << "past the line's cells";
  EXPECT_EQ(g_TextCursor.row, 1);
  EXPECT_EQ(g_TextCursor.column, 0);
}

TEST_F(HitTestingTest, TheGlyphBoxModeNeedsThePointOnTheDrawnGlyph) {
  Put(2, "abc", 100);
  TextObject* cell = g_PageStore.GetTextObject(2, 1);
  auto* r = reinterpret_cast<RenderedCharacter*>(g_FaceMemory.GetFree(nullptr));
  std::memset(r, 0, sizeof *r);
  r->length_words = sizeof *r / 2;
  r->advance_x = 32;
  r->first_column = 4, r->width = 10;  // columns 136-145
  r->rows_above = 15, r->last_row = 3;  // rows 85-103
  g_CharacterCache.Add(*cell, kVariantFace, r);
  ASSERT_NE(cell->cacheEntry, 0);
  const struct {
    int x, y, span, glyph;
  } cases[] = {
      {140, 95, 1, 1}, {133, 95, 1, -1}, {146, 95, 1, -1}, {140, 84, 1, -1},
      {140, 103, 1, 1}, {110, 95, 0, -1},  // cell 0 has no rendering
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnAtPoint(2, 0, c.x, c.y, kHitSpan), c.span) << c.x << "," << c.y;
    EXPECT_EQ(ColumnAtPoint(2, 0, c.x, c.y, kHitGlyphBox), c.glyph) << c.x << "," << c.y;
  }
  EXPECT_EQ(ColumnAtPoint(2, 2, 140, 95, kHitSpan), -1) << "before the first column looked at";
  EXPECT_EQ(ColumnAtPoint(kPageRows, 0, 140, 95, kHitSpan), -1);
  EXPECT_FALSE(HitTest(110, 95, true, false)) << "select: only a drawn glyph";
  EXPECT_TRUE(HitTest(140, 95, true, false));
  EXPECT_EQ(g_TextCursor.column, 1);
}

}  // namespace
