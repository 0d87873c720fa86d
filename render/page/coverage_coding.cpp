// Coverage coding: sub-row crossings become filtered coverage changes in a ring
// of pixel rows, summed over the spread's vertical window into per-column
// accumulators, and coded row by row as run-lists. Edges sweep the crossings
// through a persistent count row first.
#include <algorithm>
#include <cstring>

#include "render/page/character_cache.h"
#include "render/page/glyph_rasteriser.h"

namespace {

struct SpreadRow {
  uint8_t weight, total;
  int8_t start;
  uint8_t width, a, b, shift;
};

constexpr SpreadRow kSpreads[12] = {
    {15, 16, -1, 1, 1, 0, 0},   {8, 16, -1, 1, 4, 4, 1},    {14, 43, -2, 3, 0, 1, 3},
    {8, 32, -2, 3, 4, 4, 3},    {10, 52, -3, 5, 1, 1, 4},   {14, 86, -3, 5, 8, 8, 5},
    {10, 74, -4, 7, 2, 2, 5},   {8, 64, -4, 7, 4, 4, 5},    {12, 114, -5, 9, 3, 3, 6},
    {10, 103, -5, 9, 7, 6, 6},  {8, 94, -6, 11, 3, 3, 6},   {14, 171, -6, 11, 8, 9, 7},
};

constexpr int kPositionsPerRow = CGlyphRasteriser::kRowPositions;

struct Crossing {
  int32_t x;
  int32_t count;
};

// Sorts a sub-row's crossings by x and merges equal positions.
int SortAndMerge(Crossing* c, int n) {
  for (int i = 1; i < n; ++i) {
    Crossing v = c[i];
    int j = i - 1;
    while (j >= 0 && c[j].x > v.x) {
      c[j + 1] = c[j];
      --j;
    }
    c[j + 1] = v;
  }
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (m && c[m - 1].x == c[i].x) {
      c[m - 1].count += c[i].count;
    } else {
      c[m++] = c[i];
    }
  }
  return m;
}

}  // namespace

int CGlyphRasteriser::SpreadSetup(int spread) {
  const SpreadRow& row = kSpreads[std::clamp(spread, 1, 12) - 1];
  int a = row.a, b = row.b, offset = row.start, span = row.width, h = 0;
  for (int i = 0; i < 8; ++i) {
    phase_[i] = {int16_t(offset), uint8_t(a - h), row.weight, uint16_t(span), uint8_t(b + h)};
    const int next = (row.weight * (i + 1)) >> 3;
    if (a - next < 0) {
      a += row.weight;
      offset += 1;
      span -= 1;
    }
    if (b + next > row.weight) {
      b -= row.weight;
      span += 1;
    }
    h = next;
  }
  return row.shift;
}

void CGlyphRasteriser::AddKernel(int16_t* row, uint32_t row_position, int x, int sign) {
  const PhaseEntry& e = phase_[x & 7];
  const int p = (x >> 3) + e.offset;
  if (p >= 0 && p + e.span + 1 < kPositionsPerRow) {
    // The common case: the whole kernel lies inside the row.
    int16_t* at = row + p;
    auto add = [&](int16_t* cell, int v) {
      if (*cell == 0) coverage_marks_.Set(row_position + uint32_t(cell - row));
      *cell = int16_t(*cell + v);
    };
    if (e.lead) add(at, sign * e.lead);
    const int w = sign * e.weight;
    for (int i = 1; i <= e.span; ++i) add(at + i, w);
    if (e.tail) add(at + e.span + 1, sign * e.tail);
    return;
  }
  auto add = [&](int cell, int v) {
    if (v == 0 || cell < 0 || cell >= kPositionsPerRow) return;
    if (row[cell] == 0) coverage_marks_.Set(row_position + uint32_t(cell));
    row[cell] = int16_t(row[cell] + sign * v);
  };
  add(p, e.lead);
  for (int i = 1; i <= e.span; ++i) add(p + i, e.weight);
  add(p + e.span + 1, e.tail);
}

