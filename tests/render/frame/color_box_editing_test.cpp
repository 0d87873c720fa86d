/*
 * Edits the shared list of colour boxes and the video window, and checks what each edit does to
 * the selection, the edges and the corner colours. The editing calls act on g_ColorBoxes.selection
 * instead of taking a box, so tests set that index first and then watch it follow its box. The
 * fixture fixes the frame at 576 lines by 720 columns and puts the earlier size back afterwards.
 */
#include "render/frame/color_box_editing.h"

#include <gtest/gtest.h>

#include "render/frame/video_format.h"
#include "support/glyphane_state.h"

namespace {

class ColorBoxEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_ = g_ScreenLines;
    columns_ = g_ScreenColumns;
    g_ScreenLines = 576;
    g_ScreenColumns = 720;
    ClearColorBoxes();
    for (int i = 0; i < 3; ++i) {
      ColorBox box{};
      // Tops of 0, 10 and 20 tell the boxes apart after they have been moved within the array.
      box.top = 10 * i;
      box.bottom = 10 * i + 5;
      box.right = 100;
      ASSERT_TRUE(InsertColorBox(i, box));
    }
  }
  void TearDown() override {
    ClearColorBoxes();
    g_ScreenLines = lines_;
    g_ScreenColumns = columns_;
  }
  testing_support::GlyphaneStateGuard guard;
  int lines_ = 0, columns_ = 0;
};

TEST_F(ColorBoxEditing, DeleteAndInsertKeepTheSelection) {
  g_ColorBoxes.selection = 2;
  EXPECT_FALSE(DeleteColorBox(3));
  EXPECT_FALSE(DeleteColorBox(-1));
  // Removing a box below the selection lowers the index from 2 to 1, and the insertion at 0 raises
  // it again, so the same box stays selected.
  EXPECT_TRUE(DeleteColorBox(0));
  EXPECT_EQ(g_ColorBoxes.count, 2);
  EXPECT_EQ(g_ColorBoxes.selection, 1);
  EXPECT_EQ(g_ColorBoxes.boxes[0].top, 10);
  ColorBox extra{};
  extra.top = 99;
  EXPECT_TRUE(InsertColorBox(0, extra));
  EXPECT_EQ(g_ColorBoxes.selection, 2);
  // Only three boxes exist here, so index 9 would leave a gap and is refused.
  EXPECT_FALSE(InsertColorBox(9, extra));
  while (g_ColorBoxes.count < kMaxColorBoxes) InsertColorBox(0, extra);
  EXPECT_FALSE(InsertColorBox(0, extra));
}

TEST_F(ColorBoxEditing, OrderOperations) {
  g_ColorBoxes.selection = 0;
  // The last array place is the front. The tops run 0, 10, 20, then 10, 20, 0 after this call, 0,
  // 10, 20 after the next, 10, 0, 20 after the step forward and 0, 10, 20 again.
  BringSelectedBoxToFront();
  EXPECT_EQ(g_ColorBoxes.selection, 2);
  EXPECT_EQ(g_ColorBoxes.boxes[2].top, 0);
  SendSelectedBoxToBack();
  EXPECT_EQ(g_ColorBoxes.boxes[0].top, 0);
  MoveSelectedBoxForward();
  EXPECT_EQ(g_ColorBoxes.selection, 1);
  EXPECT_EQ(g_ColorBoxes.boxes[1].top, 0);
  MoveSelectedBoxBackward();
  EXPECT_EQ(g_ColorBoxes.selection, 0);
  EXPECT_EQ(SelectNextColorBox(), 1);
  SelectLastColorBox();
  EXPECT_EQ(g_ColorBoxes.selection, 2);
}

TEST_F(ColorBoxEditing, EdgesAndMoves) {
  g_ColorBoxes.selection = 1;
  // The box spans 10 to 15. A top of 2000 is cut to 575, which lies below the bottom edge, so the
  // two edges swap to 15 and 575.
  EXPECT_EQ(SetSelectedBoxTop(2000), 0);  // limited to the frame, then normalised
  EXPECT_EQ(g_ColorBoxes.boxes[1].top, 15);
  EXPECT_EQ(g_ColorBoxes.boxes[1].bottom, 575);
  // The move stops at the top of the frame and keeps the distance of 560 between the edges.
  MoveSelectedBoxVertically(-100);
  EXPECT_EQ(g_ColorBoxes.boxes[1].top, 0);
  EXPECT_EQ(g_ColorBoxes.boxes[1].bottom, 560);
  g_Prompts[10].value = 4;  // roll page: refused, answered with the page type
  EXPECT_EQ(MoveSelectedBoxHorizontally(5), 4);
  MakeSelectedBoxFullFrame();
  EXPECT_EQ(g_ColorBoxes.boxes[1].top, -10);
}

TEST_F(ColorBoxEditing, CornerColours) {
  g_ColorBoxes.selection = 0;
  EXPECT_EQ(CheckCornerColors(3), nullptr);
  // The argument is a bit mask of corners: 3 is the top pair and 15 all four. A difference in
  // opacity alone is enough to make corners unequal.
  g_ColorBoxes.boxes[0].top_left.opacity = 9;
  EXPECT_STREQ(CheckCornerColors(3), "The Top 2 Corners are different colors.");
  EXPECT_STREQ(CheckCornerColors(6), "The Selected Corners are different colors.");
  // An empty mask names no corner, so it is refused, as it is for the average below.
  EXPECT_FALSE(SetCornerColors(0, {0xFF00FF00u, 255, 0}));
  EXPECT_TRUE(SetCornerColors(15, {0xFF00FF00u, 255, 0}));
  EXPECT_EQ(CheckCornerColors(15), nullptr);
  EXPECT_EQ(g_ColorBoxes.boxes[0].bottom_left.premultiplied[1], 255);
  TextColor avg{};
  EXPECT_FALSE(AverageCornerColor(0, &avg));
  EXPECT_TRUE(AverageCornerColor(5, &avg));
  EXPECT_EQ(avg.color, 0xFF00FF00u);
  g_ColorBoxes.selection = -1;
  EXPECT_STREQ(CheckCornerColors(3), "Color Spread not selected");
}

TEST_F(ColorBoxEditing, VideoWindowAspect) {
  g_VideoWindow.left = 100;
  g_VideoWindow.right = 460;
  g_VideoWindow.top = 0;
  g_VideoWindow.bottom = 288;
  // The window is 360 by 288, exactly half the 720 by 576 frame each way; at a height of 320 the
  // ratio no longer matches.
  EXPECT_EQ(VideoWindowHasFrameAspect(), 1);
  g_VideoWindow.bottom = 320;
  EXPECT_EQ(VideoWindowHasFrameAspect(), 0);
  SetVideoWindowFullFrame();
  EXPECT_EQ(g_VideoWindow.mode, 2);
  EXPECT_EQ(g_Prompts[69].value, 2);
  SetVideoWindowOff();
  EXPECT_EQ(g_VideoWindow.mode, 0);
  EXPECT_EQ(g_ColorBoxes.selection, kVideoWindowSelection);
  EXPECT_EQ(IsBetween(5, 1, 3), -1);
  const int32_t rect[4] = {0, 10, 0, 10};
  // Inside is answered with -1, not 1, and the edges belong to the rectangle.
  EXPECT_EQ(PointInRect(rect, 10, 10), -1);
  EXPECT_EQ(PointInRect(rect, 11, 10), 0);
}

}  // namespace
