// The page render loop: one pending range of scan rows drawn into the line
// buffers and composed into the output frame.
#pragma once
#include <cstdint>

extern int32_t g_RenderFromRow;
extern int32_t g_RenderToRow;

// Draws the scan rows top..bottom: colour boxes first, then the video window
// and the text lines. 1 when every row got a line buffer.
int RenderRows(int top, int bottom);
// A full render of the page into the output frame.
void RenderPage();
// Draws colour box n (0-31); 32, the video window, draws only its outline.
void DrawColorBox(int n);
// Scroll counts from the player: a negative count is 0, and no count moves
// more than the frame's lines.
int32_t ScrollCount(int32_t n);
// Moves the row table's content of rows first..end-1 up by n rows.
void ScrollRowsUp(int first, int end, int n, int block);
// Moves a roll up by n scan lines and renders it again at its new place.
void RollScans(int32_t n);
