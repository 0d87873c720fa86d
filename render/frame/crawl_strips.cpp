#include "render/frame/crawl_strips.h"

#include <algorithm>

#include "render/frame/color_boxes.h"
#include "render/frame/command_processor.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/text_line_drawing.h"
#include "render/frame/twin_renderings.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/bidi_order.h"
#include "render/page/character_cache.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"

namespace {

struct CrawlLine {
  int saved_y = 0;
  int saved_x = 0;
  int length = 0;
  int end_x = 0;  // measured end at the saved x start
  bool complete = false;
  int unmet_rows = 0;  // rows the last strip assignment left without a buffer
  // Cells of the next strip not drawn yet: the steps before it build their
  // renderings a few at a time, so that no one step builds a whole strip.
  int ahead_next = 0, ahead_last = -1;
  int ahead_per_step = 0;  // set by the first step after the strip
};

constexpr int kMostCellsAheadPerStep = 16;
constexpr int kTwinsLookedBack = 256;

CrawlLine g_crawl;
BidiOrder g_strip_order;  // 256 KB: kept off the stack
// The order the steps between strips look cells up in: built once per strip.
BidiOrder g_ahead_order;

bool RightToLeft() { return (g_PageStore.GetLine(0)->flags & 1) != 0; }

// The measured end of the crawl line: its far printing edge or its pen end,
// whichever lies further in the line's direction, so a blank tail counts too.
int MeasureCrawlEnd(int length, bool rtl) {
  int pen_end = g_PageStore.MeasureLine(0, length, nullptr, nullptr, nullptr);
  return rtl ? std::min(g_MeasuredMinX, pen_end) : std::max(g_MeasuredMaxX, pen_end);
}

// A line with nothing measurable (no printing cell) has empty extents and a
// negative strip height; its stored extents give the strip instead, or its
// ascent and descent when the preparation stored the empty extents too.
void UseStoredExtents(CrawlScanState& s) {
  const TextLine& line = *g_PageStore.GetLine(0);
  const bool stored = line.extentAbove + line.extentBelow >= 0;
  const int above = stored ? line.extentAbove : line.ascent;
  const int below = stored ? line.extentBelow : line.descent;
  const int raw_top = line.y - above;
  const int top = raw_top & ~1;
  const int bottom = (line.y + below) | 1;
  s.strip_top = int16_t(top);
  s.strip_bottom = int16_t(bottom);
  s.strip_height = int16_t(bottom > top ? bottom - top + 1 : 2);
  s.crawl_position = int16_t(above + g_ScreenLines + (raw_top & 1));
}

bool NeedsBuilding(const TextObject* cell) {
  return cell && !g_PageStore.IsSharedEmptyCell(cell) && cell->changeBits == 0 && !CellDrawsFromCache(*cell);
}

// Builds the renderings of a share of the next strips' cells, the nearer strip's
// first: what is left unbuilt is spread evenly over the steps until the next
// strip is due, and what the far strip still lacks then carries on after it.
void BuildAhead(int n, const CrawlScanState& s) {
  CrawlLine& c = g_crawl;
  if (c.complete || c.ahead_next > c.ahead_last || n <= 0 || !IsCrawlPage()) return;
  if (c.ahead_per_step == 0) {
    // Cells the last interval built are still cached: only the rest is spread.
    int unbuilt = 0;
    // The cells the strip drew are cached: they are the twins of the ones ahead.
    for (int column = std::max(0, c.ahead_next - kTwinsLookedBack); column <= c.ahead_last; ++column) {
      const TextObject* cell = g_PageStore.GetTextObject(0, column, &g_ahead_order, 1);
      if (column >= c.ahead_next && NeedsBuilding(cell)) {
        ++unbuilt;
      } else if (cell) {
        NoteTwin(*cell);
      }
    }
    // A strip is due every strip height of rows; the step that draws it builds nothing.
    const int steps = std::max(1, (s.strip_height + n - 1) / n - 1);
    c.ahead_per_step = std::max(1, std::min(kMostCellsAheadPerStep, (unbuilt + steps - 1) / steps));
  }
  const int budget = c.ahead_per_step;
  int built = 0;
  for (; c.ahead_next <= c.ahead_last && built < budget; ++c.ahead_next) {
    TextObject* cell = g_PageStore.GetTextObject(0, c.ahead_next, &g_ahead_order, 1);
    if (!NeedsBuilding(cell)) continue;
    if (!BuildCellRenderings(*cell)) {
      c.ahead_next = c.ahead_last + 1;  // the pool is full: the strip builds the rest
      return;
    }
    ++built;
  }
  // Room the builds' flushes left behind is closed up now, not in the strip's step.
  if (built > 0) CompactFaceMemory(1);
}

void StripRows(const CrawlScanState& s, int index, int* top, int* bottom) {
  if (index == 0) {
    *top = s.strip_top;
    *bottom = s.strip_bottom;
    return;
  }
  *top = int16_t((index - 1) * s.strip_height + g_ScreenLines - s.scrolled);
  *bottom = int16_t(*top + s.strip_height - 1);
}

}  // namespace

