// Byte layouts of the blocks the face pool holds: typefaces (".FAC" files are
// loaded byte for byte), textures (".TXR") and logos. All little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/page/rendered_character.h"

#pragma pack(push, 1)
struct TypefaceHeader {
  char name[16];                   // NUL-terminated when shorter
  uint32_t length_words;           // whole face, header included
  uint16_t design_height;          // outline units of the nominal size
  uint16_t paged;                  // non-zero: two-level glyph index
  uint32_t index_offset_words;     // 0: the index starts at byte 48
  uint32_t unused28;
  uint32_t long_name_offset_words; // 0: the name is `name`
  uint8_t unused36[12];
};

// A glyph: these eight words, then the outline codes.
struct GlyphRecord {
  int16_t outline_words;  // written by the synthetic glyphs, not read
  int16_t advance;        // outline units
  int16_t left;           // the ink box runs from left to advance - left
  int16_t right;          // not read
  int16_t zero4;
  int16_t bottom;         // lowest y of the ink (y up)
  int16_t top;            // highest y of the ink
  int16_t zero7;

  const uint8_t* Outline() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  uint8_t* Outline() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct TextureHeader {
  uint8_t zero0[16];
  uint32_t length_words;
  uint8_t zero20[26];
  uint8_t four_bytes;     // non-zero: red, green, blue, opacity; zero: red, green, blue
  uint8_t zero47[5];
  uint16_t columns;
  uint16_t rows;
  uint8_t zero56[2];
  uint16_t mirror_x;
  uint8_t zero60[2];
  uint16_t mirror_y;
  uint8_t zero64[4];
};

struct LogoHeader {
  uint8_t zero0[16];
  uint32_t length_words;
  uint16_t rows;
  uint8_t zero22[26];
  RenderedCharacter rendering;  // followed by the logo's run-list
};
#pragma pack(pop)

static_assert(sizeof(TypefaceHeader) == 48);
static_assert(offsetof(TypefaceHeader, length_words) == 16 && offsetof(TypefaceHeader, design_height) == 20);
static_assert(offsetof(TypefaceHeader, paged) == 22 && offsetof(TypefaceHeader, index_offset_words) == 24);
static_assert(offsetof(TypefaceHeader, long_name_offset_words) == 32);
static_assert(sizeof(GlyphRecord) == 16);
static_assert(sizeof(TextureHeader) == 68);
static_assert(offsetof(TextureHeader, four_bytes) == 46 && offsetof(TextureHeader, columns) == 52);
static_assert(offsetof(TextureHeader, rows) == 54 && offsetof(TextureHeader, mirror_x) == 58);
static_assert(offsetof(TextureHeader, mirror_y) == 62);
static_assert(sizeof(LogoHeader) == 72 && offsetof(LogoHeader, rendering) == 48);

// Outline codes of a glyph.
enum OutlineCode : uint8_t {
  kOutlineEnd = 240,
  kOutlineContourA = 241,  // contour starts; A and B fill in opposite directions
  kOutlineContourB = 242,
  kOutlineMoveAbs = 244,
  kOutlineMoveRel = 245,
  kOutlineLineAbs = 246,
  kOutlineLineRel = 247,
  kOutlineCurve2 = 248,    // 248..251: curve of two points (only the last is used)
  kOutlineCurve3 = 252,    // 252..255: curve of three points
};
constexpr int kOutlineDataLimit = 240;     // bytes below this are coordinate data
constexpr int kOutlineLongFirst = 224;     // 224..239 start a two-byte number
constexpr int kGlyphTableEntries = 256;
