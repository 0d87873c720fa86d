// Crawl strips over the page store, the row flag table and the line buffers.
#include "render/frame/crawl_strips.h"

#include <gtest/gtest.h>

#include "render/frame/color_boxes.h"
#include "render/frame/command_processor.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/glyph_preparation.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"
#include "support/render_loop_fixture.h"

namespace {

using testing_support::RenderLoopTest;

class CrawlStrips : public RenderLoopTest {
 protected:
  void SetUp() override {
    RenderLoopTest::SetUp();
    g_PageType = 5;
  }
  // The crawl line: `n` cells without a typeface, so every strip draws
  // nothing visible (a blank gap as wide as the line).
  static TextLine* CrawlLine(int n) { return BlankLine(0, n, 100); }
  static int Length() { return g_PageStore.MeasureLine(0, g_PageStore.GetLineLength(0, 0), nullptr, nullptr, nullptr); }
};

TEST_F(CrawlStrips, BlankStripsRunToTheLinesMeasuredEnd) {
  TextLine* line = CrawlLine(60);
  const int end = Length();
  ASSERT_GT(end, 2 * g_ScreenColumns);  // the line spans three screens
  const int strips = (end - 1) / g_ScreenColumns + 1;
  const CrawlScanState& s = g_CommandProcessor.crawl;
  EXPECT_EQ(RenderStrip(true), kStripAgain);
  EXPECT_EQ(s.strip_top, 90);
  EXPECT_EQ(s.strip_bottom, 103);
  EXPECT_EQ(s.strip_height, 14);
  for (int i = 1; i < strips; ++i) EXPECT_EQ(RenderStrip(false), kStripAgain) << i;
  EXPECT_EQ(g_CommandProcessor.strip_index, strips);
  EXPECT_EQ(s.strip_count, strips);
  // Strip 1 lies below the frame; rows outside the last strip have no valid slot.
  EXPECT_NE(g_RowFlagTable.GetEntry(g_ScreenLines) & kRowSlotMask, 0u);
  EXPECT_EQ(g_RowFlagTable.GetEntry(0) & kRowValid, 0u);
  EXPECT_EQ(line->y, 100);  // restored after every strip
  EXPECT_EQ(line->x, 0);
  EXPECT_EQ(RenderStrip(false), kStripDone);
  EXPECT_EQ(g_CommandProcessor.strip_index, kCrawlCompleteIndex);
}

TEST_F(CrawlStrips, ALineWithinOneScreenCompletesAfterItsFirstStrip) {
  CrawlLine(3);
  ASSERT_LE(Length(), g_ScreenColumns);
  RunStripLoop(true);
  EXPECT_EQ(g_CommandProcessor.strip_index, kCrawlCompleteIndex);
  EXPECT_EQ(g_CommandProcessor.crawl.strip_count, 1);
}

TEST_F(CrawlStrips, ScanCountsAreClampedAndEveryStepEnds) {
  CrawlLine(2000);  // far more strips than the rows below the frame hold
  RunStripLoop(true);
  const CrawlScanState& s = g_CommandProcessor.crawl;
  const int16_t position = s.crawl_position;
  const int32_t strips_before = s.strip_count;
  ASSERT_LT(g_CommandProcessor.strip_index, kCrawlCompleteIndex);
  struct Case { int32_t n; int32_t moved; };
  for (Case c : {Case{-5, 0}, Case{0, 0}, Case{3, 3}, Case{100000, g_ScreenLines}}) {
    const int32_t before = s.scrolled;
    CrawlScans(c.n);
    EXPECT_EQ(s.scrolled - before, c.moved) << c.n;
  }
  EXPECT_EQ(s.crawl_position, int16_t(position - 3 - g_ScreenLines));
  // Strips keep coming as the frame moves up.
  EXPECT_GT(s.strip_count, strips_before);
}

// Once the line buffers below the frame are all taken, the crawl waits for
// rows to scroll out; each step then takes what they gave back, so the next
// strip is drawn before it comes into view.
TEST_F(CrawlStrips, StripsWaitingForLineBuffersAreDrawnBeforeTheyShow) {
  CrawlLine(2000);
  RunStripLoop(true);
  const CrawlScanState& s = g_CommandProcessor.crawl;
  int waited = 0;
  for (int step = 0; step < 3 * g_ScreenLines / 4 && g_CommandProcessor.strip_index < kCrawlCompleteIndex; ++step) {
    const int32_t before = g_CommandProcessor.strip_index;
    CrawlScans(4);
    if (g_CommandProcessor.strip_index == before) ++waited;
    const int next_top = (g_CommandProcessor.strip_index - 1) * s.strip_height + g_ScreenLines - s.scrolled;
    ASSERT_GE(next_top, g_ScreenLines) << "step " << step << ", strip " << g_CommandProcessor.strip_index;
  }
  EXPECT_GT(waited, 0);  // the buffers did run out on the way
}

}  // namespace
