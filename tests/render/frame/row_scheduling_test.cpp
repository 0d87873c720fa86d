// Glyph preparation and row scheduling over the page store, the row flag
// table and the line buffers; text lines are recorded instead of drawn.
#include "render/frame/row_scheduling.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/frame/color_boxes.h"
#include "render/frame/exported_structs.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/glyph_preparation.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/row_flag_table.h"
#include "support/face_pool.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;

std::vector<int>& DrawnLines() {
  static std::vector<int> lines;
  return lines;
}

class RowScheduling : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    saved_drawing_ = g_RowDrawing;
    g_RowDrawing.draw_text_line = [](int, int line, int, BidiOrder*) { DrawnLines().push_back(line); };
    DrawnLines().clear();
    g_ColorBoxes.count = 0;
    g_VideoWindow.mode = 0;
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_TRUE(g_OutputFrameBuffer.Allocate());
    g_PageStore.PrepareLineGlyphs(-1);
    // Lines far below the frame so that only the ones a test places are met.
    for (int row = 0; row < kPageRows; ++row) g_PageStore.GetLine(row)->y = 5000;
  }
  void TearDown() override {
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowDrawing = saved_drawing_;
    g_ColorBoxes.count = 0;
    g_VideoWindow.mode = 0;
    PageStoreTest::TearDown();
  }
  // A line of `n` cells without a typeface, drawn over rows y - above .. y + below.
  static TextLine* Line(int row, int y, int above = 10, int below = 3, int n = 2) {
    for (int c = 0; c < n; ++c) g_PageStore.GetOrAllocateTextObject(row, c)->code = uint16_t('a' + c);
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 0;
    line->y = y;
    line->extentAbove = int16_t(above);
    line->extentBelow = int16_t(below);
    return line;
  }
  static void Box(int top, int bottom) {
    ColorBox& box = g_ColorBoxes.boxes[g_ColorBoxes.count++];
    box = ColorBox{};
    box.top = top;
    box.bottom = bottom;
    box.left = 0;
    box.right = 3;
  }
  static std::vector<int> List() { return {g_DrawList.entries, g_DrawList.entries + g_DrawList.count}; }
  static bool HasSlot(int row) { return (g_RowFlagTable.GetEntry(row) & kRowSlotMask) != 0; }

  RowDrawing saved_drawing_;
};

TEST_F(RowScheduling, AnEmptyRangeDrawsNothing) {
  Line(0, 4);
  EXPECT_EQ(g_PageStore.RenderRows(5, 3), 1);
  EXPECT_TRUE(DrawnLines().empty());
}

TEST_F(RowScheduling, DrawListHoldsBoxesThenVideoWindowThenUnchangedLines) {
  Box(100, 120);
  Box(0, 5);       // outside the range
  Box(110, 300);
  g_VideoWindow.mode = 1;
  g_VideoWindow.top = 90;
  g_VideoWindow.bottom = 200;
  Line(3, 130);
  Line(1, 112);
  Line(2, 115);
  g_PageStore.MarkLineChanged(2, 1);  // drawn by its own layout pass
  Line(4, 400);
  Line(6, 137);  // meets only the rows line 3 adds to the range
  EXPECT_EQ(g_PageStore.RenderRows(110, 125), 1);
  EXPECT_EQ(List(), (std::vector<int>{-1, -3, kDrawListVideoWindow, 1, 3, 6}));
  EXPECT_EQ(DrawnLines(), (std::vector<int>{1, 3, 6}));
  EXPECT_TRUE(HasSlot(110));
  EXPECT_FALSE(HasSlot(300));
}

TEST_F(RowScheduling, VideoWindowOfModeThreeAndFullScreen) {
  g_VideoWindow.mode = 3;
  g_VideoWindow.top = 0;
  g_VideoWindow.bottom = 400;
  g_PageStore.RenderRows(10, 20);
  EXPECT_EQ(List(), std::vector<int>{});
  g_VideoWindow.mode = 2;
  g_VideoWindow.bottom = 0;
  g_PageStore.RenderRows(10, 20);
  EXPECT_EQ(List(), std::vector<int>{kDrawListVideoWindow});
}

