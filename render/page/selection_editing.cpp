/*
 * Edits the cells between the text cursor and the selection end: applies or steps attributes,
 * moves cells or lines, and scales sizes by dragging. GetSelectionRange puts the two ends in order
 * and widens them by a mode, and ForEachCell then visits the written cells. Edits mark the touched
 * rows in g_PageStore, and attribute changes are also gathered in a cell's changeBits, which is
 * how later layout and drawing learn of them. Scaling keeps state between calls:
 * BeginSelectionScale has to run before ScaleSelection, which works from the sizes and the box
 * saved there.
 */
#include "render/page/selection_editing.h"

#include <algorithm>

#include "render/page/bidi_line_order.h"
#include "render/page/measured_editing.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/prompt_table.h"

uint32_t g_SelectionMode = 0;
ScreenRect g_SelectionRectangle = {0, 0, 0, 0};

namespace {

int LastColumn() { return IsCrawlPage() ? kCrawlColumns - 1 : kLineColumns - 1; }

// Positions without a cell of their own may yield one shared empty cell. Writing to it would show
// in all the places that share it, so it counts as missing here.
TextObject* WritableCell(int row, int column) {
  TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0);
  return cell && !g_PageStore.IsSharedEmptyCell(cell) ? cell : nullptr;
}

// Calls `visit` on every written cell of the range, line by line.
template <typename Visit>
void ForEachCell(const SelectionRange& r, Visit visit) {
  // Only the first row starts at first_column and only the last row stops at last_column. A range
  // from (2, 5) to (4, 3) covers row 2 from column 5, the whole of row 3 and columns 0..3 of row
  // 4. A line of length 0 gives last = -1 and is passed over.
  for (int row = std::max(r.first_row, 0); row <= std::min(r.last_row, kPageRows - 1); ++row) {
    const int first = row == r.first_row ? r.first_column : 0;
    int last = g_BidiLineLength(row) - 1;
    if (row == r.last_row) last = std::min(last, r.last_column);
    for (int column = std::max(first, 0); column <= last; ++column)
      if (TextObject* cell = WritableCell(row, column)) visit(row, cell);
  }
}

int FirstLineOfBlock(int row) {
  // The line is read without a null test, so `row` must be on the page; GetSelectionRange clamps
  // its rows before it calls this.
  const int16_t id = g_PageStore.GetLine(row)->blockId;
  while (row > 0 && g_PageStore.GetLine(row - 1)->blockId == id) --row;
  return row;
}

int LastLineOfBlock(int row) {
  const int16_t id = g_PageStore.GetLine(row)->blockId;
  while (row + 1 < kPageRows && g_PageStore.GetLine(row + 1)->blockId == id) ++row;
  return row;
}

// Row 0 is the answer for an empty page too, so the result can be used as a row without a test.
int LastUsedLine() {
  for (int row = kPageRows - 1; row > 0; --row)
    if (g_BidiLineLength(row) > 0) return row;
  return 0;
}

// Looks at the cell to the left, so a blank directly behind a word moves to that word's start,
// while a column behind a blank stays.
int WordStart(int row, int column) {
  while (column > 0 && !IsBlankCell(row, column - 1)) --column;
  return column;
}

// Ties a prompt number to the change bit that stepping it sets.
struct AttributeStep {
  int kind;
  uint32_t bit;
};
// Kinds missing here are refused by StepCellAttribute. Kinds 40, 41, 43 and 44 have no case of
// their own there and reach extent[1], [2], [4] and [5] as kind - 39, so a new kind that is no
// extent needs its own case.
constexpr AttributeStep kSteps[] = {
    {0, kAttrSize},          {1, kAttrAspect},       {2, kAttrSlant},    {3, kAttrRotation},
    {6, kAttrEdgeSize},      {29, kAttrSpread},      {30, kAttrEdgeSpread},
    {38, kAttrSpacing},      {40, 0x400000},         {41, 0x200000},     {43, 0x80000},
    {44, 0x40000},
};

}  // namespace

