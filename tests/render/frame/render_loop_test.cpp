// The render loop: modes by page type, render steps, row scrolling, rolls,
// crawl strip rows and what the player learns of a page.
#include "render/frame/render_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/frame/command_processor.h"
#include "render/frame/crawl_strips.h"
#include "render/frame/exported_structs.h"
#include "render/frame/page_info.h"
#include "render/frame/video_format.h"
#include "render/page/line_layout.h"
#include "support/render_loop_fixture.h"

namespace {

using testing_support::RenderLoopTest;

TEST(RenderModes, EveryPageTypeHasItsMode) {
  struct Case {
    int type;
    int mode;
  };
  // The list tries values on both sides of the mode changes: 4, 5, 6 and 131, 132, 135, 136.
  // Negative types and types past 135 draw rows, which RenderModeOf must answer without reading
  // outside its table.
  const Case cases[] = {{-1, kRenderRows},     {0, kRenderRows},     {1, kRenderPrepareOnly}, {2, kRenderRows},
                        {4, kRenderRows},      {5, kRenderStrips},   {6, kRenderRows},        {127, kRenderRows},
                        {128, kRenderRows},    {131, kRenderRows},   {132, kRenderStrips},    {135, kRenderStrips},
                        {136, kRenderRows},    {30000, kRenderRows}};
  for (const Case& c : cases) EXPECT_EQ(RenderModeOf(c.type), c.mode) << c.type;
  int strips = 0, prepare = 0;
  // Counting the entries also covers types that the list above leaves out: one changed to or from
  // strips or prepare-only alters a total.
  for (uint8_t m : kRenderModeTable) {
    strips += m == kRenderStrips;
    prepare += m == kRenderPrepareOnly;
  }
  EXPECT_EQ(kRenderModeTable.size(), 135u);
  EXPECT_EQ(strips, 5);
  EXPECT_EQ(prepare, 1);
}

class RenderLoop : public RenderLoopTest {
 protected:
  // Appends a box 100 columns wide to the global list. The slot is reset first because it may hold
  // values from an earlier box; the count is not checked against the size of the list.
  static void Box(int top, int bottom) {
    ColorBox& b = g_ColorBoxes.boxes[g_ColorBoxes.count++];
    b = ColorBox{};
    b.top = top;
    b.bottom = bottom;
    b.left = 0;
    b.right = 99;
  }
  // Counts the rows from first to last, both included, that have slot bits set, which is how the
  // tests tell that something was drawn on a row.
  static int RowsWithSlots(int first, int last) {
    int n = 0;
    for (int r = first; r <= last; ++r) n += (g_RowFlagTable.GetEntry(r) & kRowSlotMask) != 0;
    return n;
  }
  // Takes a copy of the whole row table, so that two states can be compared after the table has
  // changed.
  static std::vector<uint32_t> Rows() {
    std::vector<uint32_t> rows(kRowCount);
    for (int r = 0; r < kRowCount; ++r) rows[r] = g_RowFlagTable.GetEntry(r);
    return rows;
  }
};

TEST_F(RenderLoop, PlainPagesDrawRowsAndTypeOneOnlyPreparesGlyphs) {
  Box(10, 19);
  g_PageType = 0;
  RenderPage();
  EXPECT_EQ(RowsWithSlots(10, 19), 10);
  // Equal bounds mean an empty pending range: drawing has used it up. Type 1 leaves the bounds
  // apart below, and the slots of the earlier render are gone as well.
  EXPECT_EQ(g_RenderFromRow, g_RenderToRow);
  g_PageType = 1;
  RenderPage();
  EXPECT_EQ(RowsWithSlots(0, kRowCount - 1), 0);
  EXPECT_NE(g_RenderFromRow, g_RenderToRow);  // nothing was drawn
}

TEST_F(RenderLoop, AnEmptyPendingRangeEndsTheStepAtOnce) {
  Box(0, 9);
  g_RenderFromRow = g_RenderToRow = 40;
  for (int mode : {kRenderRows, kRenderPrepareOnly, kRenderStrips}) EXPECT_EQ(RenderStep(true, mode), 0);
  EXPECT_EQ(RowsWithSlots(0, kRowCount - 1), 0);
  // keep = 1 renders over the pending range as it stands.
  RenderPage(1);
  EXPECT_EQ(RowsWithSlots(0, kRowCount - 1), 0);
  // Moving only the start reopens the range up to row 40, which takes in the box at rows 0 to 9,
  // so the same call now draws.
  g_RenderFromRow = 0;
  RenderPage(1);
  EXPECT_EQ(RowsWithSlots(0, 9), 10);
}

// The row table before and after a scroll, row by row.
TEST_F(RenderLoop, RowScrollsMoveTheTableWithinTheirRange) {
  struct Case {
    bool down;
    int first, end, n;
    int moved_from, moved_to;  // a marked row and where it lands; -1 nowhere
  };
  const Case cases[] = {
      {false, 0, 100, 10, 50, 40},  {false, -5, 100, 10, 50, 45},  // a negative start shortens the move
      {false, -10, 100, 10, 50, 50}, {false, 0, 100, -3, 50, 50},  // nothing left to move
      {true, 0, 100, 10, 50, 60},   {true, -5, 100, 10, 50, 55},
      {true, 30, 30, 10, 30, 30},   {true, 0, 100, 0, 50, 50},
  };
  for (const Case& c : cases) {
    ClearRowTable();
    // One marked row in a cleared table shows where the scroll put it. With a start of -5 a move
    // by 10 becomes a move by 5, so row 50 goes to 45 or 55; with -10 nothing is left of it. Block
    // id -1 in the calls below scrolls the given range without limiting it to a block.
    g_RowFlagTable.SetEntry(c.moved_from, kRowChanged);
    if (c.down)
      ScrollRowsDown(c.first, c.end, c.n, -1);
    else
      ScrollRowsUp(c.first, c.end, c.n, -1);
    EXPECT_NE(g_RowFlagTable.GetEntry(c.moved_to) & kRowChanged, 0u)
        << (c.down ? "down " : "up ") << c.first << ".." << c.end << " by " << c.n;
    if (c.moved_to != c.moved_from) {
      EXPECT_EQ(g_RowFlagTable.GetEntry(c.moved_from) & kRowChanged, 0u);
    }
  }
}

TEST_F(RenderLoop, BlockScrollsStayWithinTheBlocksRows) {
  BlankLine(0, 3, 60);  // block 0 covers rows 50..63
  g_PageStore.GetLine(0)->blockId = 7;
  g_RowFlagTable.SetEntry(55, kRowChanged);
  g_RowFlagTable.SetEntry(80, kRowChanged);
  // The range 40 to 200 is cut to the block's rows 50 to 63. Row 55 moves up to 50, and row 80
  // stays, although the range as passed in would have included it.
  ScrollRowsUp(40, 200, 5, 7);  // the end comes down to the block's last row
  EXPECT_NE(g_RowFlagTable.GetEntry(50) & kRowChanged, 0u);
  EXPECT_NE(g_RowFlagTable.GetEntry(80) & kRowChanged, 0u);  // below the block: untouched
  ScrollRowsDown(40, 200, 5, 7);
  EXPECT_NE(g_RowFlagTable.GetEntry(55) & kRowChanged, 0u);
  EXPECT_NE(g_RowFlagTable.GetEntry(80) & kRowChanged, 0u);
  // A block without lines scrolls nothing.
  const std::vector<uint32_t> before = Rows();
  ScrollRowsUp(0, 200, 5, 3);
  ScrollRowsDown(0, 200, 5, 3);
  EXPECT_EQ(Rows(), before);
}

// A roll step is the page's lines moved up and rendered again: the rows and
// the lines agree with a page laid out n rows higher.
TEST_F(RenderLoop, RollStepsMoveTheLinesByTheClampedCount) {
  g_PageType = 4;
  Box(0, 19);
  TextLine* line = BlankLine(0, 5, 200);
  RenderPage();
  struct Case {
    int32_t n, moved;
  };
  int y = 200;
  // The steps add up: y stays at 200 for -5 and 0, goes to 193 for 7, and then drops by one full
  // screen, because 100000 is limited to g_ScreenLines.
  for (Case c : {Case{-5, 0}, Case{0, 0}, Case{7, 7}, Case{100000, g_ScreenLines}}) {
    RollScans(c.n);
    y -= c.moved;
    EXPECT_EQ(line->y, y) << c.n;
    EXPECT_EQ(RowsWithSlots(0, 19), 20) << c.n;  // the fixed box is drawn again
  }
}

class CrawlStripRows : public RenderLoop {
 protected:
  void SetUp() override {
    // The screen size is changed before the base SetUp runs, so that whatever it sets up already
    // sees 576 x 720.
    saved_lines_ = g_ScreenLines;
    saved_columns_ = g_ScreenColumns;
    g_ScreenLines = 576;
    g_ScreenColumns = 720;
    RenderLoop::SetUp();
    g_PageType = 5;
  }
  void TearDown() override {
    RenderLoop::TearDown();
    g_ScreenLines = saved_lines_;
    g_ScreenColumns = saved_columns_;
    // The buffers and the row table depend on the screen size, so they are allocated again after
    // the saved values are back. Without this, later tests would run with storage sized for this
    // fixture.
    g_VirtualFrameBuffer.Allocate();
    g_RowFlagTable.SetCapacity();
    g_OutputFrameBuffer.Allocate();
  }
  int32_t saved_lines_ = 0, saved_columns_ = 0;
};

TEST_F(CrawlStripRows, StripsStackBelowTheFrameUntilRow1023) {
  // The line is long enough to need more strips than fit below the frame. Its rows run from 100 -
  // 32 = 68 to 100 + 31 = 131.
  TextLine* line = BlankLine(0, 3000, 100);
  line->extentAbove = 32;
  line->extentBelow = 31;  // rows 68..131: 64 rows
  ASSERT_EQ(RenderStrip(true), kStripAgain);
  const CrawlScanState& s = g_CommandProcessor.crawl;
  ASSERT_EQ(s.strip_height, 64);
  EXPECT_EQ(RowsWithSlots(68, 131), 64);
  struct Strip {
    int top, bottom;
  };
  // The first strip is drawn at the line's own rows. The following ones stack from row 576, and
  // (1024 - 576) / 64 = 7 of them fit, which makes eight with the first.
  const Strip strips[] = {{576, 639}, {640, 703}, {704, 767}, {768, 831}, {832, 895}, {896, 959}, {960, 1023}};
  for (const Strip& strip : strips) {
    EXPECT_EQ(RowsWithSlots(strip.top, strip.bottom), 0) << strip.top;
    EXPECT_EQ(RenderStrip(false), kStripAgain) << strip.top;
    EXPECT_EQ(RowsWithSlots(strip.top, strip.bottom), 64) << strip.top;
  }
  EXPECT_EQ(RenderStrip(false), kStripBeyondRows);  // 1024..1087 waits
  EXPECT_EQ(s.strip_count, 8);
  // The waiting strip moves up with the crawl: after 32 rows it would cover 992 to 1055, still too
  // low, and after 64 it covers 960 to 1023 and is rendered by the scroll itself.
  CrawlScans(32);
  EXPECT_EQ(s.strip_count, 8);  // still past row 1023
  CrawlScans(32);
  EXPECT_EQ(s.strip_count, 9);  // rows 960..1023 after 64 rows scrolled
  // The position starts at the line's extent above plus the screen height, 32 + 576 = 608, and
  // falls by the rows scrolled, leaving 544.
  EXPECT_EQ(s.crawl_position, int16_t(32 + 576 + 0 - 64));
}

TEST_F(CrawlStripRows, AGapWiderThanTheScreenDoesNotEndTheCrawl) {
  // "ab", two screens of spaces, "cd": the strips over the gap draw nothing.
  BlankLine(0, 2, 100);
  int column = 2;
  // Adds spaces until the measured width reaches two screens plus 100, so at least one whole strip
  // contains nothing but gap.
  while (g_PageStore.MeasureLine(0, column, nullptr, nullptr, nullptr) < 2 * g_ScreenColumns + 100)
    g_PageStore.GetOrAllocateTextObject(0, column++)->code = ' ';
  for (char c : {'c', 'd'}) g_PageStore.GetOrAllocateTextObject(0, column++)->code = uint16_t(c);
  const int end = g_PageStore.MeasureLine(0, column, nullptr, nullptr, nullptr);
  // Rounds up to whole screens: a text ending at 1600 with 720 columns needs 1599 / 720 + 1 = 3
  // strips.
  const int strips = (end - 1) / g_ScreenColumns + 1;
  ASSERT_GE(strips, 3);
  // The step ends at once on an empty pending range, so the whole screen is marked before the
  // first strip.
  g_RenderFromRow = 0;
  g_RenderToRow = g_ScreenLines - 1;
  EXPECT_EQ(RenderStep(true, kRenderStrips), kStripAgain);
  for (int i = 1; i < strips; ++i) EXPECT_EQ(RenderStep(false, kRenderStrips), kStripAgain) << i;
  // The end is reported by a step of its own after the last strip. That step adds nothing to
  // strip_count, which therefore equals the number of strips.
  EXPECT_EQ(RenderStep(false, kRenderStrips), kStripDone);
  EXPECT_EQ(g_CommandProcessor.strip_index, kCrawlCompleteIndex);
  EXPECT_EQ(g_CommandProcessor.crawl.strip_count, strips);
}

TEST_F(RenderLoop, PageInfoFieldsFollowThePageType) {
  BlankLine(0, 40, 100);
  // The three crawl fields start with 11, 22 and 33, values the render does not produce, so a
  // field that FillPageInfo leaves alone can be recognised.
  const PageInfo untouched = {-1, -1, 11, 22, 33};
  struct Case {
    int type;
    bool crawl;
  };
  for (Case c : {Case{0, false}, Case{4, false}, Case{130, false}, Case{5, true}, Case{135, true}}) {
    g_PageType = int16_t(c.type);
    RenderPage();
    PageInfo info = untouched;
    FillPageInfo(&info);
    EXPECT_EQ(info.page_type, c.type);
    if (IsRollPageType(c.type)) {
      EXPECT_EQ(info.length, g_PageStore.GetLastLineBottom()) << c.type;
      EXPECT_EQ(info.length, 103) << c.type;
    } else if (!c.crawl) {
      EXPECT_EQ(info.length, 0);
    }
    if (!c.crawl) {
      EXPECT_EQ(info.crawl_first_row, 11) << c.type;
      EXPECT_EQ(info.crawl_last_row, 22);
      EXPECT_EQ(info.crawl_position, 33);
      continue;
    }
    // MeasureLine leaves its extremes in g_MeasuredMinX and g_MeasuredMaxX, so it has to run just
    // before they are read. The crawl length is the text width plus one screen, the way the text
    // travels from entering to having left.
    g_PageStore.MeasureLine(0, g_PageStore.GetLineLength(0, 0), nullptr, nullptr, nullptr);
    EXPECT_EQ(info.length, g_MeasuredMaxX - g_MeasuredMinX + g_ScreenColumns) << c.type;
    EXPECT_GT(info.length, g_ScreenColumns);
    // The rows come from the line's extents around y = 100: 10 above gives 90, 3 below gives 103.
    // The same 10 plus the screen height is the starting crawl position.
    EXPECT_EQ(info.crawl_first_row, 90);
    EXPECT_EQ(info.crawl_last_row, 103);
    EXPECT_EQ(info.crawl_position, 10 + g_ScreenLines);
  }
  // A read renders nothing: the crawl fields still tell of the last crawl render.
  CrawlScans(30);
  // The loop ended with type 135. Changing to type 5 without rendering shows that the fields come
  // from stored crawl state, which CrawlScans has lowered by 30, and not from a new layout.
  g_PageType = 5;
  PageInfo info = untouched;
  FillPageInfo(&info);
  EXPECT_EQ(info.crawl_position, 10 + g_ScreenLines - 30);
}

}  // namespace
