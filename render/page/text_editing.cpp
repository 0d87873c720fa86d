/*
 * Edits the page's text cells at one shared cursor, and moves that cursor. Typing inserts or
 * overwrites a cell, has it redrawn and then advances the cursor, while deletions of text run
 * through DeleteRange, which closes gaps and joins lines. Inserting or deleting a line shifts
 * whole TextLine records, whose block numbers own the cells, and is followed by layout and redraw
 * through g_PageStoreHooks. On a crawl page the cursor scrolls its line sideways instead of going
 * on to the next one. A static object at the end installs InsertCharacter as the store's insertion
 * hook.
 */
#include "render/page/text_editing.h"

#include <algorithm>
#include <utility>

#include "render/page/bidi_line_order.h"
#include "render/page/measured_editing.h"
#include "render/page/message_funnel.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/prompt_table.h"
#include "render/page/typed_character_redraw.h"
#include "render/page/view_scrolling.h"

const char kTextBufferFull[] = "TEXT BUFFER FULL";

namespace {

constexpr int kLastLineColumn = kLineColumns - 1;
constexpr int kMaxTypingPenX = 2000;
constexpr int kLastCrawlColumn = kCrawlColumns - 1;
constexpr uint32_t kAllChanged = 0xFFFFFFFF;

int LastColumn() { return IsCrawlPage() ? kLastCrawlColumn : kLastLineColumn; }

int LineLength(int row) { return g_BidiLineLength(row); }

// Gives up what a dropped cell holds: its cached rendering and its logo.
void ReleaseDropped(const TextObject& cell) {
  if (cell.cacheEntry != 0) g_PageStoreHooks.drop_cache_entry(cell.cacheEntry);
  if (IsLogoFace(cell.face)) g_PageStoreHooks.release_logo(LogoNumberOfFace(cell.face));
}

// Reading an unallocated place can yield the shared empty cell, and a write to that would show up
// in other empty places. Null here means there is nothing of its own to change, so callers skip
// the cell.
TextObject* WritableCell(int row, int column) {
  TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0);
  if (cell && !g_PageStore.IsSharedEmptyCell(cell)) return cell;
  return nullptr;
}

void Relayout(int row) {
  g_PageStoreHooks.layout_lines(row, -1);
  g_PageStoreHooks.invalidate_all_rows(row);
}

// Collapses the selection onto the cursor but leaves blockId alone; a caller that may enter
// another block must update it, usually with JoinCursorBlock.
void MoveCursor(int row, int column) {
  g_TextCursor.row = row;
  g_TextCursor.column = column;
  g_TextCursor.selectionRow = row;
  g_TextCursor.selectionColumn = column;
}

// Whether the pen x before `column` lies past the margin the line runs to.
bool PenPastMargin(int row, int column) {
  const int x = g_PageStore.MeasureLine(row, column, nullptr, nullptr, nullptr);
  // Flag bit 0 marks a right-to-left line, whose pen runs towards the left margin.
  return (g_PageStore.GetLine(row)->flags & 1) ? x < g_PageMargins.left : x > g_PageMargins.right;
}

void JoinCursorBlock(int row) {
  const TextLine* line = g_PageStore.GetLine(row);
  // A line that belongs to no block has a negative id, as DeleteLine gives the last row; the
  // cursor then takes block 0.
  g_TextCursor.blockId = line && line->blockId >= 0 ? line->blockId : 0;
}

// Moves line `from`'s blocks to line `to` (whose blocks are free).
void MoveLine(int from, int to) {
  *g_PageStore.GetLine(to) = *g_PageStore.GetLine(from);
  // The copy now owns the blocks. Left in both lines, the same numbers would let freeing one line
  // take away the other's cells.
  for (uint16_t& n : g_PageStore.GetLine(from)->blocks) n = 0;
}

}  // namespace

void FreeLineBlocks(int row) { FreeBlocksFrom(row, 0); }

