/*
 * Turns rows of coverage bytes, pixel opacities, literal pixels or coverage changes into run-list
 * byte code. Callers pass a write position and an end; each encoder finds stretches of equal
 * level, hands them to the run emitters and closes the row with kRunEndRow. The result is the
 * position behind the row, or null when it would pass the end, and the run emitters hand a null
 * position on, so one test at the end of a row is enough. Change rows take a direct path when
 * RangeFits accepts the range and a general coder otherwise.
 */
#include <cstddef>
#include <cstring>

#include "render/page/bit_set.h"
#include "render/page/delta_range_coding.h"
#include "render/page/run_list.h"

using namespace run_coding;

namespace {

// A run at a level: skip, full run, or the level's pixel followed by a current run.
uint8_t* EmitLevelRun(uint8_t* out, uint8_t* end, int count, int level) {
  if (count <= 0) return out;
  if (level == 0) return EmitRun(out, end, count, kRunShortSkip);
  if (level == kRunFullLevel) return EmitRun(out, end, count, kRunShortFull);
  if (!Room(out, end, kRunCodeRoom)) return nullptr;
  *out++ = uint8_t(level);
  // The pixel just written sets the current level, so the rest follows as a current run: 10 pixels
  // at level 64 become the byte 64 and a current run of 9.
  return count > 1 ? EmitRun(out, end, count - 1, kRunShortCurrent) : out;
}

}  // namespace

uint8_t* EmitRun(uint8_t* out, uint8_t* end, int length, uint8_t short_base) {
  if (!out) return nullptr;
  // A long run's count has 16 bits, so longer runs are split: 70000 pixels become 65535 and 4465.
  // A length of 0 writes nothing.
  while (length > 0) {
    if (!Room(out, end, kRunCodeRoom)) return nullptr;
    const int m = length > 0xFFFF ? 0xFFFF : length;
    out = PutRun(out, m, short_base);
    length -= m;
  }
  return out;
}

uint8_t* EmitRunCode(uint8_t* out, uint8_t* end, int count, int value, int scale) {
  if (!out || count <= 0) return out;
  // The division rounds down: with scale 255 a value of 255 gives 128, 127 gives 63 and 1 gives 0,
  // which is coded as a skip.
  return EmitLevelRun(out, end, count, ClampLevel(value * kRunFullLevel / scale));
}

namespace {

// Groups neighbours by their raw value, not by the level they end up with. At scale 255 the values
// 0 and 1 both have level 0 but still make two skips.
template <typename ValueAt>
uint8_t* EncodeValueRow(uint8_t* out, uint8_t* end, int count, int scale, ValueAt value_at) {
  int x = 0;
  while (x < count && out) {
    int v = value_at(x);
    int run_end = x + 1;
    while (run_end < count && value_at(run_end) == v) ++run_end;
    // A closing run of zeros can be left out because the row decoder clears its line first; a row
    // of zeros is just the end code.
    if (!(v == 0 && run_end == count)) out = EmitRunCode(out, end, run_end - x, v, scale);
    x = run_end;
  }
  if (!out || !Room(out, end, 1)) return nullptr;
  *out++ = kRunEndRow;
  return out;
}

}  // namespace

uint8_t* EncodeCoverageRow(uint8_t* out, uint8_t* end, int length, const uint8_t* coverage) {
  return EncodeValueRow(out, end, length, 128, [coverage](int x) { return int(coverage[x]); });
}

uint8_t* EncodeAlphaRow(uint8_t* out, uint8_t* end, int count, const uint32_t* pixels) {
  return EncodeValueRow(out, end, count, 255, [pixels](int x) { return int(pixels[x] >> 24); });
}

uint8_t* EncodePixelRow(uint8_t* out, uint8_t* end, int count, const uint32_t* pixels, PixelRowMode& mode) {
  if (!out) return nullptr;
  bool need_four = false;
  // One pixel with an opacity other than 255 puts the whole row into 4-byte mode.
  for (int i = 0; i < count && !need_four; ++i) need_four = (pixels[i] >> 24) != 255;
  int pixel_bytes = need_four ? 4 : 3;
  if (count > 0xFFFF) count = 0xFFFF;
  // Counts the whole row before writing: mode code, literal code with its 16-bit count, pixels,
  // end code. Ten opaque pixels ask for 1 + 3 + 30 + 1 = 35 bytes, with or without a mode switch.
  // A row that does not fit thus leaves `mode` in step with the bytes written.
  if (!Room(out, end, 1 + (count > 0 ? 3 + std::ptrdiff_t(count) * pixel_bytes : 0) + 1)) return nullptr;
  // The decoder keeps the pixel size from row to row, so a code is needed just when it changes.
  // Rows of one object must therefore share one `mode` and be coded in order.
  if (need_four != mode.four_bytes) {
    *out++ = need_four ? kRunPixels4 : kRunPixels3;
    mode.four_bytes = need_four;
  }
  if (count > 0) {
    *out++ = kRunLongLiteral;
    out = Put16(out, count);
    for (int i = 0; i < count; ++i) {
      uint32_t p = pixels[i];
      out[0] = uint8_t(p);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p >> 16);
      if (need_four) out[3] = uint8_t(p >> 24);
      out += pixel_bytes;
    }
  }
  *out++ = kRunEndRow;
  return out;
}