const int16_t* CGlyphRasteriser::AccumulateSubRow(const int16_t* crossings, int write_row) {
  int16_t* row = ring_[write_row];
  const uint32_t row_position = uint32_t(write_row) * kPositionsPerRow;
  // One span, the most common sub-row: no sorting.
  if (crossings[0] != kCrossingEndRow && crossings[1] != kCrossingEndRow && crossings[2] == kCrossingEndRow &&
      crossings[0] != kCrossingEndList && crossings[1] != kCrossingEndList && (crossings[0] > 0) != (crossings[1] > 0)) {
    const int a = crossings[0] > 0 ? crossings[0] : -crossings[0];
    const int b = crossings[1] > 0 ? crossings[1] : -crossings[1];
    if (a != b) {
      AddKernel(row, row_position, a < b ? a : b, 1);
      AddKernel(row, row_position, a < b ? b : a, -1);
    }
    return crossings + 3;
  }
  Crossing c[kMaxActiveEdges];
  int n = 0;
  for (; *crossings != kCrossingEndRow && *crossings != kCrossingEndList; ++crossings)
    if (n < kMaxActiveEdges) c[n++] = {*crossings > 0 ? *crossings : -*crossings, *crossings > 0 ? 1 : -1};
  if (*crossings == kCrossingEndRow) ++crossings;
  n = SortAndMerge(c, n);
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += c[i].count;
  const int sign = (n && c[0].count < 0 && sum == 0) ? -1 : 1;  // both orientations fill
  int winding = 0;
  for (int i = 0; i < n; ++i) {
    const int before = winding;
    winding += sign * c[i].count;
    if (before <= 0 && winding > 0) {
      AddKernel(row, row_position, c[i].x, 1);
    } else if (before > 0 && winding <= 0) {
      AddKernel(row, row_position, c[i].x, -1);
    }
  }
  return crossings;
}

const int16_t* CGlyphRasteriser::AddEdgeSubRow(const int16_t* crossings, int shift, int direction) {
  const int16_t* p = crossings;
  int sum = 0, nearest = 0, nearest_x = 1 << 30;
  for (; *p != kCrossingEndRow && *p != kCrossingEndList; ++p) {
    const int x = *p > 0 ? *p : -*p;
    sum += *p > 0 ? 1 : -1;
    if (x < nearest_x) {
      nearest_x = x;
      nearest = *p;
    }
  }
  const int sign = (sum == 0 && nearest < 0) ? -1 : 1;
  for (p = crossings; *p != kCrossingEndRow && *p != kCrossingEndList; ++p) {
    const int v = sign * *p;
    const int x = v > 0 ? v : -v;
    const int at = x + shift + (v > 0 ? working_profile_.start_shift : working_profile_.end_shift);
    if (at < 0 || at >= kCountPositions) continue;
    const int16_t before = counts_[at];
    counts_[at] = int16_t(before + (v > 0 ? direction : -direction));
    if (before == 0) count_marks_.Set(uint32_t(at));
    if (counts_[at] == 0) count_marks_.Reset(uint32_t(at));
  }
  if (*p == kCrossingEndRow) ++p;
  return p;
}

void CGlyphRasteriser::AccumulateEdgeRow(int write_row, int shift) {
  int16_t* row = ring_[write_row];
  const uint32_t row_position = uint32_t(write_row) * kPositionsPerRow;
  int winding = 0;
  for (uint32_t at = count_marks_.FindNext(0); at < uint32_t(kCountPositions); at = count_marks_.FindNext(at + 1)) {
    const int before = winding;
    winding += counts_[at];
    const int x = int(at) - shift;
    if (x < 0) continue;
    if (before <= 0 && winding > 0) {
      AddKernel(row, row_position, x, 1);
    } else if (before > 0 && winding <= 0) {
      AddKernel(row, row_position, x, -1);
    }
  }
}

int CGlyphRasteriser::FinishRow(int write_row) {
  int16_t* row = ring_[write_row];
  const uint32_t base = uint32_t(write_row) * kPositionsPerRow;
  for (uint32_t at = coverage_marks_.FindNext(base); at < base + kPositionsPerRow;
       at = coverage_marks_.FindNext(at + 1)) {
    const int x = int(at - base);
    if (row[x] == 0) continue;
    if (accumulators_[x] == 0) coverage_marks_.Set(uint32_t(x));
    accumulators_[x] = int16_t(accumulators_[x] + row[x]);
  }
  return write_row + 1 > ring_rows_ ? 1 : write_row + 1;
}

