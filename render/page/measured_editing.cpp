#include "render/page/measured_editing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render/page/bidi_line_order.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"
#include "render/page/message_funnel.h"
#include "render/page/page_margins.h"
#include "render/page/page_store_hooks.h"
#include "render/page/pen_walk.h"
#include "render/page/selection_editing.h"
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

bool PastMargin(int row, int x) {
  return IsRightToLeftRow(row) ? x < g_PageMargins.left : x > g_PageMargins.right;
}

// The first column whose advance ends past the margin; -1 when the line fits.
int OverflowColumn(int row) {
  for (int c = 0, n = g_PageStore.GetLineLength(row, 1); c < n; ++c)
    if (PastMargin(row, PenX(row, c + 1))) return c;
  return -1;
}

bool SameBlockBelow(int row) {
  const TextLine* line = g_PageStore.GetLine(row);
  const TextLine* next = g_PageStore.GetLine(row + 1);
  return line != nullptr && next != nullptr && next->blockId == line->blockId;
}

// Zeroes a moved cell in place: its cache entry and logo went with the copy.
void ForgetMovedCell(int row, int column) {
  if (TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0)) *cell = TextObject{};
}

// Inserts a space at the start of `row`, keeping the cursor.
bool InsertSpaceAt(int row) {
  const TextCursor saved = g_TextCursor;
  MoveCursorTo(row, 0);
  const bool ok = InsertCharacter(' ');
  g_TextCursor = saved;
  return ok;
}

// Places copies of `count` cells of `row` from `from` at the start of `target`,
// each made room for by inserting a space. False, with `target` as it was,
// when a block cannot be had.
bool PrependCells(int row, int from, int count, int target) {
  const TextCursor saved = g_TextCursor;
  int placed = 0;
  bool ok = true;
  for (int i = count - 1; i >= 0; --i, ++placed) {
    TextObject* next = g_PageStore.GetTextObject(target, 0, nullptr, 0);
    const TextObject kept = next ? *next : TextObject{};
    MoveCursorTo(target, 0);
    g_TextCursor.blockId = saved.blockId;
    if (!InsertCharacter(' ')) {
      ok = false;
      break;
    }
    *g_PageStore.GetTextObject(target, 0) = *g_PageStore.GetTextObject(row, from + i);
    if (TextObject* after = g_PageStore.GetTextObject(target, 1, nullptr, 0)) {
      after->spare = kept.spare;  // the insertion cleared what belongs to the cell
      after->kern = kept.kern;
      after->verticalOffset = kept.verticalOffset;
    }
  }
  if (!ok) {
    for (; placed > 0; --placed) {
      ForgetMovedCell(target, 0);
      g_PageStore.DeleteCharacter(target, 0);
    }
  }
  g_TextCursor = saved;
  return ok;
}

}  // namespace

int ColumnAtX(int row, int x) {
  if (g_PageStore.GetLine(row) == nullptr) return -1;
  for (PenWalk walk(row, g_BidiLineLength(row)); walk.Next();)
    if (x >= std::min(walk.from, walk.to) && x < std::max(walk.from, walk.to)) return walk.visual;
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

void AdjustLinesSpacing(int amount, int row, int count) {
  for (int r = std::max(row, 0), end = std::min(row + std::max(count, 0), kPageRows); r < end; ++r) {
    if (amount != 0) {
      ChangeSpaceBelow(r, amount);
    } else {
      ResetSpaceAbove(r);
      ResetSpaceBelow(r);
    }
  }
}

bool WrapLine(int row) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows - 1) return false;
  const int overflow = OverflowColumn(row);
  if (overflow <= 0) return false;  // fits, or starts past the margin: wrapping cannot help
  const int text_end = g_PageStore.GetLineLength(row, 0);
  if (overflow >= text_end) {
    // Only blanks after the text run over: they hang in the margin, except on
    // the block's last line, where they start a new line for what follows.
    if (SameBlockBelow(row) || text_end == 0) return false;
    const bool moved = SplitLine(row, text_end);
    if (moved) Relayout(row, *g_PageStore.GetLine(row));
    return moved;
  }
  int start = overflow;  // back to the start of the word that runs over
  while (start > 0 && !IsBlankCell(row, start - 1)) --start;
  if (start == 0) start = std::max(overflow, 1);  // one word wider than the line
  const int end = g_PageStore.GetLineLength(row, 1);
  const int count = end - start;
  if (count <= 0) return false;
  bool moved = false;
  const bool separate = !IsBlankCell(row, end - 1) && g_BidiLineLength(row + 1) > 0 && !IsBlankCell(row + 1, 0);
  if (SameBlockBelow(row) && g_PageStore.GetLineLength(row + 1, 1) + count + int(separate) <= kLineColumns) {
    // Every block the longer line needs first, so that no insertion drops a cell.
    const int needed = g_PageStore.GetLineLength(row + 1, 1) + count + int(separate);
    if (g_PageStore.GetOrAllocateTextObject(row + 1, needed - 1) == nullptr) {
      ShowMessage(kTextBufferFull, -1);
      return false;
    }
    moved = !separate || InsertSpaceAt(row + 1);
    if (moved && !MoveWordToLineStart(row, start, count, row + 1)) {
      if (separate) g_PageStore.DeleteCharacter(row + 1, 0);
      moved = false;
    }
  } else {
    moved = SplitLine(row, start);
  }
  if (moved) Relayout(row, *g_PageStore.GetLine(row));
  return moved;
}

