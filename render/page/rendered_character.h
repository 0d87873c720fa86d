// A rendering in the face pool: this 24-byte header, then its run-list.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct RenderedCharacter {
  uint32_t length_words;  // whole block in 16-bit words (0 in a logo's own header)
  int16_t advance_x;      // pixels
  int16_t advance_y;      // pixels; the pen moves by minus this value
  int16_t first_column;   // of the run-list, relative to the pen (<= 0)
  int16_t width;          // columns from the first to the last touched
  int16_t rows_above;     // the first run-list row lies this many rows above the baseline
  int16_t last_row;       // relative to the baseline, of the last row with coverage
  int16_t descent;        // for layout: max(last_row, the size's descent)
  int16_t ascent;         // for layout: max(rows_above, the size's ascent)
  uint32_t extra;         // 0; a logo rendering keeps its coverage run-list's offset here

  uint8_t* RunList() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* RunList() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
#pragma pack(pop)
static_assert(sizeof(RenderedCharacter) == 24);
static_assert(offsetof(RenderedCharacter, advance_x) == 4 && offsetof(RenderedCharacter, width) == 10);
static_assert(offsetof(RenderedCharacter, rows_above) == 12 && offsetof(RenderedCharacter, ascent) == 18);
static_assert(offsetof(RenderedCharacter, extra) == 20);
