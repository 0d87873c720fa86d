// Building a crawl cell's renderings ahead of its strip. Cells alike in every
// attribute rasterise to the same bytes, so a cached look-alike's renderings
// (its twin's) are copied instead of built again.
#pragma once

struct TextObject;

// Remembers a cell of the page store whose renderings are cached as the twin
// of its look-alikes.
void NoteTwin(const TextObject& cell);
// Forgets every twin noted so far.
void ForgetTwins();

// Gives the cell the renderings its drawing asks for: its face, and its edge
// when it has one. Copies a twin's where the rasteriser would read the same
// inputs, else builds them as the drawing does. False when the face pool or
// the character cache could not take one.
bool BuildCellRenderings(TextObject& cell);

// Copies the renderings the cell's drawing asks for from a noted twin, taking
// a cache entry for it without forcing one. False when there is no twin, no
// free entry or no room, or a copy was refused: the cell is then as the
// rasteriser's own build finds it (with the renderings copied so far).
bool CopyTwinRenderings(TextObject& cell);

// Test hook: off, every rendering is built by the rasteriser.
extern bool g_CopyTwinRenderings;
