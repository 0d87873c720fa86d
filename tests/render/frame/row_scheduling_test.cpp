// Glyph preparation and row scheduling over the page store, the row flag
// table and the line buffers; text lines are recorded instead of drawn.
#include "render/frame/row_scheduling.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Loads a typeface of two squares as face 1: 'S' small, 'O' larger.
  static void LoadBoxes() {
    testing_support::TypefaceSpec spec;
    spec.name = "Boxes";
    spec.design_height = 800;
    spec.glyphs.push_back(testing_support::SquareGlyph('S', 0, 0, 80, 80, 96));
    spec.glyphs.push_back(testing_support::SquareGlyph('O', 0, 0, 160, 160, 176));
    spec.glyphs.push_back(testing_support::SquareGlyph('p', 0, -400, 80, 80, 96));  // far below the baseline
    const std::string host = testing_support::WriteFixture("Boxes.FAC", testing_support::BuildTypeface(spec));
    g_FaceMemory.SetFacePath(0, testing_support::LibraryPath(host).c_str());
    ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  }
  // Cells of face 1 from column 0, shown to the cache's page walker.
  static void Glyphs(testing_support::FacePoolGuard& pool, int row, const char* text) {
    for (int c = 0; text[c]; ++c) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, c);
      *cell = testing_support::MakeTextObject(1, uint16_t(text[c]), 100);
      pool.page.objects.push_back(cell);
    }
    g_PageStore.GetLine(row)->blockId = 0;
  }
  static bool Built(int row, int column) { return g_PageStore.GetTextObject(row, column)->cacheEntry != 0; }
  // Leaves about `left` bytes free in the face pool.
  static void FillPool(int left) {
    FaceSlot& filler = g_FaceSlots[20];
    filler.data = g_FaceMemory.GetFree(nullptr);
    filler.length = (g_FaceMemory.FreeBytes() - left) / 2;
    g_FaceMemory.CommitBytes(filler.length * 2);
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
  Line(1, 58);  // meets line 0's rows: handled with it, and widens the range
  Line(5, 300);
  g_PageStore.MarkLineChanged(0, 1);
  g_PageStore.MarkLineChanged(1, 1);
  g_PageStore.MarkLineChanged(5, 1);
  ScreenRect rect{};
  EXPECT_EQ(g_PageStore.RenderChangedLines(&rect), 2);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.bottom, 61);
  EXPECT_EQ(rect.right, g_ScreenColumns - 1);
  EXPECT_EQ(g_PageStore.ChangeMark(0), 0);
  EXPECT_NE(g_PageStore.ChangeMark(5), 0);
  EXPECT_EQ(DrawnLines(), (std::vector<int>{0, 1}));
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

  // Mode -1 takes the growth from the spaces only while the next line is of
  // the same block; else the line moves and its block is laid out again.
  g_PageStore.ResetAllLines();
  for (int row : {0, 1, 2}) Line(row, 0);
  g_PageStore.LayoutLines(0, 0);
  TextLine* l = g_PageStore.GetLine(0);
  const int y0 = l[0].y, y2 = l[2].y, a = l[0].ascent;
  EXPECT_EQ(g_PageStore.ResizeLine(0, a + 3, l[0].descent, &y, -1), 0);
  EXPECT_EQ(l[0].spaceAbove, -3);
  EXPECT_EQ(l[0].y, y0);
  l[1].blockId = 5;
  EXPECT_EQ(g_PageStore.ResizeLine(0, a + 5, l[0].descent, &y, -1), -1);
  EXPECT_EQ(y, y0 + 2);
  // Line 2, still of block 0, now follows line 0 directly.
  EXPECT_EQ(l[2].y, y + l[0].descent + l[0].spaceBelow + l[2].spaceAbove + l[2].ascent + 1);
  EXPECT_NE(l[2].y, y2);
}

TEST_F(RowScheduling, ACrawlLineIsPreparedPastItsFirstRow) {
  g_PageType = 5;
  g_PageStore.GetOrAllocateTextObject(3, 5)->code = 'x';  // logical column 773
  int steps = 0;
  while (g_PageStore.PrepareLineGlyphs(0) != 0 && steps < 100) ++steps;
  EXPECT_EQ(steps, 1);  // the missing blocks before it take no step of their own
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);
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
  LoadBoxes();
  Glyphs(pool, 0, "SOO");
  g_PageStore.GetLine(0)->x = 0;
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);  // 'S' built
  FillPool(5000);
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 0);
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);
  EXPECT_EQ(g_PageStore.glyph_prep.column, 0);
  g_FaceSlots[20] = FaceSlot{};
}