int RenderStrip(bool first) {
  CCommandProcessor& cp = g_CommandProcessor;
  CrawlScanState& s = cp.crawl;
  g_strip_order.row = -1;
  if (first) {
    g_crawl.saved_x = g_PageStore.GetCrawlStripGeometry(&s, &g_crawl.saved_y);
    if (s.strip_height <= 0) UseStoredExtents(s);
    g_crawl.complete = false;
    g_crawl.unmet_rows = 0;
    g_crawl.ahead_next = 0;
    g_crawl.ahead_last = -1;
    ForgetTwins();
    cp.strip_index = 0;
    g_crawl.length = g_PageStore.GetLineLength(0, 0);
    g_crawl.end_x = MeasureCrawlEnd(g_crawl.length, RightToLeft());
  }
  if (g_crawl.complete) {
    cp.strip_index = kCrawlCompleteIndex;
    return kStripDone;
  }
  if (s.strip_count == cp.strip_index) {
    int top, bottom;
    StripRows(s, s.strip_count, &top, &bottom);
    if (top < 0) top = 0;
    if (bottom >= kRowCount) return kStripBeyondRows;
    int left = g_RowFlagTable.AssignSlots(top, bottom);
    if (left > 0) {
      // A release that frees nothing, or frees slots the strip still cannot
      // use, makes no progress: end the loop instead of asking again.
      bool stalled = left >= g_crawl.unmet_rows && g_crawl.unmet_rows > 0;
      g_crawl.unmet_rows = left;
      if (stalled || g_RowFlagTable.ReleasePending(left) < 0) return kStripNoBuffer;
      return kStripAgain;
    }
    g_crawl.unmet_rows = 0;
    ++s.strip_count;
  }
  if (s.strip_count <= cp.strip_index) return kStripAgain;

  const int index = cp.strip_index;
  const bool rtl = RightToLeft();
  const int shift = g_ScreenColumns * index;
  if (index > 0) {
    g_PageStore.SetLineY(0, s.crawl_position + s.strip_height * (index - 1));
    g_PageStore.MoveLineX(0, rtl ? shift : -shift);
  }
  int top, bottom;
  StripRows(s, index, &top, &bottom);
  if (top < 0) top = 0;
  if (top > 0) g_RowFlagTable.ClearValid(0, top - 1);
  g_RowFlagTable.ClearValid(bottom + 1, kRowCount - 1);
  g_DrawnRightColumn = 0;
  g_DrawnLeftColumn = g_PageMargins.right;
  if (g_ColorBoxes.count > 0) DrawColorBox(0);
  g_NextStripCells = {true, 0, -1};
  DrawTextLine(g_crawl.length, 0, 0, &g_strip_order);
  g_NextStripCells.record = false;
  g_crawl.ahead_next = g_NextStripCells.first;
  g_crawl.ahead_last = g_NextStripCells.last;
  g_crawl.ahead_per_step = 0;
  g_ahead_order.row = -1;
  g_OutputFrameBuffer.ComposePendingRows();
  // The end lies on this strip when the measured end, moved with the strip,
  // falls inside the screen; what was drawn says nothing for a blank strip.
  g_crawl.complete = rtl ? g_crawl.end_x + shift >= 0 : g_crawl.end_x - shift <= g_ScreenColumns;
  ++cp.strip_index;
  g_PageStore.SetLineY(0, g_crawl.saved_y);
  g_PageStore.SetLineX(0, g_crawl.saved_x);
  return kStripAgain;
}

void RunStripLoop(bool first) {
  // A stall is judged within one loop: each call releases what has become free since.
  g_crawl.unmet_rows = 0;
  int r;
  do {
    r = RenderStrip(first);
    first = false;
    CompactFaceMemory(1);
  } while (r == kStripAgain);
}

void CrawlScans(int32_t n) {
  n = ScrollCount(n);
  g_OutputFrameBuffer.Scroll(n);
  ScrollRowsUp(0, kRowCount, n, -1);
  CrawlScanState& s = g_CommandProcessor.crawl;
  s.crawl_position = int16_t(s.crawl_position - n);
  s.scrolled += n;
  g_RowFlagTable.ClearBits(0, g_ScreenLines - n - 1, kRowMoved);
  const int32_t strips = g_CommandProcessor.strip_index;
  RunStripLoop(false);
  if (g_CommandProcessor.strip_index == strips) BuildAhead(n, s);
  g_OutputFrameBuffer.ComposePendingRows();
}