TEST_F(RowScheduling, AWholePageRangeIsClippedToTheRowTable) {
  Line(0, 4);
  Line(9, 1020);
  g_PageStore.RenderRows(-10, 2000);
  EXPECT_EQ(List(), (std::vector<int>{0, 9}));
  EXPECT_TRUE(HasSlot(0));
}

TEST_F(RowScheduling, ChangedLinesApartAreLeftForTheNextCall) {
  Line(0, 50);
  Line(5, 300);
  g_PageStore.MarkLineChanged(0, 1);
  g_PageStore.MarkLineChanged(5, 1);
  ScreenRect rect{};
  EXPECT_EQ(g_PageStore.RenderChangedLines(&rect), 1);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.bottom, 53);
  EXPECT_EQ(rect.right, g_ScreenColumns - 1);
  EXPECT_EQ(g_PageStore.ChangeMark(0), 0);
  EXPECT_NE(g_PageStore.ChangeMark(5), 0);
  EXPECT_EQ(DrawnLines(), std::vector<int>{0});
  EXPECT_EQ(g_PageStore.RenderChangedLines(nullptr), 1);
  EXPECT_EQ(g_PageStore.ChangeMark(5), 0);
  EXPECT_EQ(g_PageStore.RenderChangedLines(nullptr), 0);
}

TEST_F(RowScheduling, PreparationStartsAndSkipsAsTheLineSays) {
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(-1), 0);
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);

  TextLine* line = Line(0, 50);
  line->x = 100;
  line->flags = 1;
  line->tracking = 64;
  g_PageStore.MarkLineChanged(0, 1);
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);  // one block per step
  EXPECT_EQ(g_SavedChangeMark, 1);
  EXPECT_EQ(g_PageStore.ChangeMark(0), 0);
  EXPECT_EQ(g_PageStore.glyph_prep.tracking, 64);
  // Right to left: the pen starts at x + right - left and the cells move it left.
  EXPECT_EQ(g_PageStore.glyph_prep.x, 100 + 1450 - 220 - 32 * 32 + (31 * 64) / 256);
  for (int step = 0; step < 7; ++step) EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);  // missing blocks
  EXPECT_EQ(g_PageStore.glyph_prep.column, 256);
  g_PageStore.MarkLineChanged(0, 4);
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 4);  // marked again meanwhile
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);

  g_PageType = 5;
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(1), 0);
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);
}

TEST_F(RowScheduling, MissingBlocksAdvanceThePenByThirtyTwoCells) {
  g_PageStore.GetOrAllocateTextObject(0, 40)->code = 'x';
  TextLine* line = g_PageStore.GetLine(0);
  line->x = 0;
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);
  EXPECT_EQ(g_PageStore.glyph_prep.column, 32);
  EXPECT_EQ(g_PageStore.glyph_prep.x, 1024);
}

TEST_F(RowScheduling, RelayoutOfAShrunkLineKeepsItsBox) {
  TextLine* line = Line(0, 100, 20, 6);
  line->ascent = 20;
  line->spaceAbove = -5;  // the measure starts at 15 and finds nothing taller
  TextLine* next = Line(1, 140);
  const int box_top = line->y - line->ascent - line->spaceAbove;
  EXPECT_EQ(g_PageStore.RelayoutLine(0), 0);
  EXPECT_EQ(line->ascent, 15);
  EXPECT_EQ(line->spaceAbove, 0);
  EXPECT_EQ(line->y - line->ascent - line->spaceAbove, box_top);
  EXPECT_EQ(next->y, 140);
}

