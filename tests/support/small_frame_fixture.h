// Line buffers for a small frame of Lines x Columns, every row holding one,
// for tests that draw into the rows directly. The screen size is restored
// afterwards and every buffer given back.
#pragma once
#include <gtest/gtest.h>

#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"

namespace testing_support {

template <int Lines, int Columns>
class SmallFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_lines_ = g_ScreenLines;
    saved_columns_ = g_ScreenColumns;
    g_ScreenLines = Lines;
    g_ScreenColumns = Columns;
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_EQ(g_RowFlagTable.AssignSlots(0, Lines - 1), 0);
  }
  void TearDown() override {
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_ScreenLines = saved_lines_;
    g_ScreenColumns = saved_columns_;
  }

 private:
  int32_t saved_lines_ = 0, saved_columns_ = 0;
};

}  // namespace testing_support
