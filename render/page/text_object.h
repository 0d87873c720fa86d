// Records of the page text model: character cells, lines, blocks and the cursor.
// Their byte layouts are fixed (page streams, the clipboard's cell format).
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Colour in the library's pixel form (red in the low byte), opacity and fill.
struct TextColor {
  uint32_t color;
  uint8_t opacity;  // 255 opaque, 0 clear
  uint8_t fill;     // 0 solid, 1-8 texture, 64-127 colour spread 0-63
};
static_assert(sizeof(TextColor) == 6);

constexpr int kColorSlots = 16;
constexpr int kExtentBytes = 9;

// One character cell of a line.
struct TextObject {
  TextColor colors[kColorSlots];
  uint8_t spread;
  int8_t slant;
  int16_t rotation;
  uint8_t face;  // 0 empty, 1-25 typefaces, 26-33 textures, 34-49 logos
  int8_t spacing;
  uint16_t code;
  int16_t size;
  uint16_t aspect;
  uint8_t edgeSpread;
  uint8_t edgeKind;
  uint8_t edgeStyle;
  uint8_t edgeSize;
  uint8_t attrA, attrB, attrC, attrD;  // prompts 57, 54, 55, 56
  // Three groups of (unsigned, signed, signed): prompts 39-41, 42-44, 58-60.
  uint8_t extent[kExtentBytes];
  int8_t attrE, attrF;  // prompts 80, 81
  uint8_t spare;
  uint16_t cacheEntry;  // character-cache entry number, 0 none (an index, never a pointer)
  uint16_t form;        // shaped presentation form, 0 none
  uint32_t changeBits;
  int16_t kern;
  int16_t verticalOffset;
  int16_t savedSize;
  int16_t savedAspect;
};
static_assert(sizeof(TextObject) == 144);
static_assert(offsetof(TextObject, spread) == 96);
static_assert(offsetof(TextObject, slant) == 97);
static_assert(offsetof(TextObject, rotation) == 98);
static_assert(offsetof(TextObject, face) == 100);
static_assert(offsetof(TextObject, spacing) == 101);
static_assert(offsetof(TextObject, code) == 102);
static_assert(offsetof(TextObject, size) == 104);
static_assert(offsetof(TextObject, aspect) == 106);
static_assert(offsetof(TextObject, edgeSpread) == 108);
static_assert(offsetof(TextObject, edgeKind) == 109);
static_assert(offsetof(TextObject, edgeStyle) == 110);
static_assert(offsetof(TextObject, edgeSize) == 111);
static_assert(offsetof(TextObject, attrA) == 112);
static_assert(offsetof(TextObject, extent) == 116);
static_assert(offsetof(TextObject, attrE) == 125);
static_assert(offsetof(TextObject, attrF) == 126);
static_assert(offsetof(TextObject, spare) == 127);
static_assert(offsetof(TextObject, cacheEntry) == 128);
static_assert(offsetof(TextObject, form) == 130);
static_assert(offsetof(TextObject, changeBits) == 132);
static_assert(offsetof(TextObject, kern) == 136);
static_assert(offsetof(TextObject, verticalOffset) == 138);
static_assert(offsetof(TextObject, savedSize) == 140);
static_assert(offsetof(TextObject, savedAspect) == 142);

constexpr int kBlocksPerLine = 8;

// One page line.
struct TextLine {
  int16_t ascent;
  int16_t descent;
  int16_t spaceAbove;
  int16_t spaceBelow;
  int32_t y;
  int32_t x;
  int16_t tracking;  // 1/256 pixel per character
  int16_t extentAbove;
  int16_t extentBelow;
  int16_t blockId;
  int16_t pendingAlign;  // 1 centre, 2 left, 3 right, 4 justify
  uint8_t flags;         // bit 0: right-to-left
  uint8_t spare;
  uint16_t blocks[kBlocksPerLine];  // block numbers of columns 0-31, 32-63, ...; 0 none
};
static_assert(sizeof(TextLine) == 44);
static_assert(offsetof(TextLine, y) == 8);
static_assert(offsetof(TextLine, x) == 12);
static_assert(offsetof(TextLine, tracking) == 16);
static_assert(offsetof(TextLine, blockId) == 22);
static_assert(offsetof(TextLine, pendingAlign) == 24);
static_assert(offsetof(TextLine, flags) == 26);
static_assert(offsetof(TextLine, blocks) == 28);

constexpr int kCellsPerBlock = 32;

struct ObjectBlock {
  TextObject cells[kCellsPerBlock];
};
static_assert(sizeof(ObjectBlock) == 4608);

#pragma pack(pop)

struct TextCursor {
  int32_t blockId;
  int32_t row;
  int32_t column;
  int32_t selectionRow;
  int32_t selectionColumn;
  int32_t rollScroll;  // rows the roll has scrolled
};
extern TextCursor g_TextCursor;

// Attribute bits: the bit of each field in changeBits and in the attribute masks.
enum : uint32_t {
  kAttrEdgeSize = 0x8,
  kAttrEdgeStyle = 0x10,
  kAttrEdgeKind = 0x20,
  kAttrSlant = 0x40,
  kAttrAspect = 0x80,
  kAttrSize = 0x100,
  kAttrCode = 0x200,
  kAttrFace = 0x400,
  kAttrRotation = 0x800,
  kAttrByteA = 0x1000,
  kAttrByteB = 0x4,
  kAttrByteC = 0x2,
  kAttrByteD = 0x1,
  kAttrEdgeSpread = 0x2000,
  kAttrSpread = 0x4000,
  kAttrSpacing = 0x1000000,
  kAttrByteE = 0x2000000,
  kAttrByteF = 0x4000000,
  kAttrAllButCode = 0xFFFFFDFF,
  kAllColorGroups = 0xFFFF,
};

// Face numbers.
constexpr int kLastTypeface = 25;
// Faces 34-49 are logos 1-16.
inline bool IsLogoFace(int face) { return face >= 34 && face <= 49; }
inline int LogoNumberOfFace(int face) { return face - 33; }

// Edge kinds 0-3 draw no edge.
inline bool HasEdge(const TextObject& o) { return (o.edgeKind & 0xFC) != 0; }
// A shadow of the face's own spread draws the face rendering itself.
inline bool EdgeIsFace(const TextObject& o) { return o.edgeKind == 9 && o.edgeSpread == o.spread; }