// One step builds at most one rendering; cells whose pen lies a screen width
// or more off the frame are walked but not built.
TEST_F(RowScheduling, PreparationBuildsOneRenderingPerStepNearTheFrame) {
  testing_support::FacePoolGuard pool;
  LoadBoxes();
  Glyphs(pool, 0, "SO");
  g_PageStore.GetLine(0)->x = 0;
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);
  EXPECT_TRUE(Built(0, 0));
  EXPECT_FALSE(Built(0, 1));
  EXPECT_EQ(g_PageStore.PrepareLineGlyphs(0), 1);
  EXPECT_TRUE(Built(0, 1));
  int steps = 0;
  while (g_PageStore.PrepareLineGlyphs(0) != 0 && steps < 20) ++steps;
  EXPECT_EQ(g_PageStore.glyph_prep.row, -1);

  Glyphs(pool, 1, "SO");
  g_PageStore.GetLine(1)->x = -g_ScreenColumns - 400;
  for (steps = 0; g_PageStore.PrepareLineGlyphs(1) != 0 && steps < 20;) ++steps;
  EXPECT_FALSE(Built(1, 0));
  EXPECT_FALSE(Built(1, 1));
}

// Lines meeting the pending rows are built, lines wholly above them lose
// their renderings, and every line is aligned and measured; a failed build
// whose compaction gains nothing returns the row reached.
TEST_F(RowScheduling, PreparingARangeBuildsMeetingLinesAndReleasesThoseAbove) {
  testing_support::FacePoolGuard pool;
  LoadBoxes();
  const int from = g_RenderFromRow, to = g_RenderToRow;
  for (int row : {0, 1, 2, 3}) Glyphs(pool, row, "SO");
  g_PageStore.GetLine(0)->y = 50;   // above the range
  g_PageStore.GetLine(1)->y = 200;  // in it
  g_PageStore.GetLine(2)->y = 900;  // below it
  g_PageStore.GetLine(3)->y = 300;
  g_PageStore.GetLine(3)->blockId = 2000;  // outside the prepared blocks
  g_PageStore.GetLine(3)->extentAbove = -1000;
  g_PageStore.SetPendingLayout(3, 3);
  g_PageStore.MarkLineChanged(1, 1);
  g_RenderFromRow = 0;
  EXPECT_EQ(g_PageStore.PrepareLinesForRange(1), kPageRows);
  EXPECT_TRUE(Built(0, 0));
  EXPECT_TRUE(Built(2, 1));
  EXPECT_FALSE(Built(3, 0));

  g_RenderFromRow = 100;
  g_RenderToRow = 600;
  g_PageStore.ReleaseLineGlyphs(2);
  EXPECT_EQ(g_PageStore.PrepareLinesForRange(0), kPageRows);
  EXPECT_FALSE(Built(0, 0));  // released
  EXPECT_FALSE(Built(0, 1));
  EXPECT_TRUE(Built(1, 0));
  EXPECT_FALSE(Built(2, 0));  // below the range
  EXPECT_FALSE(Built(3, 0));
  EXPECT_EQ(g_PageStore.GetLine(3)->pendingAlign, 0);  // aligned and measured all the same
  EXPECT_GE(g_PageStore.GetLine(3)->extentAbove, 0);
  EXPECT_FALSE(g_PageStore.AnyLineChanged());

  for (int row = 0; row < 4; ++row) g_PageStore.ReleaseLineGlyphs(row);
  g_CharacterCache.Clear();
  FillPool(16);
  EXPECT_EQ(g_PageStore.PrepareLinesForRange(0), 1);
  g_FaceSlots[20] = FaceSlot{};
  g_RenderFromRow = from;
  g_RenderToRow = to;
}