// Works on a record by pointer and zeroes each number, so a second call frees nothing twice.
void FreeBlocksOfLine(TextLine* line) {
  if (line == nullptr) return;
  for (uint16_t& n : line->blocks) {
    if (n != 0) g_PageStore.FreeBlock(n);
    n = 0;
  }
}

void FreeBlocksFrom(int row, int column) {
  if (row < 0 || row >= kPageRows) return;
  // Rounds up, so a block that also holds cells before the column is kept. With 10 cells to a
  // block, column 11 gives 20 / 10 = 2 and block 1 stays, while column 10 gives 1 and frees it.
  for (int g = (std::max(column, 0) + kCellsPerBlock - 1) / kCellsPerBlock; g < kBlocksPerLine; ++g)
    g_PageStore.FreeLineBlock(row, g);
}

bool IsEndOfEmptyBlock(const TextObject* cell) {
  return cell == g_PageStore.SharedEmptyBlock().cells + kCellsPerBlock;
}

bool IsInsertMode() { return (GetPromptValueInternal(16) & 1) != 0; }

// Places the character at the cursor and ripples the old cells right, without moving the cursor.
// Inserting x at column 1 of "abc" stores x and carries b, stores b and carries c, then stores c
// and carries an empty cell, which ends the loop. An empty cell inside the line absorbs the shift
// in the same way. False means that not even the first cell could be had.
bool InsertCharacter(uint16_t code) {
  int row = g_TextCursor.row, column = g_TextCursor.column;
  TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, column);
  if (cell == nullptr) {
    ShowMessage(kTextBufferFull, -1);
    return false;
  }
  // The new character inherits the attributes of the cell it pushes aside, unless that cell is
  // empty or its face lies above the typefaces; then the current attributes apply.
  TextObject carried = *cell;
  if (carried.face == 0 || carried.face > kLastTypeface)
    g_PageStore.ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, &carried);
  carried.code = code;
  carried.form = 0;
  carried.changeBits = kAllChanged;
  // The cached rendering still belongs to the displaced cell; sharing the entry would have it
  // given up twice.
  carried.cacheEntry = 0;

  const int last = LastColumn();
  for (;;) {
    std::swap(carried, *cell);
    if (carried.face == 0) break;  // an empty cell was pushed out
    if (++column > last) {
      ReleaseDropped(carried);
      break;
    }
    cell = g_PageStore.GetOrAllocateTextObject(row, column);
    if (cell == nullptr) {
      // With no room for the next cell, the carried one is lost and must give up what it holds;
      // the new character is already in place, so the result is still true.
      ReleaseDropped(carried);
      break;
    }
  }
  if (g_TextCursor.column < last) {
    // The new character took over the kern and vertical offset of the cell it displaced, so they
    // are cleared there to avoid applying them twice.
    if (TextObject* next = WritableCell(row, g_TextCursor.column + 1)) {
      next->spare = 0;
      next->kern = 0;
      next->verticalOffset = 0;
    }
  }
  g_PageStore.MarkLineChanged(row, 1);
  return true;
}

TextObject* OverwriteCharacter(uint16_t code) {
  TextObject* cell = g_PageStore.GetOrAllocateTextObject(g_TextCursor.row, g_TextCursor.column);
  if (cell == nullptr) return nullptr;
  g_PageStore.SetObjectCode(code, cell);
  g_PageStore.MarkLineChanged(g_TextCursor.row, 1);
  return cell;
}

