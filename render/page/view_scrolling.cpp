/*
 * Brings text into view by page type: roll pages scroll by rows, crawl pages shift the line's x,
 * and the remaining types move only the cursor. Roll distances are passed as plain differences,
 * because RollOn and RollBack ignore zero and negative ones. A crawl shift changes the line first,
 * then marks it changed and invalidates the rows.
 */
#include "render/page/view_scrolling.h"

#include <algorithm>

#include "render/frame/view_editing.h"
#include "render/page/bidi_line_order.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"

namespace {

constexpr int kCrawlStep = 500;

bool IsRollPage() { return IsRollPageType(g_PageType); }

// The roll view on or back by n rows when n is positive.
void RollOn(int n) {
  if (n > 0) ScrollViewUp(n);
}
void RollBack(int n) {
  if (n > 0) ScrollViewDown(n);
}

// The selection end moves along with the cursor, so any selection collapses.
void MoveCursorTo(int row, int column) {
  g_TextCursor.row = g_TextCursor.selectionRow = row;
  g_TextCursor.column = g_TextCursor.selectionColumn = column;
}

int FirstLineOfCursorBlock() {
  int row = std::clamp(g_TextCursor.row, 0, kPageRows - 1);
  while (row > 0 && g_PageStore.GetLine(row - 1)->blockId == g_TextCursor.blockId) --row;
  return row;
}

// Stops at the first empty line, even if later lines of the block hold cells.
int LastUsedLineOfCursorBlock() {
  int row = std::clamp(g_TextCursor.row, 0, kPageRows - 1);
  while (row + 1 < kPageRows && g_PageStore.GetLine(row + 1)->blockId == g_TextCursor.blockId &&
         g_BidiLineLength(row + 1) > 0)
    ++row;
  return row;
}

// Forward (true) brings later text of the crawl line into view.
void PageCrawl(bool forward) {
  TextLine* line = g_PageStore.GetLine(0);
  const bool rtl = (line->flags & 1) != 0;
  const int width = std::max(g_PageMargins.right - g_PageMargins.left, 0);
  int dx;
  if (forward) {  // not past the point where the line's end reaches the far margin
    const int end = g_PageStore.MeasureLine(0, g_PageStore.GetLineLength(0, 1), nullptr, nullptr, nullptr);
    // With margins 100 and 700 and a left-to-right end at 1000, the first call moves by -600 and
    // the next by -300, which puts the end on the left margin.
    dx = rtl ? std::min(width, g_PageMargins.right - end) : -std::min(width, end - g_PageMargins.left);
    // An end already past the far margin gives the wrong sign; 0 keeps the key from moving the
    // line backwards.
    if (rtl ? dx < 0 : dx > 0) dx = 0;
  } else {  // not before the line's start position
    dx = rtl ? -std::min(width, line->x - g_PageMargins.left) : std::min(width, g_PageMargins.left - line->x);
    if (rtl ? dx > 0 : dx < 0) dx = 0;
  }
  if (dx == 0) return;
  line->x += dx;
  g_PageStore.MarkLineChanged(0, 1);
  g_PageStoreHooks.invalidate_all_rows(0);
}

}  // namespace

void ScrollToShowLine(int row) {
  if (g_PageStore.GetLine(row) == nullptr) return;
  if (IsRollPage()) {
    RollOn(g_PageStore.LineBottom(row) - g_PageMargins.bottom);
  } else if (g_PageStore.LineTop(row) > g_PageMargins.bottom && g_TextCursor.row > 0) {
    MoveCursorTo(g_TextCursor.row - 1, g_TextCursor.column);
    const TextLine* line = g_PageStore.GetLine(g_TextCursor.row);
    // A line that belongs to no block has a negative number; the cursor then takes block 0.
    g_TextCursor.blockId = line->blockId >= 0 ? line->blockId : 0;
  }
}

void ScrollBackToShowLine(int row) {
  if (g_PageStore.GetLine(row) == nullptr || !IsRollPage()) return;
  // The cap at rollScroll keeps the view from going back beyond its unscrolled position.
  RollBack(std::min(g_PageMargins.top - g_PageStore.LineTop(row), g_TextCursor.rollScroll));
}

void ScrollCrawlToColumn(int row, int column) {
  TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr || column < 0) return;
  const int32_t before = line->x;
  // Whole steps at once; tabs make the pen depend on x, so look again.
  for (int pass = 0; pass < 4; ++pass) {
    const int x = g_PageStore.MeasureLine(row, column, nullptr, nullptr, nullptr);
    if (x > g_PageMargins.right)
      line->x -= (x - g_PageMargins.right + kCrawlStep - 1) / kCrawlStep * kCrawlStep;
    else if (x < g_PageMargins.left)
      line->x += (g_PageMargins.left - x + kCrawlStep - 1) / kCrawlStep * kCrawlStep;
    else
      break;
  }
  if (line->x == before) return;
  g_PageStore.MarkLineChanged(row, 1);
  g_PageStoreHooks.invalidate_all_rows(row);
}

void PageUpKey() {
  if (IsRollPage()) {
    RollBack(std::min(g_PageMargins.bottom - g_PageMargins.top, g_TextCursor.rollScroll));
  } else if (IsCrawlPage()) {
    PageCrawl(false);
  } else {
    MoveCursorTo(FirstLineOfCursorBlock(), 0);
  }
}

void PageDownKey() {
  if (IsRollPage()) {
    // Negative when the text already ends above the bottom margin, and then nothing rolls.
    const int left = g_PageStore.GetLastLineBottom() - g_PageMargins.bottom;
    RollOn(std::min(g_PageMargins.bottom - g_PageMargins.top, left));
  } else if (IsCrawlPage()) {
    PageCrawl(true);
  } else {
    const int row = LastUsedLineOfCursorBlock();
    // A full line has no column after its last cell, so the cursor stays on that cell.
    MoveCursorTo(row, std::min(g_BidiLineLength(row), kLineColumns - 1));
  }
}

void UndoRollScroll() {
  if (g_TextCursor.rollScroll > 0) RollBack(g_TextCursor.rollScroll);
  if (g_TextCursor.rollScroll < 0) RollOn(-g_TextCursor.rollScroll);
}