bool IsBlankCell(int row, int column) {
  const TextObject* cell = g_PageStore.GetTextObject(row, column);
  return cell == nullptr || cell->face == 0 || cell->code == ' ' || cell->code == '\t';
}

int LeadingBlankCount(int row) {
  const int length = g_BidiLineLength(row);
  int n = 0;
  while (n < length && IsBlankCell(row, n)) ++n;
  return n;
}

// First passes over blanks, then walks on while the next cell is not blank. With "ab  cd" in
// columns 0..5, column 0 gives 1 and column 2 gives 5. When just blanks follow, the result is the
// last column.
int WordEnd(int row, int column) {
  const int last = LastColumn();
  while (column < last && IsBlankCell(row, column)) ++column;
  while (column < last && !IsBlankCell(row, column + 1)) ++column;
  return column;
}

SelectionRange GetSelectionRange(uint32_t mode) {
  const TextCursor& c = g_TextCursor;
  // The end that comes first in reading order opens the range, so it does not matter in which
  // direction the selection was made.
  const bool forward =
      c.row < c.selectionRow || (c.row == c.selectionRow && c.column <= c.selectionColumn);
  SelectionRange r = forward ? SelectionRange{c.row, c.column, c.selectionRow, c.selectionColumn}
                             : SelectionRange{c.selectionRow, c.selectionColumn, c.row, c.column};
  r.first_row = std::clamp(r.first_row, 0, kPageRows - 1);
  r.last_row = std::clamp(r.last_row, 0, kPageRows - 1);
  // The order matters: the row moves first, then the column is worked out on the new row. After a
  // block start the column is 0, where WordStart leaves it.
  if (mode & kSelectFromBlockStart) r.first_row = FirstLineOfBlock(r.first_row), r.first_column = 0;
  if (mode & kSelectFromLineStart) r.first_column = 0;
  if (mode & kSelectFromWordStart) r.first_column = WordStart(r.first_row, r.first_column);
  if (mode & kSelectToBlockEnd) r.last_row = LastLineOfBlock(r.last_row);
  if (mode & kSelectToPageEnd) r.last_row = std::max(r.last_row, LastUsedLine());
  // Taken after last_row has moved, so the length is that of the final row; an empty line gives
  // column 0 instead of -1.
  if (mode & (kSelectToBlockEnd | kSelectToPageEnd | kSelectToLineEnd))
    r.last_column = std::max(g_BidiLineLength(r.last_row) - 1, 0);
  if (mode & kSelectToWordEnd) r.last_column = WordEnd(r.last_row, r.last_column);
  return r;
}

void ApplyAttributesToSelection(uint32_t attribute_mask, uint32_t group_mask) {
  // Without a selection mode no cell is touched, even when a range is selected.
  if (!(g_SelectionMode & kSelectAny)) return;
  ForEachCell(GetSelectionRange(g_SelectionMode), [&](int row, TextObject* cell) {
    const uint32_t mask = cell->face > kLastTypeface ? attribute_mask & ~kAttrFace : attribute_mask;
    const uint32_t changed = g_PageStore.ApplyCurrentAttributes(mask, group_mask, cell);
    // Added to the bits already there, so changes still waiting to be handled are not lost.
    cell->changeBits |= changed;
    g_PageStore.MarkLineChanged(row, 1);
  });
}

