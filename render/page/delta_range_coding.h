// The delta-row coder's range form, inline so that the face coder's row path
// calls it without a call per row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/page/run_list.h"

namespace run_coding {

inline bool Room(const uint8_t* out, const uint8_t* end, std::ptrdiff_t n) { return end - out >= n; }

// Index of the first non-zero 16-bit cell of four read as one little-endian word.
inline uint32_t FirstNonZeroCell(uint64_t four) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cells are read as little-endian words");
  return uint32_t(__builtin_ctzll(four)) >> 4;
}

inline uint8_t* Put16(uint8_t* out, int v) {
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  return out + 2;
}

// Levels 1..127 are partial; at or above full they are full, at or below 0 nothing.
inline int ClampLevel(int level) {
  if (level <= 0) return 0;
  return level >= kRunFullLevel ? kRunFullLevel : level;
}

inline uint8_t LongCode(uint8_t short_base) {
  return short_base == kRunShortSkip ? kRunLongSkip
         : short_base == kRunShortCurrent ? kRunLongCurrent : kRunLongFull;
}

// Writes a run with the room already checked (EmitRun's codes).
inline uint8_t* PutRun(uint8_t* out, int length, uint8_t kind) {
  if (length <= 0) return out;
  if (length < 32) {
    *out++ = uint8_t(kind + length);
  } else if (length < 256) {
    *out++ = kind;
    *out++ = uint8_t(length);
  } else {
    *out++ = LongCode(kind);
    out = Put16(out, length);
  }
  return out;
}

// The first position at or after p, before last, holding a change; last when none.
inline uint32_t FindChange(const int16_t* changes, uint32_t p, uint32_t last) {
  for (uint64_t four; p + 4 <= last; p += 4) {  // mostly nothing between span ends
    std::memcpy(&four, changes + p, sizeof four);
    if (four) return p + FirstNonZeroCell(four);
  }
  while (p < last && changes[p] == 0) ++p;
  return p;
}

// The same when the cells from last on read as 0 for four cells at least: no
// tail loop; past last when none.
inline uint32_t FindPaddedChange(const int16_t* changes, uint32_t p, uint32_t last) {
  for (uint64_t four; p < last; p += 4) {
    std::memcpy(&four, changes + p, sizeof four);
    if (four) return p + FirstNonZeroCell(four);
  }
  return p;
}

// The range form when the output has room for any row of the range: no room
// checks and no search callback. The same bytes as EncodeDeltaRowWith. With
// kClear every change read is set to 0, which empties the range. A kShift of 0
// or more stands for `shift`; kPadded says that the cells from last on read as
// 0 for four cells at least.
template <bool kClear, typename Cell, int kShift = -1, bool kPadded = false>
inline uint8_t* EncodeDeltaRange(Cell* changes, uint32_t first, uint32_t last, uint8_t* out, int shift,
                          int* any_change, int* coded_end) {
  if constexpr (kShift >= 0) shift = kShift;
  int sum = 0;
  int seen = 0;
  uint32_t run_start = 0;
  uint32_t p = first;
  while ((p = kPadded ? FindPaddedChange(changes, p, last) : FindChange(changes, p, last)) < last) {
    // The pending run: a partial level was already set by its single pixel.
    const int before = sum >> shift;
    const uint8_t kind = before <= 0 ? kRunShortSkip : before >= kRunFullLevel ? kRunShortFull : kRunShortCurrent;
    out = PutRun(out, int(p - run_start), kind);
    int change = changes[p];
    if constexpr (kClear) changes[p] = 0;
    sum += change;
    seen |= change;
    int level = sum >> shift;
    // Single pixels while the level stays partial and each next position changes.
    while (unsigned(level - 1) < unsigned(kRunFullLevel - 1)) {
      *out++ = uint8_t(level);
      ++p;
      if constexpr (!kPadded) {
        if (p >= last) break;  // none at or after last
      }
      if ((change = changes[p]) == 0) break;
      if constexpr (kClear) changes[p] = 0;
      sum += change;
      seen |= change;
      level = sum >> shift;
    }
    // p opens the next run; it holds the last change added or none, so the search goes on past it.
    run_start = p;
    ++p;
  }
  if (any_change) *any_change = seen;
  if (coded_end) *coded_end = int(run_start);
  *out++ = kRunEndRow;
  return out;
}

// Clamps begin..end_position to the row; true when the output has room for
// any row of that range.
inline bool RangeFits(int begin, int end_position, const uint8_t* out, const uint8_t* end, uint32_t* first,
               uint32_t* last) {
  *first = uint32_t(begin < 0 ? 0 : begin);
  *last = uint32_t(end_position > 8192 ? 8192 : end_position < 0 ? 0 : end_position);
  // Each position writes at most a pixel and a run of three bytes; one more run and the row end.
  return out && *first <= *last && end - out >= std::ptrdiff_t(*last - *first) * 4 + 4 + 1;
}

// EncodeDeltaRowAndClear with its range form inline (the common case, where
// the output has room for any row of the range).
template <int kShift = -1, bool kPadded = false>
inline uint8_t* EncodeAndClear(int16_t* changes, int begin, int end_position, uint8_t* out, uint8_t* end, int shift,
                               int* any_change, int* coded_end) {
  uint32_t first, last;
  if (RangeFits(begin, end_position, out, end, &first, &last))
    return EncodeDeltaRange<true, int16_t, kShift, kPadded>(changes, first, last, out, shift, any_change, coded_end);
  return ::EncodeDeltaRowAndClear(changes, begin, end_position, out, end, shift, any_change, coded_end);
}

}  // namespace run_coding
