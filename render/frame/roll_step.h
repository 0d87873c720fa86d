// A roll step that keeps the rows whose content only moved. After the row
// table has scrolled, the rows above the uncovered band hold exactly what a
// full render at the new place would draw there, so only the band is drawn.
// The step is taken only where that holds; otherwise the whole page is
// released and drawn again.
#pragma once

// Whether the line buffers hold a complete render of the page as it stands.
// Set after a full render of a rows page and after a kept-rows step; every
// other command clears it.
void NoteRowsRendered(bool current);
bool RowsRendered();

// Test hook: on, every roll step releases and draws the whole page.
void SetRollRedrawsWholePage(bool on);
// Roll steps that kept their moved rows, counted since the library was loaded.
int KeptRowSteps();
void CountKeptRowStep();

// Checked before anything moves: whether a step of n rows may keep the rows
// that only move (no colour box, video window, background picture or warning
// band under them, no line waiting for its own layout pass, every screen row
// holding a buffer and no row below the screen holding one).
bool RollMayKeepRows(int n);

// Checked after the lines were prepared at their new place: whether every
// line that a full render would draw outside the rows band_top.. has each
// rendering it asks for in the character cache, so that drawing it would
// change no cache, pool or rasteriser state. Gives the lines' lengths as the
// drawing would (which may free their empty trailing blocks).
bool LinesOutsideBandCached(int band_top);
