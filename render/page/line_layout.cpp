/*
 * Measures lines by walking a pen over their cells, stacks the rows of text blocks into baselines,
 * and answers questions about line length, position and extent. MeasureLine leaves the visible
 * span of its line in g_MeasuredMinX and g_MeasuredMaxX, which the next measurement overwrites, so
 * a caller must read them at once. Measuring and extent taking rebuild one shared bidi order, so
 * neither may run inside the other. Static initialisation registers the layout, first-line and
 * line-length functions with the code that calls them through pointers.
 */
#include "render/page/line_layout.h"

#include <algorithm>
#include <cstdlib>

#include "render/frame/command_processor.h"
#include "render/frame/video_format.h"
#include "render/page/bidi_line_order.h"
#include "render/page/page_margins.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/text_block_list.h"

int32_t g_MeasuredMinX = 0;
int32_t g_MeasuredMaxX = 0;

namespace {

// 256 KB: kept out of the caller's stack.
BidiOrder g_measure_order;

// The result points at the one shared order and holds only until the next call. The row is set to
// -1 first, so BuildBidiOrder does not meet the row number of an earlier build.
BidiOrder* FreshOrder(int row) {
  g_measure_order.row = -1;
  BuildBidiOrder(g_PageStore, row, &g_measure_order);
  return &g_measure_order;
}

bool IsRightToLeft(const TextLine& line) { return (line.flags & 1) != 0; }

// Here d is the running bottom of the stacked text. With d 40, space above 2 and ascent 20 the
// baseline is 63; descent 5 and space below 3 then move d to 71.
void LayoutOneBlock(CPageStore& store, int from, int block) {
  int first = store.FindLineOfBlock(block);
  if (first < 0) {
    if (block != 0) return;
    store.GetLine(0)->blockId = 0;
    first = 0;
  }
  int d = g_PageMargins.top - g_TextCursor.rollScroll;
  int start;
  if (from > first) {
    if (from >= kPageRows) return;
    const TextLine* above = store.GetLine(from - 1);
    d = above->y + above->descent + above->spaceBelow;
    start = from;
  } else if (block != 0) {
    const TextLine* line = store.GetLine(first);
    // Takes away exactly what the loop adds for this first row, so a block other than 0 keeps its
    // place and only its later rows move: y 100 with ascent 20 and space above 4 gives d 75, then
    // 100 again.
    d = line->y - (line->ascent + line->spaceAbove + 1);
    start = first;
  } else {
    start = 0;
  }
  for (int row = start; row < kPageRows; ++row) {
    TextLine* line = store.GetLine(row);
    // Block 0 also collects rows with a negative block id; another block takes only its own rows.
    if (block == 0 ? line->blockId > 0 : line->blockId != block) continue;
    d += line->spaceAbove + line->ascent + 1;
    line->y = d;
    d += line->spaceBelow + line->descent;
  }
}

}  // namespace

int ComputeExtraAdvance(const TextObject& cell, const TextLine& line, int* vertical_offset, int* fraction) {
  *fraction += line.tracking;
  *vertical_offset += cell.verticalOffset;
  // The shift rounds down, so the low byte left over is never negative: a fraction of -1 gives
  // whole -1 and remainder 255, which still add up to -1/256.
  const int whole = *fraction >> 8;
  if (whole != 0) *fraction &= 0xFF;
  // The cell's own spacing is added after the whole pixels are taken, so it first shows in the
  // advance of the following cell.
  const int t = std::abs(int(cell.size)) * int(cell.aspect) * int(cell.spacing);
  if (t != 0) *fraction += t >> 6;
  return whole + cell.kern;
}

// On a right-to-left line x stays a shift from the left margin: with margins 40 and 680, x 40
// starts the pen at 680.
int LinePenStart(const TextLine& line) {
  return IsRightToLeft(line) ? line.x + g_PageMargins.right - g_PageMargins.left : line.x;
}

// Returns the pen x after the cells before position n, stopping early at a null cell. A row
// without a line returns 0 and leaves the measured span as it was.
int CPageStore::MeasureLine(int row, int n, int* vertical_offset, int* fraction, int* vertical_moves) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return 0;
  // Ordering the line sets its direction: build the order first.
  const int end = LogicalColumnOf(n, FreshOrder(row));
  const bool rtl = IsRightToLeft(*line);
  int x = LinePenStart(*line);
  // Starting at minus one tracking cancels the amount added for the first cell, so tracking falls
  // only between cells, matching the n - 1 gaps of JustifyLine. Tracking 384 alone gives extras of
  // 0, 1 and 2 pixels for three cells.
  int offset = 0, carry = -line->tracking, moves = 0;
  // A line with no visible cell therefore reports an empty span at its pen start.
  g_MeasuredMinX = g_MeasuredMaxX = x;
  for (int column = 0; column < end; ++column) {
    const TextObject* cell = GetTextObject(row, column, nullptr, 1);
    if (cell == nullptr) break;
    x += ComputeExtraAdvance(*cell, *line, &offset, &carry);
    int move = 0;
    const int advance = g_GlyphRasteriser.CharacterAdvance(*cell, x, &move, &carry, rtl);
    const int before = x;
    if (rtl) {
      x -= advance;
      move = -move;
    } else {
      x += advance;
    }
    moves += move;
    if (cell->code > 32) {
      g_MeasuredMinX = std::min({g_MeasuredMinX, before, x});
      g_MeasuredMaxX = std::max({g_MeasuredMaxX, before, x});
    }
  }
  if (vertical_offset) *vertical_offset = offset;
  if (fraction) *fraction = carry;
  if (vertical_moves) *vertical_moves = moves;
  return x;
}

