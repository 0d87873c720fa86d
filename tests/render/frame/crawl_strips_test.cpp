// Crawl strips over the page store, the row flag table and the line buffers.
#include "render/frame/crawl_strips.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "render/frame/color_boxes.h"
#include "render/frame/command_processor.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/twin_renderings.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/glyph_preparation.h"
#include "render/page/page_store.h"
#include "render/page/face_memory.h"
#include "render/page/row_flag_table.h"
#include "support/face_pool.h"
#include "support/render_loop_fixture.h"
#include "support/typeface_writer.h"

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

// A crawl of more cells than the character cache has entries, with edges:
// every pass over it rebuilds renderings, some ahead of their strip, most of
// them copied from look-alike cells. The frame at a given scroll is the same
// whatever steps led there, and the same as with every rendering rasterised.
TEST_F(CrawlStrips, ALineLongerThanTheCacheShowsTheSameFramesWhateverTheSteps) {
  testing_support::FacePoolGuard pool(4);
  testing_support::TypefaceSpec spec;
  spec.name = "Boxes";
  spec.design_height = 800;
  spec.glyphs.push_back(testing_support::SquareGlyph('S', 0, 0, 80, 80, 96));
  spec.glyphs.push_back(testing_support::SquareGlyph('O', 0, -40, 160, 160, 176));
  const std::string host = testing_support::WriteFixture("CrawlBoxes.FAC", testing_support::BuildTypeface(spec));
  g_FaceMemory.SetFacePath(0, testing_support::LibraryPath(host).c_str());
  ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  constexpr int kCells = kCacheEntries + 200;
  for (int c = 0; c < kCells; ++c) {
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(0, c);
    *cell = testing_support::MakeTextObject(1, uint16_t(c % 3 ? 'S' : 'O'), 100);
    cell->edgeKind = 4;
    cell->edgeSize = 2;
    pool.page.objects.push_back(cell);
  }
  TextLine* line = g_PageStore.GetLine(0);
  line->blockId = 0;
  line->y = 100;
  line->x = 0;
  line->ascent = line->extentAbove = 30;
  line->descent = line->extentBelow = 8;

  const CrawlScanState& s = g_CommandProcessor.crawl;
  // A hash of the frame at every multiple of 48 rows scrolled, for steps of n rows.
  auto run = [&](int n) {
    for (TextObject* cell : pool.page.objects) cell->cacheEntry = 0;
    ResetCharacterCache();
    RenderPage();  // releases every row and starts the crawl again
    std::map<int, uint64_t> frames;
    while (g_CommandProcessor.strip_index < kCrawlCompleteIndex || s.scrolled < 2 * g_ScreenLines) {
      CrawlScans(n);
      if (s.scrolled % 48 != 0) continue;
      const uint32_t* bits = reinterpret_cast<const uint32_t*>(g_OutputFrameBuffer.GetBits());
      uint64_t hash = 1469598103934665603ull;
      for (int64_t i = 0, n = int64_t{g_ScreenLines} * g_ScreenColumns; i < n; ++i) hash = (hash ^ bits[i]) * 1099511628211ull;
      frames[s.scrolled] = hash;
    }
    return frames;
  };
  const auto by_4 = run(4);  // renderings built a few at a time ahead of their strip
  const auto by_24 = run(24);  // a strip on almost every step
  g_CopyTwinRenderings = false;
  const auto rasterised = run(4);  // no rendering copied from a look-alike cell
  g_CopyTwinRenderings = true;
  ASSERT_GT(by_24.size(), 15u);
  EXPECT_EQ(by_4, by_24);
  EXPECT_EQ(by_4, rasterised);
  std::set<uint64_t> distinct;
  for (const auto& frame : by_24) distinct.insert(frame.second);
  EXPECT_GT(distinct.size(), by_24.size() / 2);  // the text moves: no blank frames
  for (TextObject* cell : pool.page.objects) cell->cacheEntry = 0;
  ResetCharacterCache();
}

}  // namespace
