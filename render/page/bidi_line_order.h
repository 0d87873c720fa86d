// Visual order, base direction and Arabic forms of one page line.
#pragma once
#include <cstdint>

#include "render/page/bidi_order.h"

class CPageStore;
struct TextObject;

// Orders `row` into `order`, sets the line's flags byte to its base direction
// (when a strong cell gives one) and the forms of its Arabic cells. Returns
// the cell count; an empty line gives 0 with order row := row and count 0.
int BuildBidiOrder(CPageStore& store, int row, BidiOrder* order);

// kNeutral unless the cell holds a typeface character.
int CellDirection(const TextObject* cell);
int CellJoiningType(const TextObject* cell);
// Sets the cell's form to its code's form `form` (0 without one) and marks
// the change for the character cache.
void SetPresentationForm(TextObject* cell, int form);

// Used columns of a line, as the layout counts them; replaceable so that the
// layout's own measure (which also trims empty blocks) is the one used.
extern int (*g_BidiLineLength)(int row);
