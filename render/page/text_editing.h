// The editor's command set on the page store: writing and inserting cells,
// cursor movement, splitting, joining and deleting lines and ranges.
// Lines are measured by g_BidiLineLength; layout and redraw go through the
// page store's hooks.
#pragma once
#include <cstdint>

struct TextObject;

extern const char kTextBufferFull[];

// Insert mode: bit 0 of prompt 16.
bool IsInsertMode();

// Inserts a cell at the cursor, pushing the line's cells on; the cursor stays.
// False ("TEXT BUFFER FULL" shown) when no block can be had.
bool InsertCharacter(uint16_t code);
// Writes the cell at the cursor; null when no block can be had.
TextObject* OverwriteCharacter(uint16_t code);
// Inserts or overwrites by the mode and moves the cursor on.
void TypeCharacter(uint16_t code);
void InsertSpace();
void Backspace();

void CursorForward(int flag);
void CursorBackward();
void CursorNextLine(int flag);
void CursorPreviousLine();
void CursorHome();
void CursorEnd();

// Inserts an empty line at `row` of text block `block_id`; 0 on crawl pages.
int InsertLine(int row, int block_id);
void InsertLineAtCursor();
void DeleteLine(int row);
// Moves the cells from `column` on into a new line below; false when full.
bool SplitLine(int row, int column);
// Appends the next line's cells to `row` and deletes the next line.
bool JoinLines(int row);
// The same with the next line's cells placed from `start` on.
bool JoinLinesAt(int row, int start);
// Deletes the cells from (row1, column1) to (row2, column2) inclusive, in
// either order; deleted kerns and offsets go to the first cell left.
void DeleteRange(int row1, int column1, int row2, int column2);
void DeleteToLineEnd();