void TypeCharacter(uint16_t code) {
  const int row = g_TextCursor.row, column = g_TextCursor.column;
  if (column < LineLength(row)) {
    const TextObject* here = g_PageStore.GetTextObject(row, column);
    // A tab under the cursor is pushed along rather than replaced, even in overwrite mode.
    if (IsInsertMode() || (here && here->code == '\t'))
      InsertCharacter(code);
    else
      OverwriteCharacter(code);
  } else {
    OverwriteCharacter(code);
  }
  // Needs the position typed at, so it runs before the cursor moves.
  RedrawTypedCharacter(row, column);
  // Spaces go through CursorForward, which wraps at the page margin; other characters may run past
  // the margin and wrap only at the limits below.
  if (code != ' ' && !IsCrawlPage()) {
    // On to the next line past the last column or once the pen leaves the
    // drawable width.
    const int x = column < kLastLineColumn ? g_PageStore.MeasureLine(row, column + 1, nullptr, nullptr, nullptr) : -1;
    if (x > kMaxTypingPenX || x < 0)
      CursorNextLine(-1);
    else
      MoveCursor(row, column + 1);
  } else {
    CursorForward(-1);
  }
}

void InsertSpace() {
  InsertCharacter(' ');
  g_PageStore.MarkLineChanged(g_TextCursor.row, 1);
}

void Backspace() {
  if (g_TextCursor.row == 0 && g_TextCursor.column == 0) return;
  CursorBackward();
  const int row = g_TextCursor.row, column = g_TextCursor.column;
  // Insert mode closes the gap. Overwrite mode blanks the cell in place and keeps its kern and
  // vertical offset, so the spacing set there survives.
  if (IsInsertMode()) {
    DeleteRange(row, column, row, column);
    return;
  }
  if (TextObject* cell = WritableCell(row, column)) {
    const int16_t kern = cell->kern, offset = cell->verticalOffset;
    g_PageStore.ClearCell(cell);
    cell->kern = kern;
    cell->verticalOffset = offset;
  }
  g_PageStore.MarkLineChanged(row, 1);
}

void CursorForward(int flag) {
  const int row = g_TextCursor.row, column = g_TextCursor.column + 1;
  if (IsCrawlPage()) {
    MoveCursor(row, std::min(column, LastColumn()));
    ScrollCrawlToColumn(row, g_TextCursor.column);
    return;
  }
  // Within the existing text the cursor may pass the margin; only at or beyond the text's end does
  // the margin send it to the next line.
  if (column > kLastLineColumn || (column >= LineLength(row) && PenPastMargin(row, column))) {
    CursorNextLine(flag);
    return;
  }
  MoveCursor(row, column);
}

void CursorBackward() {
  const int row = g_TextCursor.row, column = g_TextCursor.column - 1;
  if (column >= 0) {
    MoveCursor(row, column);
    if (IsCrawlPage()) ScrollCrawlToColumn(row, column);
  } else if (!IsCrawlPage() && row > 0) {
    MoveCursor(row - 1, std::min(LineLength(row - 1), kLastLineColumn));
    JoinCursorBlock(row - 1);
  }
}

// A nonzero flag lets the cursor's block grow: if the next line belongs to another block, a new
// line is inserted before it. With flag 0 the cursor just enters that line. The last row of the
// page is never entered from here.
void CursorNextLine(int flag) {
  if (IsCrawlPage() || g_TextCursor.row >= kPageRows - 2) return;
  const int row = g_TextCursor.row + 1;
  const TextLine* line = g_PageStore.GetLine(row);
  if (flag != 0 && line->blockId != g_TextCursor.blockId) {
    const int32_t x = g_PageStore.GetLine(row - 1)->x;
    InsertLine(row, g_TextCursor.blockId);
    // InsertLine takes x only from a line below in the same block, which is not the case here, so
    // the line above supplies it.
    g_PageStore.GetLine(row)->x = x;
  }
  MoveCursor(row, 0);
  JoinCursorBlock(row);
  ScrollToShowLine(row);
}

void CursorPreviousLine() {
  if (g_TextCursor.row <= 0) return;
  MoveCursor(g_TextCursor.row - 1, std::min(g_TextCursor.column, kLastLineColumn));
  JoinCursorBlock(g_TextCursor.row);
  ScrollBackToShowLine(g_TextCursor.row);
}

