// Editor commands that measure the line: the column under a pen x, cursor
// up and down, the tab key, and the spaces above and below a line.
#pragma once

// The visual column of `row` whose advance span contains pen x `x`; -1 when
// none. A crawl line runs on through the rows after it (row * 256 + column).
int ColumnAtX(int row, int x);
// To the previous or next line, at the column under the cursor's pen x
// (the line's start or end when x lies before or past its cells).
void CursorUpKey();
void CursorDownKey();
// Moves to or writes a tab for the next tab stop past the cursor's pen x;
// without a further stop, to the start of the next line.
void TabKey();
// Ascent (descent) := the measured one but at least 8 (3), or 17 (6) when
// the line draws nothing above (below) its baseline; the space goes to 0.
void ResetSpaceAbove(int row);
void ResetSpaceBelow(int row);
// Adds `amount` to the space above (below): a shrink first takes the ascent
// (descent) down to the measured one, a growth that makes the space positive
// moves that into the ascent (descent). 0 resets the space.
void ChangeSpaceAbove(int row, int amount);
void ChangeSpaceBelow(int row, int amount);
// The space below each of `count` lines from `row` grows or shrinks by
// `amount`, so the first line stays and the lines after it spread or close
// up; 0 resets both spaces of each line.
void AdjustLinesSpacing(int amount, int row, int count);

// Moves the words that run past the margin (the left one on a right-to-left
// line) to the start of the next line of the same block, or into a new line
// when there is none or it has no room. Blanks after the text that run over
// stay, except on the block's last line, where they go to a new line.
// True when cells moved.
bool WrapLine(int row);
// Moves `count` cells of `row` from `from` to the start of `target`, the
// sources zeroed; false (target unchanged) when the cells do not fit or a
// block cannot be had.
bool MoveWordToLineStart(int row, int from, int count, int target);
// Wraps from `row` down until a line fits (not on crawl pages).
void WrapFrom(int row);
// Moves words of the next line of the same block up while they fit before
// the margin; the next line is deleted once empty. True when cells moved.
bool PullUpWords(int row);
// One word of the next line of the same block up, when it fits.
bool PullWord(int row);
// Pulls words up from `row` to the end of its block.
void PullUpFrom(int row);