namespace {

// The delta-row coder over any way of finding the next position that may hold a
// change (at or after a search start; kRowPositions or more when none is left).
template <typename NextPosition>
uint8_t* EncodeDeltaRowWith(const int16_t* changes, NextPosition next_position, uint8_t* out, uint8_t* end,
                            int shift, int* any_change, int* coded_end) {
  constexpr uint32_t kRowPositions = 8192;
  int sum = 0;
  int seen = 0;
  uint32_t run_start = 0;
  uint32_t search = 0;
  // Each turn closes the run before the next change, then writes partial pixels. With shift 0 and
  // changes +64 at 10, +64 at 11 and -128 at 20, the row becomes skip 10, level 64, full run 9,
  // row end, and coded_end is 20.
  while (out) {
    uint32_t p = next_position(search);
    if (p >= kRowPositions) break;
    int change = changes[p];
    // A marked position may hold no change, for instance when additions cancelled out; it must not
    // split the run.
    if (change == 0) {
      search = p + 1;
      continue;
    }
    // The pending run: a partial level was already set by its single pixel.
    const int run_level = ClampLevel(sum >> shift);
    const uint8_t kind = run_level == 0 ? kRunShortSkip : run_level == kRunFullLevel ? kRunShortFull : kRunShortCurrent;
    const int length = int(p - run_start);
    if (Room(out, end, kRunCodeRoom)) {
      out = PutRun(out, length, kind);  // a row's run is one code: no call for it
    } else {
      out = EmitRun(out, end, length, kind);
      if (!out) break;
    }
    // Single pixels while the level stays partial and each next position changes.
    uint32_t q = p;
    sum += change;
    seen |= change;
    int level = ClampLevel(sum >> shift);
    while (level > 0 && level < kRunFullLevel) {
      if (!Room(out, end, kRunCodeRoom)) {
        out = nullptr;
        break;
      }
      *out++ = uint8_t(level);
      ++q;
      if (q >= kRowPositions || changes[q] == 0) break;
      sum += changes[q];
      seen |= changes[q];
      level = ClampLevel(sum >> shift);
    }
    // q opens the next run; the search resumes one past the last change added.
    run_start = q;
    bool partial = level > 0 && level < kRunFullLevel;
    // With a partial level the loop stopped at q before adding its change, so q is still to be
    // searched. Otherwise the change at q is already in the sum, and finding it again would add it
    // twice.
    search = partial ? q : q + 1;
  }
  // `seen` is an OR, so opposite changes cannot cancel to 0 as they would in a sum. The stretch
  // behind the last change is not coded, so the changes should bring the level back to 0 by the
  // row's end.
  if (any_change) *any_change = seen;
  if (coded_end) *coded_end = int(run_start);
  if (!out || !Room(out, end, 1)) return nullptr;
  *out++ = kRunEndRow;
  return out;
}

}  // namespace

uint8_t* EncodeDeltaRow(const int16_t* changes, const BitSet& marks, uint8_t* out, uint8_t* end,
                        int shift, int* any_change, int* coded_end) {
  return EncodeDeltaRowWith(
      changes, [&marks](uint32_t search) { return marks.FindNext(search); }, out, end, shift, any_change,
      coded_end);
}

uint8_t* EncodeDeltaRow(const int16_t* changes, int begin, int end_position, uint8_t* out, uint8_t* end,
                        int shift, int* any_change, int* coded_end) {
  uint32_t first, last;
  if (RangeFits(begin, end_position, out, end, &first, &last))
    return EncodeDeltaRange<false>(changes, first, last, out, shift, any_change, coded_end);
  // The general coder looks at changes[q] directly after a partial pixel, without asking the
  // search below, so changes outside the range have to be zero. RangeFits must set first and last
  // even when it declines, as they are used here.
  return EncodeDeltaRowWith(
      changes,
      [changes, first, last](uint32_t search) {
        const uint32_t p = FindChange(changes, search < first ? first : search, last);
        // 8192 is the position at which the general coder stops.
        return p < last ? p : 8192u;
      },
      out, end, shift, any_change, coded_end);
}

uint8_t* EncodeDeltaRowAndClear(int16_t* changes, int begin, int end_position, uint8_t* out, uint8_t* end,
                                int shift, int* any_change, int* coded_end) {
  uint32_t first, last;
  if (RangeFits(begin, end_position, out, end, &first, &last))
    return EncodeDeltaRange<true>(changes, first, last, out, shift, any_change, coded_end);
  uint8_t* next = EncodeDeltaRow(changes, begin, end_position, out, end, shift, any_change, coded_end);
  // Clears after coding, and also when the row did not fit, so the buffer is ready for the next
  // row either way. The test keeps an empty or reversed range from wrapping to a huge unsigned
  // size.
  if (first < last) std::memset(changes + first, 0, (last - first) * sizeof *changes);
  return next;
}