// Works in stages: first to column 0, then to the first line of the block, and from there to block
// 0. A crawl page skips the first stage and has its line set back to the left margin.
void CursorHome() {
  if (g_TextCursor.column != 0 && !IsCrawlPage()) {
    MoveCursor(g_TextCursor.row, 0);
    return;
  }
  UndoRollScroll();
  if (IsCrawlPage()) {
    g_PageStore.SetLineX(0, g_PageMargins.left);
    g_PageStore.MarkLineChanged(0, 1);
    g_PageStoreHooks.invalidate_all_rows(0);
  }
  int row = g_TextCursor.row;  // the first line of the cursor's block
  while (row > 0 && g_PageStore.GetLine(row - 1)->blockId == g_TextCursor.blockId) --row;
  if (row == g_TextCursor.row && g_TextCursor.blockId != 0) {
    g_TextCursor.blockId = 0;  // already there: on to the first line of block 0
    for (row = 0; row < g_TextCursor.row && g_PageStore.GetLine(row)->blockId != 0; ++row) {
    }
  }
  MoveCursor(row, 0);
}

void CursorEnd() {
  const int row = g_TextCursor.row;
  const int end = std::min(LineLength(row), LastColumn());
  if (g_TextCursor.column != end || IsCrawlPage()) {
    MoveCursor(row, end);
    if (IsCrawlPage()) ScrollCrawlToColumn(row, end);
    return;
  }
  int last = row;
  // Stops at the first empty line, even if the block has text further down.
  while (last + 1 < kPageRows && g_PageStore.GetLine(last + 1)->blockId == g_TextCursor.blockId &&
         LineLength(last + 1) > 0)
    ++last;
  if (last == row && g_TextCursor.blockId != 0) {
    g_TextCursor.blockId = 0;  // already there: on to the last line of block 0
    for (int r = kPageRows - 1; r >= 0; --r) {
      if (g_PageStore.GetLine(r)->blockId == 0 && LineLength(r) > 0) {
        last = r;
        break;
      }
    }
  }
  MoveCursor(last, std::min(LineLength(last), kLastLineColumn));
}

// The arrow keys follow the direction seen on screen, so they swap in a right-to-left line. They
// pass flag 0, so moving never inserts a line.
void CursorRightKey() {
  if (g_PageStore.GetLine(g_TextCursor.row)->flags & 1)
    CursorBackward();
  else
    CursorForward(0);
}

void CursorLeftKey() {
  if (g_PageStore.GetLine(g_TextCursor.row)->flags & 1)
    CursorForward(0);
  else
    CursorBackward();
}

void NudgeLineLeft(int row) {
  if (TextLine* line = g_PageStore.GetLine(row)) {
    line->x -= 500;
    g_PageStore.MarkLineChanged(row, 1);
  }
}

void NudgeLineRight(int row) {
  if (TextLine* line = g_PageStore.GetLine(row)) {
    // Never leaves the line starting right of the left margin: with the margin at 100, x = -300
    // becomes 100, not 200.
    line->x = std::min<int32_t>(line->x + 500, g_PageMargins.left);
    g_PageStore.MarkLineChanged(row, 1);
  }
}

void InsertLineAt(int row) {
  if (row < 0 || row >= kPageRows) return;
  // The last line falls off the page, so its blocks are freed before its record is overwritten.
  // The shift then runs bottom up, copying each line before it is replaced.
  FreeLineBlocks(kPageRows - 1);
  for (int r = kPageRows - 1; r > row; --r) MoveLine(r - 1, r);
  g_PageStore.ResetLine(row);
  g_PageStore.MarkLinesChangedFrom(row);
}

void InsertTopLine(int block_id, int32_t y, int32_t x) {
  InsertLineAt(0);
  TextLine* line = g_PageStore.GetLine(0);
  line->blockId = static_cast<int16_t>(block_id);
  line->y = y;
  line->x = x;
  g_TextCursor.blockId = block_id;
}

