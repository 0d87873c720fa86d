/*
 * Draws the border of the video window into a virtual frame buffer of 40 rows by 60 columns and
 * judges the result by the alpha of single pixels. The fixture sets up global state in order:
 * screen size, buffer, row slots, then a window with a visible border. DrawColorBox with the video
 * window selection builds the outline on demand and draws it; invalidating the window clears the
 * built mark.
 */
#include "render/frame/video_window_outline.h"

#include <gtest/gtest.h>

#include "render/frame/color_box_editing.h"
#include "render/frame/color_boxes.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"
#include "support/glyphane_state.h"

namespace {

class VideoWindowOutline : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_ = g_ScreenLines;
    columns_ = g_ScreenColumns;
    // The size must be in place before Allocate, and slots 0 to 39 then back all 40 rows that
    // Alpha may read.
    g_ScreenLines = 40;
    g_ScreenColumns = 60;
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_EQ(g_RowFlagTable.AssignSlots(0, 39), 0);
    VideoWindow& v = g_VideoWindow;
    v = VideoWindow{};
    v.mode = 1;
    v.top = 10;
    v.bottom = 20;
    v.left = 20;
    v.right = 40;
    v.border_kind = 4;
    v.border_size = 2;
    v.border_spread = 1;
    v.first_color = v.second_color = {0xFFFFFFFFu, 255, 0};
  }
  void TearDown() override {
    // Rows are queued and released before their entries are cleared, and the saved screen size
    // comes back last.
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_VideoWindow = VideoWindow{};
    g_ScreenLines = lines_;
    g_ScreenColumns = columns_;
  }
  uint8_t Alpha(int row, int column) {
    int count = 1, bpp = 0;
    return g_VirtualFrameBuffer.GetRowPixels(row, column, &count, &bpp)[3];
  }
  testing_support::GlyphaneStateGuard guard;
  int lines_ = 0, columns_ = 0;
};

TEST_F(VideoWindowOutline, BuiltOnceAndDrawnAroundTheWindow) {
  DrawColorBox(kVideoWindowSelection);
  EXPECT_EQ(g_VideoWindow.outline_built, 1);
  // Opposite corners of the window must be covered, while points well away from it stay empty.
  EXPECT_GT(Alpha(10, 20), 0);
  EXPECT_GT(Alpha(20, 40), 0);
  EXPECT_EQ(Alpha(2, 5), 0);
  EXPECT_EQ(Alpha(35, 55), 0);
  uint8_t header[24] = {};
  const uint8_t* kept = BuildVideoWindowOutline(header, 1, 1, 4, 2, 0, 1);
  // The same arguments give the same pointer, so the outline is kept and not built again.
  EXPECT_EQ(kept, BuildVideoWindowOutline(header, 1, 1, 4, 2, 0, 1));
  InvalidateVideoWindow();
  EXPECT_EQ(g_VideoWindow.outline_built, 0);
}

TEST_F(VideoWindowOutline, OnlyModeOneWithABorderDraws) {
  for (int mode : {0, 2, 64}) {
    g_VideoWindow.mode = mode;
    DrawColorBox(kVideoWindowSelection);
  }
  g_VideoWindow.mode = 1;
  g_VideoWindow.border_size = 0;
  DrawColorBox(kVideoWindowSelection);
  // Column 30 lies between the window's sides at 20 and 40, so a drawn outline would cross it at
  // the top and bottom edges. One pass checks all four attempts, as nothing clears the buffer
  // between them.
  for (int row = 0; row < 40; ++row) EXPECT_EQ(Alpha(row, 30), 0) << row;
}

TEST_F(VideoWindowOutline, WideWindowsAndHugeEdgesStayInTheirRows) {
  // 2500 columns on a 60-column screen, reaching past it on both sides.
  g_VideoWindow.left = -500;
  g_VideoWindow.right = 2000;  // wider than the coverage row
  g_VideoWindow.border_kind = 10;
  g_VideoWindow.border_size = 99;
  g_VideoWindow.border_spread = 12;
  DrawColorBox(kVideoWindowSelection);  // ASan checks every write
  SUCCEED();
}

}  // namespace
