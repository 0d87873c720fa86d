// The page render loop: one pending range of scan rows drawn into the line
// buffers and composed into the output frame.
#pragma once
#include <array>
#include <cstdint>

extern int32_t g_RenderFromRow;
extern int32_t g_RenderToRow;

// How a page type is rendered: as one range of rows, as crawl strips, or not
// drawn at all (glyphs prepared only).
enum RenderMode : uint8_t { kRenderRows = 0, kRenderPrepareOnly = 1, kRenderStrips = 2 };
constexpr int kRenderModeTypes = 135;
// Mode of page types 1..135, indexed by type - 1.
extern const std::array<uint8_t, kRenderModeTypes> kRenderModeTable;
// Types outside 1..135 are drawn as rows.
int RenderModeOf(int page_type);

// Draws the scan rows top..bottom: colour boxes first, then the video window
// and the text lines. 1 when every row got a line buffer.
int RenderRows(int top, int bottom);
// A full render of the page into the output frame; keep = 1 leaves the
// pending range as it is and composes nothing.
void RenderPage(int keep = 0);
// One step of a render: 0 when done, otherwise the strip's result.
int RenderStep(bool first, int mode);
// Draws colour box n (0-31); 32, the video window, draws only its outline.
void DrawColorBox(int n);
// Scroll counts from the player: a negative count is 0, and no count moves
// more than the frame's lines.
int32_t ScrollCount(int32_t n);
// Move the row table's content of rows first..end-1 up or down by n rows;
// block -1 is the whole page, else one text block's rows.
void ScrollRowsUp(int first, int end, int n, int block);
void ScrollRowsDown(int first, int end, int n, int block);
// Moves a roll up by n scan lines and renders it again at its new place.
void RollScans(int32_t n);
