#include "render/page/measured_editing.h"

#include <algorithm>
#include <cstdint>

#include "render/page/bidi_line_order.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/text_editing.h"

namespace {

int PenX(int row, int column) { return g_PageStore.MeasureLine(row, column, nullptr, nullptr, nullptr); }

bool IsRightToLeftRow(int row) {
  const TextLine* line = g_PageStore.GetLine(row);
  return line != nullptr && (line->flags & 1) != 0;
}

void MoveCursorTo(int row, int column) {
  g_TextCursor.row = g_TextCursor.selectionRow = row;
  g_TextCursor.column = g_TextCursor.selectionColumn = column;
}

// The column under x, or the line's start or end when x lies outside its cells.
int NearestColumn(int row, int x) {
  const int column = ColumnAtX(row, x);
  if (column >= 0) return column;
  const TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr) return 0;
  const int start = LinePenStart(*line);
  const bool before = IsRightToLeftRow(row) ? x > start : x < start;
  return before ? 0 : std::min(g_BidiLineLength(row), kLineColumns - 1);
}

void Relayout(int row, const TextLine& line) {
  g_PageStoreHooks.layout_lines(row, line.blockId);
  g_PageStoreHooks.invalidate_all_rows(row);
  g_PageStoreHooks.update_all_row_states();
}

int16_t ToInt16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The measured ascent and descent, and whether the line draws above and below.
struct Measured {
  int ascent, descent;
  bool draws_above, draws_below;
};

Measured MeasureRow(int row) {
  CharacterExtents extents{};
  g_PageStore.MeasureLineBox(&extents, row);
  return {extents.ascent, extents.descent, extents.above > 0, extents.below > 0};
}

// Shared by both sides: `extent` is the ascent or descent, `space` its space.
void ChangeSpace(int row, int amount, int16_t TextLine::*extent, int16_t TextLine::*space, int measured) {
  TextLine& line = *g_PageStore.GetLine(row);
  int e = line.*extent, s = line.*space;
  if (amount < 0) {
    const int take = std::clamp(e - measured, 0, -amount);
    e -= take;
    s += amount + take;
  } else {
    s += amount;
    if (s > 0) {
      e += s;
      s = 0;
    }
  }
  line.*extent = ToInt16(e);
  line.*space = ToInt16(s);
  g_PageStore.MarkLineChanged(row, 1);
  Relayout(row, line);
}

}  // namespace

int ColumnAtX(int row, int x) {
  if (g_PageStore.GetLine(row) == nullptr) return -1;
  const int n = g_BidiLineLength(row);
  int from = PenX(row, 0);
  for (int column = 0; column < n; ++column) {
    const int to = PenX(row, column + 1);
    if (x >= std::min(from, to) && x < std::max(from, to)) return column;
    from = to;
  }
  return -1;
}

void CursorUpKey() {
  if (g_TextCursor.row <= 0) return;
  const int x = PenX(g_TextCursor.row, g_TextCursor.column);
  CursorPreviousLine();
  MoveCursorTo(g_TextCursor.row, NearestColumn(g_TextCursor.row, x));
}

void CursorDownKey() {
  const int row = g_TextCursor.row;
  const int x = PenX(row, g_TextCursor.column);
  CursorNextLine(0);
  if (g_TextCursor.row != row) MoveCursorTo(g_TextCursor.row, NearestColumn(g_TextCursor.row, x));
}

void TabKey() {
  const int row = g_TextCursor.row, column = g_TextCursor.column;
  const bool rtl = IsRightToLeftRow(row);
  const int stop = g_PageStore.NextTabStop(PenX(row, column), row);
  if (stop == 0) {
    CursorNextLine(-1);
    return;
  }
  const int length = g_BidiLineLength(row);
  if (column < length && !IsInsertMode()) {
    for (int c = column + 1; c <= length && c < kLineColumns; ++c) {
      const int x = PenX(row, c);
      if (rtl ? x <= stop : x >= stop) {
        MoveCursorTo(row, c);
        return;
      }
    }
    MoveCursorTo(row, std::min(length, kLineColumns - 1));
  }
  if (g_TextCursor.column < length && IsInsertMode())
    InsertCharacter('\t');
  else if (OverwriteCharacter('\t') == nullptr)
    return;
  g_PageStore.MarkLineChanged(row, 1);
  CursorForward(-1);
}

void ResetSpaceAbove(int row) {
  TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr) return;
  const Measured m = MeasureRow(row);
  line->ascent = ToInt16(std::max(m.ascent, m.draws_above ? 8 : 17));
  line->spaceAbove = 0;
  g_PageStore.MarkLineChanged(row, 1);
  Relayout(row, *line);
}

void ResetSpaceBelow(int row) {
  TextLine* line = g_PageStore.GetLine(row);
  if (line == nullptr) return;
  const Measured m = MeasureRow(row);
  line->descent = ToInt16(std::max(m.descent, m.draws_below ? 3 : 6));
  line->spaceBelow = 0;
  g_PageStore.MarkLineChanged(row, 1);
  Relayout(row, *line);
}

void ChangeSpaceAbove(int row, int amount) {
  if (g_PageStore.GetLine(row) == nullptr) return;
  if (amount == 0) return ResetSpaceAbove(row);
  ChangeSpace(row, amount, &TextLine::ascent, &TextLine::spaceAbove, MeasureRow(row).ascent);
}

void ChangeSpaceBelow(int row, int amount) {
  if (g_PageStore.GetLine(row) == nullptr) return;
  if (amount == 0) return ResetSpaceBelow(row);
  ChangeSpace(row, amount, &TextLine::descent, &TextLine::spaceBelow, MeasureRow(row).descent);
}
