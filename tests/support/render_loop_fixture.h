// A page store over live line buffers and an output frame, with an empty row
// table, for the render loop, rolls and crawls.
#pragma once
#include <gtest/gtest.h>

#include "render/frame/color_boxes.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"
#include "support/page_store_fixture.h"

namespace testing_support {

class RenderLoopTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    g_ColorBoxes.count = 0;
    ClearRowTable();
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_TRUE(g_OutputFrameBuffer.Allocate());
    g_PageStore.PrepareLineGlyphs(-1);
    saved_type_ = g_PageType;
  }
  void TearDown() override {
    g_PageType = saved_type_;
    g_ColorBoxes.count = 0;
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    ClearRowTable();
    PageStoreTest::TearDown();
  }
  static void ClearRowTable() {
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
  }
  // Line `row` of block 0 holding `n` cells without a typeface: it measures
  // and lays out, and draws nothing.
  static TextLine* BlankLine(int row, int n, int y) {
    for (int c = 0; c < n; ++c) g_PageStore.GetOrAllocateTextObject(row, c)->code = uint16_t('a' + c % 26);
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 0;
    line->y = y;
    line->x = 0;
    line->ascent = line->extentAbove = 10;
    line->descent = line->extentBelow = 3;
    return line;
  }
  int16_t saved_type_ = 0;
};

}  // namespace testing_support