TEST_F(RowScheduling, ResizeTakesGrowthFromTheSpacesOrMovesTheRowsBelow) {
  TextLine* line = Line(0, 100);
  line->spaceAbove = 8;
  int y = 0;
  EXPECT_EQ(g_PageStore.ResizeLine(0, line->ascent + 3, line->descent, &y, 1), 0);
  EXPECT_EQ(line->spaceAbove, 5);
  EXPECT_EQ(y, 100);
  const int ascent = line->ascent;
  EXPECT_EQ(g_PageStore.ResizeLine(0, ascent + 4, line->descent, &y, 0), -1);
  EXPECT_EQ(line->ascent, ascent + 4);
  EXPECT_EQ(y, line->y);
  line->y = 5000;
  EXPECT_EQ(g_PageStore.ResizeLine(0, ascent + 9, line->descent, &y, 0), 1);  // off the screen
}

TEST_F(RowScheduling, IdleStepPreparesTheCursorLineThenLaysItOut) {
  Line(0, 100);
  g_TextCursor.row = 0;
  g_PageStore.MarkLineChanged(0, 1);
  int steps = 0;
  while (g_PageStore.RenderNextChangedLine() == 0 && steps < 20) ++steps;
  EXPECT_LT(steps, 20);
  EXPECT_EQ(g_PageStore.ChangeMark(0), 0);
  EXPECT_EQ(g_PageStore.RenderNextChangedLine(), -1);  // nothing left: the round robin moves on
}

TEST_F(RowScheduling, RowServiceWaitsForLinesAndReleasesUncoveredRows) {
  Line(0, 100);
  g_PageStore.MarkLineChanged(0, 1);
  EXPECT_EQ(g_PageStore.ServiceFlaggedRows(), -1);
  g_PageStore.ClearChangeMarks();
  ASSERT_EQ(g_RowFlagTable.AssignSlots(300, 300), 0);
  g_RowFlagTable.SetBits(300, 300, kRowRedraw);
  for (int i = 0; i < 40 && g_RowFlagTable.GetEntry(300) != kRowChanged; ++i) g_PageStore.ServiceFlaggedRows();
  EXPECT_EQ(g_RowFlagTable.GetEntry(300), kRowChanged);
}

TEST_F(RowScheduling, FindLineAtRowMarksAndClearsItsRows) {
  Line(3, 100);
  g_RowFlagTable.SetBits(95, 95, kRowExposed | kRowMoved);
  EXPECT_EQ(FindLineAtRow(89, 0), nullptr);
  EXPECT_EQ(FindLineAtRow(95, 2), g_PageStore.GetLine(3));
  EXPECT_EQ(g_PageStore.ChangeMark(3), 2);
  EXPECT_EQ(g_RowFlagTable.GetEntry(95) & (kRowExposed | kRowMoved), 0u);
}

// A pool too full for the next rendering: the step gives up and the line is
// taken again from its first column, never resumed with the old pen state.
TEST_F(RowScheduling, AFailedBuildLeavesThePreparationIdle) {
  testing_support::FacePoolGuard pool;
  testing_support::TypefaceSpec spec;
  spec.name = "Boxes";
  spec.design_height = 800;
  spec.glyphs.push_back(testing_support::SquareGlyph('S', 0, 0, 80, 80, 96));
  spec.glyphs.push_back(testing_support::SquareGlyph('O', 0, 0, 160, 160, 176));
  const std::string host = testing_support::WriteFixture("Boxes.FAC", testing_support::BuildTypeface(spec));
  g_FaceMemory.SetFacePath(0, testing_support::LibraryPath(host).c_str());
  ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  for (int c = 0; c < 3; ++c) {
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(0, c);
    *cell = testing_support::MakeTextObject(1, c == 0 ? 'S' : 'O', 100);
    pool.page.objects.push_back(cell);
  }
  g_PageStore.GetLine(0)->x = 0;
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);  // 'S' built
  FaceSlot& filler = g_FaceSlots[20];
  filler.data = g_FaceMemory.GetFree(nullptr);
  filler.length = (g_FaceMemory.FreeBytes() - 5000) / 2;
  g_FaceMemory.CommitBytes(filler.length * 2);
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 0);
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);
  EXPECT_EQ(g_PageStore.glyph_prep.column, 0);
  filler = FaceSlot{};
}

}  // namespace
