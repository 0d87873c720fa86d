// Run-list byte code: everything drawn from the face pool (characters, edges,
// logos, colour-box rows) is stored as rows of coverage levels, runs, skips and
// literal pixels. Each row ends with kRunEndRow, the object with kRunEndObject.
#pragma once
#include <cstdint>

enum RunCode : uint8_t {
  kRunFullLevel = 128,      // codes 0..128: one pixel at that level
  kRunLiteralShort = 129,   // 129..143: (code & 15) literal pixels
  kRunEndRow = 144,
  kRunEndObject = 145,
  kRunPixels3 = 146,        // literal pixels are red, green, blue
  kRunPixels4Alt = 147,
  kRunPixels4 = 148,        // literal pixels are red, green, blue, opacity
  kRunColour = 149,         // three colour bytes
  kRunColourOpacity = 150,  // three colour bytes and an opacity byte
  kRunRepeatEnd = 151,
  kRunLongSkip = 152,       // 16-bit count follows (little-endian)
  kRunLongCurrent = 153,
  kRunLongFull = 154,
  kRunLongLiteral = 155,
  kRunRepeatStart = 159,    // 16-bit repeat count follows
  kRunShortSkip = 160,      // 160..191, 192..223, 224..255: count in the low
  kRunShortCurrent = 192,   // five bits, or in the next byte when those are 0
  kRunShortFull = 224,
};

// Room a coder keeps for one code: the longest run code plus a row end.
constexpr int kRunCodeRoom = 4;

// Writes `count` pixels of one value (level = value * 128 / scale). Returns the
// position behind the codes, or null when they would pass `end`.
uint8_t* EmitRunCode(uint8_t* out, uint8_t* end, int count, int value, int scale);
// A run of `length` pixels of one kind (kRunShortSkip, kRunShortCurrent or kRunShortFull).
uint8_t* EmitRun(uint8_t* out, uint8_t* end, int length, uint8_t short_base);

// Literal-pixel mode of one object's rows; starts in 3-byte mode.
struct PixelRowMode {
  bool four_bytes = false;
};

// Decoder state kept across rows of one object.
struct RunDecodeState {
  int level = 0;
  int pixel_bytes = 3;
  uint32_t colour = 0;
};

// Reads one code of a face rendering's coverage. `count` is the pixels it stands
// for (0 at a row end, -1 at the object end, where the position stays).
const uint8_t* DecodeRunCode(const uint8_t* p, RunDecodeState& state, int* level, int* count);
// Decodes one row into `line` (1024 pixels, cleared first). Returns the position
// behind the row's end code.
const uint8_t* DecodeRunListRow(const uint8_t* p, RunDecodeState& state, uint32_t* line);
constexpr int kRunLineBufferPixels = 1024;

class BitSet;

// Rows from coverage bytes (scale 128) and from the fourth byte of 32-bit pixels
// (scale 255); a final run of nothing is left out. Null when the row would pass `end`.
uint8_t* EncodeCoverageRow(uint8_t* out, uint8_t* end, int length, const uint8_t* coverage);
uint8_t* EncodeAlphaRow(uint8_t* out, uint8_t* end, int count, const uint32_t* pixels);
// One row of literal pixels (code 155), switching the pixel size when needed.
uint8_t* EncodePixelRow(uint8_t* out, uint8_t* end, int count, const uint32_t* pixels, PixelRowMode& mode);
// One row from 16-bit coverage changes at the positions `marks` holds; the level is
// the running sum >> shift. `any_change` receives the OR of the changes met.
// `coded_end` (optional) receives the position behind the last pixel coded.
uint8_t* EncodeDeltaRow(const int16_t* changes, const BitSet& marks, uint8_t* out, uint8_t* end,
                        int shift, int* any_change, int* coded_end = nullptr);
// The same over the changes at positions begin..end_position - 1 (none elsewhere).
uint8_t* EncodeDeltaRow(const int16_t* changes, int begin, int end_position, uint8_t* out, uint8_t* end,
                        int shift, int* any_change, int* coded_end = nullptr);
// The same, leaving the changes at begin..end_position - 1 zero.
uint8_t* EncodeDeltaRowAndClear(int16_t* changes, int begin, int end_position, uint8_t* out, uint8_t* end,
                                int shift, int* any_change, int* coded_end = nullptr);