// Deletes the block's lines, or without `all` just the empty ones at its end, and returns how many
// are left. Three lines with the last one empty give 2.
int DeleteBlockLines(int block_id, bool all) {
  int last = -1, count = 0;
  for (int row = 0; row < kPageRows; ++row)
    if (g_PageStore.GetLine(row)->blockId == block_id) last = row, ++count;
  // Going upwards, each deletion shifts only rows already visited.
  for (int row = last; row >= 0 && count > 0; --row) {
    if (g_PageStore.GetLine(row)->blockId != block_id) continue;
    if (!all && LineLength(row) > 0) break;
    DeleteLine(row);
    --count;
  }
  return count;
}

int InsertLine(int row, int block_id) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows) return 0;
  InsertLineAt(row);
  TextLine* line = g_PageStore.GetLine(row);
  line->blockId = static_cast<int16_t>(block_id);
  if (row + 1 < kPageRows) {
    const TextLine* below = g_PageStore.GetLine(row + 1);
    // A line joining the block below takes its metrics and x before the layout runs, so the layout
    // does not work with reset values.
    if (below->blockId == block_id) {
      line->ascent = below->ascent;
      line->descent = below->descent;
      line->spaceAbove = below->spaceAbove;
      line->spaceBelow = below->spaceBelow;
      line->x = below->x;
    }
  }
  Relayout(row);
  g_PageStoreHooks.update_all_row_states();
  return -1;
}

void InsertLineAtCursor() {
  InsertLine(g_TextCursor.row, g_TextCursor.blockId);
  MoveCursor(g_TextCursor.row, 0);
}

void DeleteLine(int row) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows) return;
  // Copied by value because the shift overwrites the record; after the blocks are freed, only its
  // id and metrics may be used. A first line with ascent 20, descent 5 and spaces 3 and 2 moves
  // the rest of its block by -31.
  const TextLine gone = *g_PageStore.GetLine(row);
  const bool first_of_block = gone.blockId > 0 && (row == 0 || g_PageStore.GetLine(row - 1)->blockId != gone.blockId);
  FreeLineBlocks(row);
  for (int r = row; r + 1 < kPageRows; ++r) MoveLine(r + 1, r);
  g_PageStore.ResetLine(kPageRows - 1);
  g_PageStore.GetLine(kPageRows - 1)->blockId = -1;
  // The layout keeps a block's first baseline: the lines left move up into
  // the deleted line's place themselves.
  if (first_of_block && g_PageStore.GetLine(row)->blockId == gone.blockId)
    g_PageStore.OffsetBlockLines(-(gone.ascent + gone.descent + gone.spaceAbove + gone.spaceBelow + 1), gone.blockId);
  JoinCursorBlock(g_TextCursor.row);
  g_PageStore.MarkLinesChangedFrom(row);
  Relayout(row);
  g_PageStoreHooks.update_all_row_states();
}

// Moves the cells from `column` on to a new line below in the same block. A false result can
// follow a partial move, with the cells already moved staying on the new line.
bool SplitLine(int row, int column) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows - 1) return false;
  column = std::clamp(column, 0, kLineColumns);
  const TextLine* line = g_PageStore.GetLine(row);
  const int32_t x = line->x;
  const int16_t block_id = line->blockId;
  InsertLine(row + 1, block_id);
  g_PageStore.GetLine(row + 1)->x = x;
  const int length = g_PageStore.GetLineLength(row, 1);  // trailing blanks move too
  for (int from = column, to = 0; from < length; ++from, ++to) {
    TextObject* source = WritableCell(row, from);
    // Places without a cell of their own are skipped, since the new line is already empty there.
    if (source == nullptr) continue;
    TextObject* target = g_PageStore.GetOrAllocateTextObject(row + 1, to);
    if (target == nullptr) {
      ShowMessage(kTextBufferFull, -1);
      return false;
    }
    *target = *source;
    *source = TextObject{};
  }
  g_PageStore.ClearLineFrom(row, column == 0 ? 0 : column);
  // Written again after the clearing, so the emptied line stays in its block.
  if (column == 0) g_PageStore.GetLine(row)->blockId = block_id;
  g_PageStore.MarkLineChanged(row, 1);
  ResetSpaceAbove(row + 1);
  ResetSpaceBelow(row + 1);
  return true;
}

