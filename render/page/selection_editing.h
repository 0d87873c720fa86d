// Selection commands of the editor: ordering and widening the selection,
// changing its cells' attributes, moving its cells, and the word and blank
// helpers they use.
#pragma once
#include <cstdint>

struct TextObject;

#include "render/frame/exported_structs.h"

// Widens a selection before an attribute change; nothing in the library sets it.
extern uint32_t g_SelectionMode;
// The output's rectangle around the selection, read by the selection scaling;
// nothing in the library sets it either.
extern ScreenRect g_SelectionRectangle;

enum : uint32_t {
  kSelectFromLineStart = 0x8000 | 0x4000,
  kSelectFromBlockStart = 0x2000,
  kSelectFromWordStart = 0x1000,
  kSelectToBlockEnd = 0x10,
  kSelectToPageEnd = 0x8,
  kSelectToLineEnd = 0x4,
  kSelectToWordEnd = 0x2,
  kSelectToSelectionEnd = 0x1,
  kSelectAny = 0xF01F,
};

struct SelectionRange {
  int first_row, first_column, last_row, last_column;  // inclusive
};

// The selection in order (cursor and selection end either way), widened by `mode`.
SelectionRange GetSelectionRange(uint32_t mode);
// With a selection mode, the current attributes go to the widened
// selection's cells (logos and textures keep their face).
void ApplyAttributesToSelection(uint32_t attribute_mask, uint32_t group_mask);
// Adds `step` to one attribute (kind: its prompt number) of a cell, within
// the prompt's limits; returns the change bits (0 when nothing changed).
uint32_t StepCellAttribute(TextObject* cell, int kind, int step);
void StepSelectionAttribute(int kind, int step);
// Kerns and offsets of the range go to 0; their sum goes to the cell after it.
void ClearSelectionOffsets(const SelectionRange& range);
// Moves a cell range by dx, dy through its first cell's kern and offset,
// taken back again by the cell after the range.
void MoveSelectionCells(const SelectionRange& range, int dx, int dy);
// Moves the selection by dx, dy: a range inside one line through its cells
// (MoveSelectionCells); whole lines through their x and their spaces, the
// lines after them staying in place.
void MoveSelection(int dx, int dy);

// Scale flags: which sides of the selection box the drag changes.
enum : int { kScaleWidth = 0x80, kScaleHeight = 0x100 };
// Starts scaling from the selection rectangle's size, with the drag at (x, y);
// each selected cell remembers its size and aspect.
void BeginSelectionScale(int x, int y);
// The drag now at (x, y): sizes (height) and aspects (width) of the selected
// cells become the remembered ones times the new box size over the first
// one; the cursor cell's size and aspect are reported.
void ScaleSelection(int flags, int x, int y);

bool IsBlankCell(int row, int column);
int LeadingBlankCount(int row);
// The last column of the word that starts at or after `column`.
int WordEnd(int row, int column);
