// Edge profiles: how an edge rendering reshapes a glyph (outline, extrusion,
// drop shadow), derived from a text object's edge kind, style and size.
#pragma once
#include <cstdint>

struct EdgeProfile {
  int16_t kind;         // 0
  int16_t base;         // 1: added to positions in the edge count row
  int16_t drift;        // 2: eighths per sub-row of the sweep (-1, 0, 1)
  int16_t start_shift;  // 3: eighths added to every span start
  int16_t end_shift;    // 4: eighths added to every span end
  int16_t left;         // 5: left margin in pixels
  int16_t right;        // 6: right margin in pixels
  int16_t above;        // 7: extent above in pixels
  int16_t below;        // 8: extent below in pixels
  int16_t sweep;        // 9: sub-rows each span stays in the edge
  int16_t offset_x;     // 10: pixels
  int16_t offset_y;     // 11: pixels, positive downwards
};
static_assert(sizeof(EdgeProfile) == 24);

constexpr EdgeProfile kDefaultEdgeProfile = {4, 1024, -2, 0, 8, 4, 28, 2, 10, 14, 0, 0};

// Kinds 0-3: no edge; 4-7: an outline of `size` pixels; 8, 9, 10: the sweep,
// shadow and widened sweep of the style's direction. Kinds above 10 make no edge
// and styles above 7 wrap to the eight directions (style AND 7).
void BuildEdgeProfile(int kind, int size, int style, EdgeProfile* out);
