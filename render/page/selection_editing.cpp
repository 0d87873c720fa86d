#include "render/page/selection_editing.h"

#include <algorithm>

#include "render/page/bidi_line_order.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"

uint32_t g_SelectionMode = 0;

namespace {

int LastColumn() { return IsCrawlPage() ? kCrawlColumns - 1 : kLineColumns - 1; }

TextObject* WritableCell(int row, int column) {
  TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0);
  return cell && !g_PageStore.IsSharedEmptyCell(cell) ? cell : nullptr;
}

// Calls `visit` on every written cell of the range, line by line.
template <typename Visit>
void ForEachCell(const SelectionRange& r, Visit visit) {
  for (int row = std::max(r.first_row, 0); row <= std::min(r.last_row, kPageRows - 1); ++row) {
    const int first = row == r.first_row ? r.first_column : 0;
    int last = g_BidiLineLength(row) - 1;
    if (row == r.last_row) last = std::min(last, r.last_column);
    for (int column = std::max(first, 0); column <= last; ++column)
      if (TextObject* cell = WritableCell(row, column)) visit(row, cell);
  }
}

int FirstLineOfBlock(int row) {
  const int16_t id = g_PageStore.GetLine(row)->blockId;
  while (row > 0 && g_PageStore.GetLine(row - 1)->blockId == id) --row;
  return row;
}

int LastLineOfBlock(int row) {
  const int16_t id = g_PageStore.GetLine(row)->blockId;
  while (row + 1 < kPageRows && g_PageStore.GetLine(row + 1)->blockId == id) ++row;
  return row;
}

int LastUsedLine() {
  for (int row = kPageRows - 1; row > 0; --row)
    if (g_BidiLineLength(row) > 0) return row;
  return 0;
}

int WordStart(int row, int column) {
  while (column > 0 && !IsBlankCell(row, column - 1)) --column;
  return column;
}

struct AttributeStep {
  int kind;
  uint32_t bit;
};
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

int WordEnd(int row, int column) {
  const int last = LastColumn();
  while (column < last && IsBlankCell(row, column)) ++column;
  while (column < last && !IsBlankCell(row, column + 1)) ++column;
  return column;
}

SelectionRange GetSelectionRange(uint32_t mode) {
  const TextCursor& c = g_TextCursor;
  const bool forward =
      c.row < c.selectionRow || (c.row == c.selectionRow && c.column <= c.selectionColumn);
  SelectionRange r = forward ? SelectionRange{c.row, c.column, c.selectionRow, c.selectionColumn}
                             : SelectionRange{c.selectionRow, c.selectionColumn, c.row, c.column};
  r.first_row = std::clamp(r.first_row, 0, kPageRows - 1);
  r.last_row = std::clamp(r.last_row, 0, kPageRows - 1);
  if (mode & kSelectFromBlockStart) r.first_row = FirstLineOfBlock(r.first_row), r.first_column = 0;
  if (mode & kSelectFromLineStart) r.first_column = 0;
  if (mode & kSelectFromWordStart) r.first_column = WordStart(r.first_row, r.first_column);
  if (mode & kSelectToBlockEnd) r.last_row = LastLineOfBlock(r.last_row);
  if (mode & kSelectToPageEnd) r.last_row = std::max(r.last_row, LastUsedLine());
  if (mode & (kSelectToBlockEnd | kSelectToPageEnd | kSelectToLineEnd))
    r.last_column = std::max(g_BidiLineLength(r.last_row) - 1, 0);
  if (mode & kSelectToWordEnd) r.last_column = WordEnd(r.last_row, r.last_column);
  return r;
}

void ApplyAttributesToSelection(uint32_t attribute_mask, uint32_t group_mask) {
  if (!(g_SelectionMode & kSelectAny)) return;
  ForEachCell(GetSelectionRange(g_SelectionMode), [&](int row, TextObject* cell) {
    const uint32_t mask = cell->face > kLastTypeface ? attribute_mask & ~kAttrFace : attribute_mask;
    const uint32_t changed = g_PageStore.ApplyCurrentAttributes(mask, group_mask, cell);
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
      before = int8_t(byte), after = stepped(before), byte = uint8_t(int8_t(after));
      break;
    }
  }
  if (before == after) return 0;
  cell->changeBits |= found->bit;
  return found->bit;
}

void StepSelectionAttribute(int kind, int step) {
  ForEachCell(GetSelectionRange(0), [&](int row, TextObject* cell) {
    if (StepCellAttribute(cell, kind, step)) g_PageStore.MarkLineChanged(row, 1);
  });
}

namespace {

// The cell after a range's last cell, written when it is missing.
TextObject* CellAfter(const SelectionRange& range) {
  if (range.last_column + 1 > LastColumn()) return nullptr;
  return g_PageStore.GetOrAllocateTextObject(range.last_row, range.last_column + 1);
}

}  // namespace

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
  if (first == nullptr) return;
  first->kern = static_cast<int16_t>(first->kern + dx);
  first->verticalOffset = static_cast<int16_t>(first->verticalOffset + dy);
  if (TextObject* after = CellAfter(range)) {
    after->kern = static_cast<int16_t>(after->kern - dx);
    after->verticalOffset = static_cast<int16_t>(after->verticalOffset - dy);
  }
  for (int row = range.first_row; row <= range.last_row; ++row) g_PageStore.MarkLineChanged(row, 1);
}