bool JoinLines(int row) { return JoinLinesAt(row, LineLength(row)); }

// Moves the next line's cells to `start` and beyond, then deletes that line. Cells that would land
// past the last column are dropped, giving up their cache entry and logo.
bool JoinLinesAt(int row, int start) {
  if (IsCrawlPage() || row < 0 || row >= kPageRows - 1) return false;
  const int length = LineLength(row + 1);
  for (int from = 0; from < length; ++from) {
    TextObject* source = WritableCell(row + 1, from);
    if (source == nullptr) continue;
    if (start + from > kLastLineColumn) {
      ReleaseDropped(*source);
      *source = TextObject{};
      continue;
    }
    TextObject* target = g_PageStore.GetOrAllocateTextObject(row, start + from);
    if (target == nullptr) {
      ShowMessage(kTextBufferFull, -1);
      return false;
    }
    *target = *source;
    *source = TextObject{};
  }
  DeleteLine(row + 1);
  g_PageStore.MarkLineChanged(row, 1);
  return true;
}

// Both ends are inclusive and may come in either order.
void DeleteRange(int row1, int column1, int row2, int column2) {
  if (row2 < row1 || (row2 == row1 && column2 < column1)) {
    std::swap(row1, row2);
    std::swap(column1, column2);
  }
  if (row1 < 0 || row2 >= kPageRows || column1 < 0 || column2 < 0) return;
  int kern = 0, offset = 0;
  auto delete_cells = [&](int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
      // Always reads and deletes at `first`, because each deletion moves the following cells left.
      if (const TextObject* cell = g_PageStore.GetTextObject(row, first)) {
        kern += cell->kern;
        offset += cell->verticalOffset;
      }
      g_PageStore.DeleteCharacter(row, first);
    }
  };
  if (row1 == row2) {
    delete_cells(row1, column1, std::min(column2, LastColumn()));
  } else {
    // The index stays fixed as lines move up: for rows 2 to 5, row 3 is deleted twice, and the old
    // row 5 is then row 3.
    for (int r = row1 + 1; r < row2; ++r) DeleteLine(row1 + 1);
    delete_cells(row1 + 1, 0, std::min(column2, kLastLineColumn));
    delete_cells(row1, column1, kLastLineColumn);
    JoinLinesAt(row1, column1);
  }
  // The cell that closes the gap receives the removed cells' adjustments: kerns of 3 and -1 add 2
  // to its own.
  if (TextObject* first = WritableCell(row1, column1)) {
    first->kern = static_cast<int16_t>(first->kern + kern);
    first->verticalOffset = static_cast<int16_t>(first->verticalOffset + offset);
  }
  g_PageStore.MarkLineChanged(row1, 1);
}

void DeleteToPageEnd() {
  // Trailing empty lines are left out, so the range ends at the last character on the page.
  int last = kPageRows - 1;
  while (last > g_TextCursor.row && LineLength(last) == 0) --last;
  const int end = LineLength(last);
  if (last > g_TextCursor.row || g_TextCursor.column < end)
    DeleteRange(g_TextCursor.row, g_TextCursor.column, last, std::max(end - 1, 0));
  Relayout(g_TextCursor.row);
}

void DeleteToLineEnd() {
  const int row = g_TextCursor.row;
  const int length = LineLength(row);
  if (g_TextCursor.column < length)
    DeleteRange(row, g_TextCursor.column, row, length - 1);
}

namespace {

struct InsertHookRegistration {
  InsertHookRegistration() {
    // The hook returns nothing, so the success flag is dropped here.
    g_PageStoreHooks.insert_character = [](uint16_t code) { InsertCharacter(code); };
  }
} insert_hook_registration;

}  // namespace
