/*
 * Builds the visual order of a page row and shapes its Arabic cells in one walk over the row.
 * BuildBidiOrder takes the length from g_BidiLineLength, feeds each cell's direction to a
 * BidiRunReverser and picks each form from the joining types of the cell and its neighbours. The
 * page store reaches the map through a hook registered during static construction, which rebuilds
 * only when the order describes another row.
 */
#include "render/page/bidi_line_order.h"

#include <algorithm>

#include "render/page/bidi_tables.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"

namespace {

bool IsTypefaceCell(const TextObject* cell) {
  return cell && cell->face >= 1 && cell->face <= kLastTypeface;
}

int RowLength(int row) {
  for (int column = kLineColumns - 1; column >= 0; --column) {
    const TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 1);
    if (cell && cell->code != 0 && cell->code != ' ') return column + 1;
  }
  return 0;
}

// Until the layout registers its measure: the column after the last cell
// that is neither empty nor a space; a crawl keeps its one line in row 0.
int CountUsedColumns(int row) {
  if (!IsCrawlPage()) return RowLength(row);
  if (row != 0) return 0;
  // Rows are searched from the bottom, so the first one with content fixes the length: row 2
  // ending after 5 columns gives 2 * kLineColumns + 5.
  for (int line = kPageRows - 1; line >= 0; --line)
    if (const int n = RowLength(line)) return line * kLineColumns + n;
  return 0;
}

int MapVisualColumn(BidiOrder* order, int row, int column) {
  if (order->row != row) BuildBidiOrder(g_PageStore, row, order);
  return LogicalColumnOf(column, order);
}

struct HookRegistration {
  HookRegistration() { g_PageStoreHooks.map_visual_column = MapVisualColumn; }
} hook_registration;

}  // namespace

int (*g_BidiLineLength)(int row) = CountUsedColumns;

int CellDirection(const TextObject* cell) {
  return IsTypefaceCell(cell) ? CodeDirection(cell->code) : kNeutral;
}

int CellJoiningType(const TextObject* cell) {
  return IsTypefaceCell(cell) ? CodeJoiningType(cell->code) : 0;
}

void SetPresentationForm(TextObject* cell, int form) {
  const uint16_t shaped = IsTypefaceCell(cell) ? PresentationFormOf(cell->code, form) : 0;
  // An unchanged form must not set kAttrCode, since that bit makes the cache drop every variant of
  // the cell.
  if (cell->form == shaped) return;
  cell->form = shaped;
  cell->changeBits |= kAttrCode;  // the cache renders the new form
}

int BuildBidiOrder(CPageStore& store, int row, BidiOrder* order) {
  if (row < 0 || row >= kPageRows) return 0;
  order->reordered = 0;
  const int n = std::clamp(g_BidiLineLength(row), 0, kBidiOrderEntries);
  const int previous = std::clamp(order->count, 0, kBidiOrderEntries);
  // Entries left over from a longer earlier row are cleared before count shrinks.
  if (previous > n) std::fill(order->entries + n, order->entries + previous, 0);
  order->row = row;
  order->count = n;
  if (n == 0) return 0;

  TextLine* line = store.GetLine(row);
  BidiRunReverser runs(order, kNeutral);
  TextObject* cell = store.GetTextObject(row, 0, nullptr, 1);
  int previous_joining = 0;
  for (int i = 0; i < n; ++i) {
    TextObject* next = i + 1 < n ? store.GetTextObject(row, i + 1, nullptr, 1) : nullptr;
    const int direction = CellDirection(cell);
    // Visit returns true at most once here, so flags takes the first strong direction and keeps
    // its old value when every cell is neutral.
    if (runs.Visit(i, direction)) line->flags = static_cast<uint8_t>(direction);
    const int joining = CellJoiningType(cell);
    if (cell) SetPresentationForm(cell, ContextualForm(joining, previous_joining, CellJoiningType(next)));
    previous_joining = joining;
    cell = next;
  }
  runs.Finish();
  return n;
}
