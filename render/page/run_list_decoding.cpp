/*
 * Reads run-list byte code back, either one code at a time as a level and a pixel count, or a
 * whole row into a line of 1024 pixels. RunDecodeState carries level, pixel size and colour from
 * one code and row to the next, so an object's rows have to be decoded in order with the same
 * state. Neither function is given an end position: reading stops at the end codes alone, which
 * the data must contain.
 */
#include <cstring>

#include "render/page/run_list.h"

namespace {

inline int Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Count of a short run code (160..255); the count may stand in the next byte.
inline int ShortCount(const uint8_t*& p, uint8_t code) {
  int n = code & 31;
  // Code 165 means 5 pixels (165 & 31). Code 160 has zero low bits, so the next byte is the count,
  // and `p` moves past it.
  if (n == 0) n = *p++;
  return n;
}

}  // namespace

// Loops until a code yields a count; codes that just change the pixel size are taken in on the way
// and not reported.
const uint8_t* DecodeRunCode(const uint8_t* p, RunDecodeState& state, int* level, int* count) {
  for (;;) {
    uint8_t code = *p++;
    if (code <= kRunFullLevel) {
      state.level = code;
      *count = 1;
    } else if (code < kRunEndRow) {
      *count = code & 15;
      // Literal pixels carry no coverage level, so they are reported as level 0 and their bytes
      // are stepped over by the current pixel size.
      state.level = 0;
      p += *count * state.pixel_bytes;
    } else if (code == kRunEndRow) {
      *count = 0;
    } else if (code == kRunEndObject) {
      *count = -1;
      // Stepping back onto the end code makes each further call report -1 again instead of reading
      // past the object.
      --p;
    } else if (code == kRunPixels3) {
      state.pixel_bytes = 3;
      continue;
    } else if (code == kRunPixels4Alt || code == kRunPixels4) {
      state.pixel_bytes = 4;
      continue;
    } else if (code == kRunColour) {
      state.level = kRunFullLevel;
      *count = 1;
      p += 3;
    } else if (code == kRunColourOpacity || code == kRunRepeatEnd) {
      state.level = kRunFullLevel;
      *count = 1;
      p += 4;
    } else if (code == kRunLongSkip) {
      *count = Read16(p);
      p += 2;
      state.level = 0;
    } else if (code == kRunLongCurrent) {
      *count = Read16(p);
      // The level in `state` is left alone, so after the code 64 a current run of 9 reports nine
      // more pixels at 64.
      p += 2;
    } else if (code == kRunLongFull) {
      *count = Read16(p);
      p += 2;
      state.level = kRunFullLevel;
    } else if (code == kRunLongLiteral) {
      *count = Read16(p);
      p += 2 + *count * state.pixel_bytes;
      state.level = 0;
    } else if (code < kRunShortSkip) {  // 156..159
      p += 2;
      continue;
    } else if (code < kRunShortCurrent) {
      *count = ShortCount(p, code);
      state.level = 0;
    } else if (code < kRunShortFull) {
      *count = ShortCount(p, code);
    } else {
      *count = ShortCount(p, code);
      state.level = kRunFullLevel;
    }
    *level = state.level;
    return p;
  }
}

const uint8_t* DecodeRunListRow(const uint8_t* p, RunDecodeState& state, uint32_t* line) {
  std::memset(line, 0, sizeof(uint32_t) * kRunLineBufferPixels);
  int x = 0;
  uint32_t last = 0;  // value written last, repeated by current-level runs
  auto fill = [&](int n, uint32_t value) {
    // Pixels past the line's end are dropped, while the codes are still read to the row end so
    // that the next row starts at the right byte.
    for (; n > 0 && x < kRunLineBufferPixels; --n) line[x++] = value;
    if (n > 0) x += n;
    last = value;
  };
  auto literals = [&](int n) {
    for (int i = 0; i < n; ++i, p += state.pixel_bytes) {
      uint32_t opacity = state.pixel_bytes == 4 ? p[3] : 255u;
      uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (opacity << 24);
      if (x < kRunLineBufferPixels) line[x] = v;
      ++x;
      // Remembered even when the pixel fell outside the line; a current run after literals repeats
      // the last of them.
      last = v;
    }
  };
  for (;;) {
    uint8_t code = *p++;
    if (code <= kRunFullLevel) {
      state.level = code;
      // The pixel takes the full object colour whatever its level is; the level is just kept in
      // `state`.
      fill(1, state.colour);
    } else if (code < kRunEndRow) {
      literals(code & 15);
    } else if (code == kRunPixels3) {
      state.pixel_bytes = 3;
    } else if (code == kRunPixels4Alt || code == kRunPixels4) {
      state.pixel_bytes = 4;
    } else if (code == kRunColour) {
      // Three bytes give an opaque colour: 1, 2, 3 becomes 0xFF030201. It stays for later rows
      // until another colour code comes.
      state.colour = p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
      p += 3;
    } else if (code == kRunColourOpacity) {
      state.colour = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
      p += 4;
    } else if (code == kRunLongSkip) {
      fill(Read16(p), 0);
      p += 2;
    } else if (code == kRunLongCurrent) {
      uint32_t v = last;
      fill(Read16(p), v);
      p += 2;
    } else if (code == kRunLongFull) {
      fill(Read16(p), state.colour);
      p += 2;
    } else if (code == kRunLongLiteral) {
      int n = Read16(p);
      p += 2;
      literals(n);
    } else if (code >= kRunShortSkip && code < kRunShortCurrent) {
      fill(ShortCount(p, code), 0);
    } else if (code >= kRunShortCurrent && code < kRunShortFull) {
      uint32_t v = last;
      fill(ShortCount(p, code), v);
    } else if (code >= kRunShortFull) {
      fill(ShortCount(p, code), state.colour);
    } else {
      // 144, 145, 151 and 156..159 end the row; an object end stays in place so
      // that rows asked for past it decode empty.
      if (code == kRunEndObject) return p - 1;
      // Codes 156..159 have two more bytes to step over; 144 and 151 have none here.
      return code >= 156 && code < kRunRepeatStart + 1 ? p + 2 : p;
    }
  }
}
