// The editor's command set on the page store: writing and inserting cells,
// cursor movement, splitting, joining and deleting lines and ranges.
// Lines are measured by g_BidiLineLength; layout and redraw go through the
// page store's hooks.
#pragma once
#include <cstdint>

struct TextLine;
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
// Forward or backward by the line's direction (right-to-left lines reverse the keys).
void CursorRightKey();
void CursorLeftKey();
// x -= 500, or x += 500 but not beyond the left margin.
void NudgeLineLeft(int row);
void NudgeLineRight(int row);

// Inserts an empty line at `row` of text block `block_id`; 0 on crawl pages.
int InsertLine(int row, int block_id);
void InsertLineAtCursor();
void DeleteLine(int row);
// Shifts the lines from `row` down (line 1023's blocks freed) and resets it.
void InsertLineAt(int row);
// Inserts line 0 for text block `block_id` at baseline y and start x.
void InsertTopLine(int block_id, int32_t y, int32_t x);
// Deletes a block's lines from its last one up; without `all` it stops at the
// first line that holds cells. Returns the lines of the block left.
int DeleteBlockLines(int block_id, bool all);
void FreeLineBlocks(int row);
void FreeBlocksOfLine(TextLine* line);
// Frees every block of the line that starts at or after `column`.
void FreeBlocksFrom(int row, int column);
// Whether `cell` points one past the shared empty block.
bool IsEndOfEmptyBlock(const TextObject* cell);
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
void DeleteToPageEnd();
