// Placing the page text: measuring cells and lines, the vertical stacking of
// text blocks, the crawl strip's geometry and the page-model reset.
#pragma once
#include <cstdint>

#include "render/page/glyph_rasteriser.h"

struct TextObject;
struct TextLine;

// Ascent and descent given by the caller and raised by the measurement, and
// the drawn extents above and below the baseline.
using LineExtents = CharacterExtents;

// Smallest and largest pen x of the visible cells (codes above 32) of the
// last measured line; the alignments read them.
extern int32_t g_MeasuredMinX;
extern int32_t g_MeasuredMaxX;

// Extra advance of one cell in whole pixels: the line's tracking and the
// cell's spacing carried as a running 1/256 fraction, plus its kern. The
// cell's vertical offset is added to *vertical_offset.
int ComputeExtraAdvance(const TextObject& cell, const TextLine& line, int* vertical_offset, int* fraction);

// Where a line's pen starts: its x, moved to the right end on a right-to-left line.
int LinePenStart(const TextLine& line);

// The page-model part of the initialise command.
void ResetPageDefaults();
// Moves the text area for prompt 17 after a page read and lays the page out.
void PlaceTextArea();

// Calls into parts built beside the layout; their owners register them.
struct LayoutHooks {
  void (*reset_page_palette)();
  void (*draw_editor_overlays)(int enlarged_tab);
};
extern LayoutHooks g_LayoutHooks;
