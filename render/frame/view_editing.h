// Editor operations on the page type, the margins and the roll view. Nothing
// in the player's road calls them; they serve the editing commands.
#pragma once
#include <cstdint>

struct ScreenRect;

void SetPageType(int type);
// Reports the attributes of the cell at the text cursor when it holds one.
void ReportCursorAttributes(uint32_t attribute_mask, uint32_t group_mask);
// Colour box `index`'s edges: -1, or 0 for an index outside 0-31.
int CopyBoxRectangle(int index, ScreenRect* out);
// A logo cell of `face` inserted at the cursor.
void InsertLogo(int face);
// Margins move by n within the frame, each staying on its side of the other.
void MoveLeftMargin(int n);
void MoveRightMargin(int n);
void MoveTopMargin(int n);
void MoveBottomMargin(int n);
// The roll's view moves by n rows: down shows earlier rows, up later ones.
void ScrollViewDown(int n);
void ScrollViewUp(int n);