int CGlyphRasteriser::RetireRow(int encode_row) {
  int16_t* row = ring_[encode_row];
  const uint32_t base = uint32_t(encode_row) * kPositionsPerRow;
  for (uint32_t at = coverage_marks_.FindNext(base); at < base + kPositionsPerRow;
       at = coverage_marks_.FindNext(at + 1)) {
    const int x = int(at - base);
    const int16_t v = row[x];
    row[x] = 0;
    coverage_marks_.Reset(at);
    if (v == 0) continue;
    const int16_t before = accumulators_[x];
    accumulators_[x] = int16_t(before - v);
    if (accumulators_[x] == 0) {
      coverage_marks_.Reset(uint32_t(x));
    } else if (before == 0) {
      coverage_marks_.Set(uint32_t(x));
    }
  }
  return encode_row + 1 > ring_rows_ ? 1 : encode_row + 1;
}

int32_t CGlyphRasteriser::EncodeFaceCoverage(uint8_t* out, int32_t free_bytes, int spread) {
  return EncodeCoverage(out, free_bytes, spread, false);
}

int32_t CGlyphRasteriser::EncodeEdgeCoverage(uint8_t* out, int32_t free_bytes, int spread) {
  return EncodeCoverage(out, free_bytes, spread, true);
}

int32_t CGlyphRasteriser::EncodeCoverage(uint8_t* out, int32_t free_bytes, int spread, bool edge) {
  if (free_bytes < (edge ? kEdgeReserve : kFaceReserve)) {
    g_GlyphError = -1;
    return 0;
  }
  const int s = std::clamp(spread, 0, 12);
  const int shift = SpreadSetup(s);
  uint8_t* const limit = out + (free_bytes - kWriteStop);
  uint8_t* const runs = out + sizeof(RenderedCharacter);
  uint8_t* w = runs;
  const int window = s ? 4 * s : 8;
  const EdgeProfile& profile = working_profile_;
  int y = window + box_max_y_ - origin_y_;
  if (edge) y += 8 * (profile.above + (profile.above > 0 ? profile.offset_y : 0));
  const int rows_above = (y + 7) >> 3;
  int row_index = -rows_above;
  int last_row = 0;
  int coded_columns = 0;
  bool overflow = false;

  int encode_row = 1;
  int write_row = s ? s : 2;
  // The window needs write_row rows; cycling through no more keeps the ring small.
  ring_rows_ = write_row + 1;
  bool pending = true, fed = false;
  const int16_t* add_cursor = crossings_;
  const int16_t* remove_cursor = crossings_;
  int delay = profile.sweep;
  int add_shift = profile.base, remove_shift = profile.base;
  while (pending || write_row != encode_row) {
    --y;
    if (!edge) {
      if (*add_cursor != kCrossingEndList) {
        add_cursor = AccumulateSubRow(add_cursor, write_row);
        fed = true;
      } else {
        y &= ~7;
      }
    } else if (*remove_cursor != kCrossingEndList) {
      if (delay > 0) {
        --delay;
      } else {
        remove_cursor = AddEdgeSubRow(remove_cursor, remove_shift, -1);
        remove_shift += profile.drift;
      }
      if (*add_cursor != kCrossingEndList) add_cursor = AddEdgeSubRow(add_cursor, add_shift, 1);
      AccumulateEdgeRow(write_row, add_shift);
      add_shift += profile.drift;
      fed = true;
    } else {
      y &= ~7;
    }
    if ((y & 7) != 0) continue;
    if (fed) {
      write_row = FinishRow(write_row);
      pending = true;
      fed = false;
    } else {
      pending = false;
    }
    ++row_index;
    int any = 0, coded_end = 0;
    uint8_t* next = EncodeDeltaRow(accumulators_, coverage_marks_, w, limit, shift, &any, &coded_end);
    if (!next) {
      overflow = true;  // keep going so that every change is retired
      w = runs;
    } else {
      w = next;
      if (any) {
        last_row = row_index;
        coded_columns = std::max(coded_columns, coded_end);
      }
    }
    encode_row = RetireRow(encode_row);
  }
  if (overflow || limit - w < 3) {
    g_GlyphError = -1;
    return 0;
  }
  for (int i = 0; i < 3; ++i) *w++ = kRunEndObject;
  const int32_t words = int32_t((w - out) / 2);
  RenderedCharacter header = {};
  header.length_words = uint32_t(words);
  header.rows_above = int16_t(rows_above);
  header.last_row = int16_t(last_row);
  header.width = int16_t(coded_columns);  // raised by the caller to the box's width
  std::memcpy(out, &header, sizeof(header));
  return words;
}
