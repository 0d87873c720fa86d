// The quick redraw after a typed character, before the line's full render.
#pragma once

// Re-measures the line and, when the next line is of the same block, grows
// it out of its spaces (nothing below moves); then draws the one cell into
// the line buffers of the line's rows and composes only the rectangle it
// touches. A line that would move others is left to the full render.
void RedrawTypedCharacter(int row, int column);