void CPageStore::GetLineExtents(int row, LineExtents* extents) {
  // A row without a line has length 0, which keeps the dereference of the line below from being
  // reached.
  const int n = GetLineLength(row, 0);
  if (n == 0) {
    extents->above = extents->below = 0;
    return;
  }
  extents->above = extents->below = -1000;
  const TextLine* line = GetLine(row);
  BidiOrder* order = FreshOrder(row);
  const int rtl = IsRightToLeft(*line) ? 1 : 0;
  int position = 0;
  for (int column = 0; column < n; ++column) {
    const TextObject* cell = GetTextObject(row, column, order, 1);
    if (cell == nullptr) break;
    g_GlyphRasteriser.CharacterExtent(*cell, extents, rtl, &position);
  }
}

TextLine* CPageStore::MeasureLineBox(LineExtents* extents, int row) {
  // GetLineExtents does not reset these two, so a value left by the caller would act as a minimum.
  extents->ascent = extents->descent = 0;
  GetLineExtents(row, extents);
  return GetLine(row);
}

int CPageStore::LineLengthOfRow(int row, int count_trailing_spaces) {
  if (GetLine(row) == nullptr) return 0;
  const int groups = TrimTrailingBlocks(row);
  const TextLine& line = *GetLine(row);
  for (int group = groups - 1; group >= 0; --group) {
    const ObjectBlock* block = GetBlock(line.blocks[group]);
    if (block == nullptr) continue;
    for (int i = kCellsPerBlock - 1; i >= 0; --i) {
      const uint16_t code = block->cells[i].code;
      // Scanning from the end, the first counted cell fixes the length, so spaces inside the text
      // count in either mode while cells of code 0 are passed over.
      if (code != 0 && (code != ' ' || count_trailing_spaces)) return group * kCellsPerBlock + i + 1;
    }
  }
  return 0;
}

int CPageStore::GetLineLength(int row, int count_trailing_spaces) {
  if (!IsCrawlPage()) return LineLengthOfRow(row, count_trailing_spaces);
  if (row != 0) return 0;
  for (int line = kPageRows - 1; line >= 0; --line)
    if (const int n = LineLengthOfRow(line, count_trailing_spaces)) return line * kLineColumns + n;
  return 0;
}

int CPageStore::LineTop(int row) {
  const TextLine* l = GetLine(row);
  // Negative spacing counts as 0 here, although the stacking in LayoutOneBlock uses it in full.
  return l ? l->y - l->ascent - std::max<int>(l->spaceAbove, 0) : 0;
}

int CPageStore::LineBottom(int row) {
  const TextLine* l = GetLine(row);
  return l ? l->y + l->descent + std::max<int>(l->spaceBelow, 0) : 0;
}

int CPageStore::LineDescentBottom(int row) {
  const TextLine* l = GetLine(row);
  return l ? l->y + l->descent : 0;
}

bool CPageStore::LineHasBlocks(int row) {
  const TextLine* l = GetLine(row);
  if (l == nullptr) return false;
  return std::any_of(l->blocks, l->blocks + kBlocksPerLine, [](uint16_t b) { return b != 0; });
}

int CPageStore::FindLineOfBlock(int id) {
  if (id < 0) return 0;
  for (int row = 0; row < kPageRows; ++row)
    if (GetLine(row)->blockId == id) return row;
  return -1;
}

int CPageStore::FindLastLineOfBlock(int id) {
  // Block 0 or a negative id means the whole page here, not the lines that carry that id.
  if (id <= 0) return GetLastUsedLine();
  for (int row = kPageRows - 1; row >= 0; --row)
    if (GetLine(row)->blockId == id) return row;
  return -1;
}

int CPageStore::GetLastUsedLine() {
  if (IsCrawlPage()) return 0;
  for (int row = kPageRows - 1; row >= 0; --row)
    if (GetLine(row)->blocks[0] != 0) return row;
  return 0;
}

int CPageStore::GetLastLineBottom() {
  int row = kPageRows - 1;
  while (row > 0 && GetLine(row)->blocks[0] == 0) --row;
  return LineDescentBottom(row);
}

