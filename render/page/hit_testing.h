// Finding what lies under a point of the frame: a colour box while one is
// selected, else the text cell under it.
#pragma once

// ColumnAtPoint modes.
enum : int { kHitSpan = 0, kHitGlyphBox = 1 };

// The logical column of the cell of `row`, from visual column `first_column`
// on, whose advance span holds x (kHitGlyphBox: whose drawn glyph box also
// holds the point); -1 when none.
int ColumnAtPoint(int row, int first_column, int x, int y, int mode);
// While a colour box is selected: the box list is searched backwards from it
// for another box holding the point, which becomes selected. Else the lines
// whose box holds y are searched from the cursor line round the page for the
// cell under the point (`select`: under its drawn glyph). The selection end
// moves there with `extend`, else the cursor and selection end. True on a hit.
bool HitTest(int x, int y, bool select, bool extend);