uint32_t StepCellAttribute(TextObject* cell, int kind, int step) {
  const AttributeStep* found = nullptr;
  for (const AttributeStep& s : kSteps)
    if (s.kind == kind) found = &s;
  if (found == nullptr || cell == nullptr || g_Prompts == nullptr) return 0;
  const PromptEntry& prompt = g_Prompts[kind];
  // With a maximum of 100, 98 stepped by 5 becomes 100. A value already outside the limits is
  // pulled to the nearer one, even by a step of 0.
  auto stepped = [&](int value) { return std::clamp(value + step, int{prompt.minimum}, int{prompt.maximum}); };
  int before, after;
  switch (kind) {
    case 0: before = cell->size, after = stepped(before), cell->size = int16_t(after); break;
    case 1: before = cell->aspect, after = stepped(before), cell->aspect = uint16_t(after); break;
    case 2: before = cell->slant, after = stepped(before), cell->slant = int8_t(after); break;
    case 3: before = cell->rotation, after = stepped(before), cell->rotation = int16_t(after); break;
    case 6: before = cell->edgeSize, after = stepped(before), cell->edgeSize = uint8_t(after); break;
    case 29: before = cell->spread, after = stepped(before), cell->spread = uint8_t(after); break;
    case 30: before = cell->edgeSpread, after = stepped(before), cell->edgeSpread = uint8_t(after); break;
    case 38: before = cell->spacing, after = stepped(before), cell->spacing = int8_t(after); break;
    default: {  // signed extent bytes of the first two groups
      uint8_t& byte = cell->extent[kind - 39];
      // The byte is stored unsigned but means a signed number: 250 is read as -6, and a step of 1
      // stores -5 as 251.
      before = int8_t(byte), after = stepped(before), byte = uint8_t(int8_t(after));
      break;
    }
  }
  // At a limit nothing changes, and the 0 lets the caller leave the line unmarked.
  if (before == after) return 0;
  cell->changeBits |= found->bit;
  return found->bit;
}

void StepSelectionAttribute(int kind, int step) {
  // Mode 0 keeps to the plain selection; g_SelectionMode does not widen it here.
  ForEachCell(GetSelectionRange(0), [&](int row, TextObject* cell) {
    if (StepCellAttribute(cell, kind, step)) g_PageStore.MarkLineChanged(row, 1);
  });
}

namespace {

// The cell after a range's last cell, written when it is missing.
TextObject* CellAfter(const SelectionRange& range) {
  // A range that reaches the last column has no cell behind it, so callers then leave out their
  // balancing step.
  if (range.last_column + 1 > LastColumn()) return nullptr;
  return g_PageStore.GetOrAllocateTextObject(range.last_row, range.last_column + 1);
}

}  // namespace

// An offset carries on to the cells behind it, so the removed sum is added to the next cell and
// the rest of the line keeps its place. Kerns of 3, -1 and 4 leave 6 there.
void ClearSelectionOffsets(const SelectionRange& range) {
  int kern = 0, offset = 0;
  ForEachCell(range, [&](int row, TextObject* cell) {
    kern += cell->kern, offset += cell->verticalOffset;
    cell->kern = cell->verticalOffset = 0;
    g_PageStore.MarkLineChanged(row, 1);
  });
  if (TextObject* after = CellAfter(range)) {
    after->kern = static_cast<int16_t>(after->kern + kern);
    after->verticalOffset = static_cast<int16_t>(after->verticalOffset + offset);
  }
}

void MoveSelectionCells(const SelectionRange& range, int dx, int dy) {
  TextObject* first = WritableCell(range.first_row, range.first_column);
  // Stops before the cell behind the range is touched; taking back a shift that was not made would
  // move the rest of the line.
  if (first == nullptr) return;
  first->kern = static_cast<int16_t>(first->kern + dx);
  first->verticalOffset = static_cast<int16_t>(first->verticalOffset + dy);
  if (TextObject* after = CellAfter(range)) {
    after->kern = static_cast<int16_t>(after->kern - dx);
    after->verticalOffset = static_cast<int16_t>(after->verticalOffset - dy);
  }
  for (int row = range.first_row; row <= range.last_row; ++row) g_PageStore.MarkLineChanged(row, 1);
}