// A line whose glyphs reach below its descent into the range is still drawn:
// it keeps its renderings until nothing of it is left in the range.
TEST_F(RowScheduling, PreparingARangeKeepsALineWhoseGlyphsStillReachIt) {
  testing_support::FacePoolGuard pool;
  LoadBoxes();
  const int from = g_RenderFromRow;
  Glyphs(pool, 0, "pO");
  TextLine& line = *g_PageStore.GetLine(0);
  line.y = 100;
  g_RenderFromRow = 0;
  EXPECT_EQ(g_PageStore.PrepareLinesForRange(1), kPageRows);
  ASSERT_TRUE(Built(0, 0));
  ASSERT_GT(line.extentBelow, line.descent + 20);
  g_RenderFromRow = line.y + line.descent + 10;
  EXPECT_EQ(g_PageStore.PrepareLinesForRange(1), kPageRows);
  EXPECT_TRUE(Built(0, 0));
  EXPECT_TRUE(Built(0, 1));
  g_RenderFromRow = line.y + line.extentBelow + 1;
  EXPECT_EQ(g_PageStore.PrepareLinesForRange(1), kPageRows);
  EXPECT_FALSE(Built(0, 0));
  g_RenderFromRow = from;
}

// A box row is served once: its exposed and redraw bits are cleared with it.
// A row under a text line is redrawn through its line.
TEST_F(RowScheduling, RowServiceDrawsBoxRowsOnceAndRedrawsLineRows) {
  int result = 1, calls = 0;
  for (; result != 0 && calls < 200; ++calls) result = g_PageStore.ServiceFlaggedRows();
  EXPECT_EQ(result, 0);  // quiet passes end the service

  Box(300, 310);
  g_RowFlagTable.SetBits(305, 305, kRowRedraw);
  for (calls = 0; (g_RowFlagTable.GetEntry(305) & kRowRedraw) && calls < 40; ++calls) g_PageStore.ServiceFlaggedRows();
  EXPECT_LT(calls, 40);
  EXPECT_TRUE(HasSlot(305));
  EXPECT_EQ(g_RowFlagTable.GetEntry(305) & (kRowExposed | kRowRedraw), 0u);

  Line(3, 100);
  g_RowFlagTable.SetBits(95, 95, kRowRedraw);
  for (calls = 0; DrawnLines().empty() && calls < 40; ++calls) g_PageStore.ServiceFlaggedRows();
  EXPECT_EQ(DrawnLines(), std::vector<int>{3});
  EXPECT_EQ(g_RowFlagTable.GetEntry(95) & (kRowRedraw | kRowChanged), kRowChanged);
}

// The cursor line goes before the line in work, which gets its mark back.
TEST_F(RowScheduling, IdleStepPutsTheCursorLineFirstAndRestoresTheOther) {
  Line(5, 100, 10, 3, 1);
  g_PageStore.GetOrAllocateTextObject(5, 100)->code = 'z';  // four blocks: several steps
  Line(7, 200);
  g_TextCursor.row = 7;
  g_PageStore.MarkLineChanged(5, 6);
  int calls = 0;
  while (g_PageStore.glyph_prep.row != 5 && calls < 2 * kPageRows) {
    g_PageStore.RenderNextChangedLine();
    ++calls;
  }
  ASSERT_EQ(g_PageStore.glyph_prep.row, 5);
  EXPECT_EQ(g_PageStore.ChangeMark(5), 0);
  g_PageStore.MarkLineChanged(7, 1);
  EXPECT_EQ(g_PageStore.RenderNextChangedLine(), 7);
  EXPECT_EQ(g_PageStore.ChangeMark(5), 6);
  EXPECT_EQ(g_PageStore.glyph_prep.row, 7);
  for (calls = 0; g_PageStore.RenderNextChangedLine() != -1 && calls < 20;) ++calls;
  EXPECT_EQ(g_PageStore.ChangeMark(7), 0);
  // The round robin then finishes line 5, and drops the mark of a line off the screen.
  Line(9, -500);
  g_PageStore.MarkLineChanged(9, 1);
  for (calls = 0; g_PageStore.AnyLineChanged() && calls < 3 * kPageRows; ++calls) g_PageStore.RenderNextChangedLine();
  EXPECT_FALSE(g_PageStore.AnyLineChanged());
  EXPECT_EQ(std::count(DrawnLines().begin(), DrawnLines().end(), 9), 0);
  g_TextCursor.row = 0;
}

}  // namespace