int CPageStore::GetBlockRowRange(int id, int* top, int* bottom) {
  // With no matching row these starting values are handed back, top above bottom, together with
  // -1; test the result before using the range.
  int lo = 1000000, hi = -1000000, last = -1;
  for (int row = 0; row < kPageRows; ++row) {
    const TextLine& l = *GetLine(row);
    if (id == -1 && l.blockId < 0) break;
    if (l.blocks[0] == 0 || (id != -1 && l.blockId != id)) continue;
    lo = std::min(lo, l.y - l.extentAbove);
    hi = std::max(hi, l.y + l.extentBelow);
    last = row;
  }
  if (top) *top = lo;
  if (bottom) *bottom = hi;
  return last;
}

uint8_t CPageStore::GetFirstLineFlags() { return GetLine(0)->flags; }

int CPageStore::FindLastEmptyLine() {
  for (int row = kPageRows - 1; row >= 0; --row)
    if (!LineHasBlocks(row)) return row;
  return -1;
}

int CPageStore::FindLowestEmptyLine() {
  int best = -1, best_bottom = 0;
  for (int row = 0; row < kPageRows; ++row) {
    if (LineHasBlocks(row)) continue;
    const int bottom = LineDescentBottom(row);
    // On equal bottoms the later row wins.
    if (best < 0 || bottom >= best_bottom) best = row, best_bottom = bottom;
  }
  return best;
}

int CPageStore::GetRollLength() {
  if (!IsRollPageType(g_PageType)) return g_ScreenLines;
  int lowest = 0;
  for (int row = 0; row < kPageRows; ++row)
    if (GetLine(row)->blocks[0] != 0) lowest = std::max(lowest, LineDescentBottom(row));
  // The stacking subtracted rollScroll from the top margin, so adding it back gives a length that
  // does not shrink as the page rolls.
  return lowest + g_TextCursor.rollScroll;
}

int CPageStore::GetCrawlLength() {
  if (!IsCrawlPage()) return 0;
  const TextLine& line = *GetLine(0);
  const int n = std::max(GetLineLength(0, 0), g_TextCursor.column) + 1;
  int x = MeasureLine(0, n, nullptr, nullptr, nullptr);
  if (IsRightToLeft(line)) {
    x = std::min(x, int(g_MeasuredMinX));
    return LinePenStart(line) - x;
  }
  x = std::max(x, int(g_MeasuredMaxX));
  return x - line.x;
}

void CPageStore::LayoutLines(int from, int block_id) {
  if (block_id != -1) {
    LayoutOneBlock(*this, from, block_id);
    return;
  }
  // Blocks are laid out from the end of the list to its start.
  for (int n = g_TextBlockList.GetCount() - 1; n >= 0; --n) LayoutOneBlock(*this, from, g_TextBlockList.GetBlockId(n));
}

void CPageStore::OffsetBlockLines(int dy, int block_id) {
  for (int row = 0; row < kPageRows; ++row) {
    TextLine* l = GetLine(row);
    if (block_id == -1 || l->blockId == block_id) l->y += dy;
  }
}

void CPageStore::SetLineY(int row, int y) {
  if (TextLine* l = GetLine(row)) l->y = y;
}

void CPageStore::SetLineX(int row, int x) {
  if (TextLine* l = GetLine(row)) l->x = x;
}

void CPageStore::MoveLineX(int row, int dx) {
  if (TextLine* l = GetLine(row)) l->x += dx;
}

int CPageStore::GetCrawlStripGeometry(CrawlScanState* state, int* y) {
  LineExtents extents{};
  GetLineExtents(0, &extents);
  const TextLine& line = *GetLine(0);
  // Stored extents are what the strip rows follow; the measurement refreshes them.
  const int above = extents.above, below = extents.below;
  if (y) *y = line.y;
  // The strip starts on an even row and ends on an odd one, so its height is even. With y 400,
  // above 51 and below 10, raw top 349 becomes 348, bottom 410 becomes 411 and the height is 64.
  const int raw_top = line.y - above;
  const int rounding = raw_top & 1;
  const int top = raw_top - rounding;
  const int bottom = (line.y + below) | 1;
  state->strip_height = int16_t(bottom - top + 1);
  state->crawl_position = int16_t(above + g_ScreenLines + rounding);
  state->strip_top = int16_t(top);
  state->strip_bottom = int16_t(bottom);
  state->strip_count = 0;
  state->scrolled = 0;
  return line.x;
}

namespace {

void LayoutHook(int row, int block_id) { g_PageStore.LayoutLines(row, block_id); }
// The reader puts the cursor there: a missing block gives line 0.
int FirstLineHook(int block_id) { return std::max(g_PageStore.FindLineOfBlock(block_id), 0); }
int BidiLengthHook(int row) { return g_PageStore.GetLineLength(row, 0); }

// The object exists for its constructor, which sets the three pointers during static
// initialisation without a call from elsewhere.
struct Registration {
  Registration() {
    g_PageStoreHooks.layout_lines = &LayoutHook;
    g_PageReaderLinks.find_line_of_block = &FirstLineHook;
    g_BidiLineLength = &BidiLengthHook;
  }
} registration;

}  // namespace