void MoveSelection(int dx, int dy) {
  const SelectionRange range = GetSelectionRange(g_SelectionMode);
  // True when one row is selected but not from its start to its end. A selection covering several
  // rows is moved as whole lines, even if its ends lie inside them.
  const bool part_of_a_line = range.first_row == range.last_row &&
                              (range.first_column > 0 || range.last_column + 1 < g_BidiLineLength(range.first_row));
  if (part_of_a_line) return MoveSelectionCells(range, dx, dy);
  TextLine* first = g_PageStore.GetLine(range.first_row);
  if (first == nullptr || (dx == 0 && dy == 0)) return;
  for (int row = range.first_row; row <= range.last_row; ++row) {
    g_PageStore.GetLine(row)->x += dx;
    g_PageStore.MarkLineChanged(row, 1);
  }
  if (dy == 0) {
    g_PageStoreHooks.invalidate_all_rows(range.first_row);
    return;
  }
  // The layout keeps the baseline of a block's first line: that one moves itself.
  if (first->blockId > 0 && FirstLineOfBlock(range.first_row) == range.first_row) first->y += dy;
  // What is added above the lines is taken off below them: a dy of 5 gives 5 more above and 5 less
  // below, so the lines after the selection stay.
  ChangeSpaceAbove(range.first_row, dy);
  ChangeSpaceBelow(range.last_row, -dy);
}

namespace {

struct ScaleStart {
  int width, height;  // of the selection box
  int x, y;           // where the drag began
};
// Set once at the start of a drag and read by each ScaleSelection call that follows.
ScaleStart g_scale_start{};

// value * (box + moved) / box in 16.16, clamped to the attribute's range.
int Scaled(int value, int box, int moved, int lo, int hi) {
  // A value of 40 in a box of 200 dragged by 50 has the ratio 250 / 200, or 81920 in 16.16, and
  // becomes 50. Dragging past the opposite side counts as size 0. `box` must not be 0, and 64 bits
  // keep the shifted size and the product from overflowing.
  const int64_t ratio = (int64_t(std::max(box + moved, 0)) << 16) / box;
  return int(std::clamp<int64_t>((int64_t(value) * ratio) >> 16, lo, hi));
}

}  // namespace

void BeginSelectionScale(int x, int y) {
  g_scale_start = {g_SelectionRectangle.right - g_SelectionRectangle.left,
                   g_SelectionRectangle.bottom - g_SelectionRectangle.top, x, y};
  ForEachCell(GetSelectionRange(g_SelectionMode), [](int, TextObject* cell) {
    // Each drag step is worked out from these saved values and not from the last result, so
    // rounding does not add up and dragging back restores the size.
    cell->savedSize = cell->size;
    cell->savedAspect = int16_t(cell->aspect);
  });
}

void ScaleSelection(int flags, int x, int y) {
  const ScaleStart& s = g_scale_start;
  // A side of length 0 is left out, because Scaled divides by it.
  const bool height = (flags & kScaleHeight) != 0 && s.height > 0;
  const bool width = (flags & kScaleWidth) != 0 && s.width > 0;
  if (!height && !width) return;
  ForEachCell(GetSelectionRange(g_SelectionMode), [&](int row, TextObject* cell) {
    if (height) {
      cell->size = int16_t(Scaled(cell->savedSize, s.height, y - s.y, -600, 600));
      cell->changeBits |= kAttrSize;
    }
    if (width) {
      cell->aspect = uint16_t(Scaled(cell->savedAspect, s.width, x - s.x, 10, 500));
      cell->changeBits |= kAttrAspect;
    }
    g_PageStore.MarkLineChanged(row, 1);
  });
  // Read after the loop so that the report carries the new values when the cursor cell was among
  // those scaled.
  const TextObject* cursor = g_PageStore.GetTextObject(g_TextCursor.row, g_TextCursor.column, nullptr, 0);
  if (cursor && cursor->face != 0) g_PageStore.ReportAttributes(kAttrSize | kAttrAspect, 0, cursor);
}