bool MoveWordToLineStart(int row, int from, int count, int target) {
  if (g_PageStore.GetLine(row) == nullptr || g_PageStore.GetLine(target) == nullptr || target == row || from < 0 ||
      count <= 0 || from + count > kLineColumns)
    return false;
  const int needed = g_PageStore.GetLineLength(target, 1) + count;
  if (needed > kLineColumns) return false;
  // Every block the longer line needs first, so that no insertion drops a cell.
  if (g_PageStore.GetOrAllocateTextObject(target, needed - 1) == nullptr) {
    ShowMessage(kTextBufferFull, -1);
    return false;
  }
  if (!PrependCells(row, from, count, target)) return false;
  for (int c = from; c < from + count; ++c) ForgetMovedCell(row, c);
  g_PageStore.TrimTrailingBlocks(row);
  g_PageStore.MarkLineChanged(row, 1);
  g_PageStore.MarkLineChanged(target, 1);
  return true;
}

void WrapFrom(int row) {
  if (IsCrawlPage()) return;
  while (row >= 0 && row < kPageRows - 1 && WrapLine(row)) ++row;
}

namespace {

// One word of the next line (with the blanks before and one after it) moves
// up behind the line's end when it fits before the margin.
bool PullOneWord(int row) {
  const int next = row + 1;
  int count = WordEnd(next, 0) + 1;
  if (count < g_PageStore.GetLineLength(next, 1) && IsBlankCell(next, count)) ++count;
  int end = g_PageStore.GetLineLength(row, 1);
  const bool separate = end > 0 && !IsBlankCell(row, end - 1) && !IsBlankCell(next, 0);
  if (end + int(separate) + count > kLineColumns) return false;
  if (separate) {  // a space between the line's last word and the pulled one
    TextObject* gap = g_PageStore.GetOrAllocateTextObject(row, end);
    if (gap == nullptr) return false;
    *gap = *g_PageStore.GetTextObject(row, end - 1);
    gap->code = ' ';
    gap->form = 0;
    gap->cacheEntry = 0;
    gap->changeBits = 0xFFFFFFFFu;
    ++end;
  }
  const int width = std::abs(PenX(next, WordEnd(next, 0) + 1) - PenX(next, 0));
  if (PastMargin(row, PenX(row, end) + (IsRightToLeftRow(row) ? -width : width))) {
    if (separate) ForgetMovedCell(row, end - 1);
    g_PageStore.TrimTrailingBlocks(row);
    return false;
  }
  int copied = 0;
  for (; copied < count; ++copied) {
    TextObject* target = g_PageStore.GetOrAllocateTextObject(row, end + copied);
    if (target == nullptr) break;
    *target = *g_PageStore.GetTextObject(next, copied);
  }
  if (copied < count) {  // no block: the copies go again, the next line keeps its cells
    for (int c = end - int(separate); c < end + copied; ++c) ForgetMovedCell(row, c);
    g_PageStore.TrimTrailingBlocks(row);
    return false;
  }
  for (int c = 0; c < count; ++c) {
    ForgetMovedCell(next, 0);
    g_PageStore.DeleteCharacter(next, 0);
  }
  return true;
}

void MarkPulled(int row) {
  g_PageStore.MarkLineChanged(row, 1);
  g_PageStore.MarkLineChanged(row + 1, 1);
  Relayout(row, *g_PageStore.GetLine(row));
}

}  // namespace

bool PullWord(int row) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows - 1 || !SameBlockBelow(row) || g_BidiLineLength(row + 1) == 0)
    return false;
  if (!PullOneWord(row)) return false;
  MarkPulled(row);
  return true;
}

bool PullUpWords(int row) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows - 1 || !SameBlockBelow(row)) return false;
  bool moved = false;
  for (;;) {
    if (g_BidiLineLength(row + 1) == 0) {  // emptied by the pulls (an empty line to start with stays)
      if (moved) DeleteLine(row + 1);
      return moved;
    }
    if (!PullOneWord(row)) break;
    moved = true;
  }
  if (moved) MarkPulled(row);
  return moved;
}

void PullUpFrom(int row) {
  if (IsCrawlPage() || g_PageStore.GetLine(row) == nullptr) return;
  const int16_t block = g_PageStore.GetLine(row)->blockId;
  for (; row < kPageRows - 1 && g_PageStore.GetLine(row)->blockId == block; ++row) {
    PullUpWords(row);
    if (g_BidiLineLength(row + 1) == 0) break;
  }
}
