// Coverage coding: sub-row crossings become filtered coverage changes in a ring
// of pixel rows, summed over the spread's vertical window into per-column
// accumulators, and coded row by row as run-lists. Edges sweep the crossings
// through a persistent count row first.
#include <algorithm>
#include <cstring>

#include "render/page/character_cache.h"
#include "render/page/delta_range_coding.h"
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

// An edge whose sub-rows each wind 0 or more everywhere is positive exactly on
// the union of the spans of the sub-rows in its window. The sweep keeps those
// spans per sub-row and, for a sliding window of `sweep` sub-rows, the unions
// of each block of `sweep` sub-rows from every sub-row to its end (suffixes)
// and from its start to the current sub-row (prefix): a window is one suffix
// and one prefix.
struct Span {
  uint16_t start, end;  // count-row positions, [start, end)
};

struct EdgeSweep {
  static constexpr int kRows = 16384;
  static constexpr int kSpans = 32768;
  static constexpr int kBlockSpans = 16384;
  static constexpr int kMaxSweep = 4096;
  static constexpr int kMaxRowCrossings = 512;
  int rows = 0;
  int sweep = 1;
  int32_t row_first[kRows + 1];
  Span spans[kSpans];
  // Suffix unions of the last complete block, by index in the block.
  int32_t suffix_first[kMaxSweep];
  int32_t suffix_count[kMaxSweep];
  Span suffix[kBlockSpans];
  Span prefix[2][kBlockSpans];
  int prefix_count = 0;
  int prefix_list = 0;

  const Span* RowSpans(int row, int* n) const {
    if (row >= rows) {
      *n = 0;
      return spans;
    }
    *n = row_first[row + 1] - row_first[row];
    return spans + row_first[row];
  }
};

EdgeSweep g_sweep;  // one edge rendering at a time

// The union of two span lists in rising order, as spans neither overlapping nor
// touching, handed to `out` in order.
template <typename Out>
void UniteSpans(const Span* a, int na, const Span* b, int nb, Out out) {
  if (!na || !nb) {  // either list is a union already
    const Span* one = na ? a : b;
    for (int i = 0, n = na + nb; i < n; ++i) out(one[i]);
    return;
  }
  int i = 0, j = 0;
  Span run = a[0].start <= b[0].start ? a[i++] : b[j++];
  while (i < na && j < nb) {
    const Span next = a[i].start <= b[j].start ? a[i++] : b[j++];
    if (next.start <= run.end) {
      if (next.end > run.end) run.end = next.end;
    } else {
      out(run);
      run = next;
    }
  }
  // One list is left: only its first spans can meet the run.
  const Span* rest = i < na ? a + i : b + j;
  const int left = i < na ? na - i : nb - j;
  int k = 0;
  for (; k < left && rest[k].start <= run.end; ++k)
    if (rest[k].end > run.end) run.end = rest[k].end;
  out(run);
  for (; k < left; ++k) out(rest[k]);
}

int UniteInto(const Span* a, int na, const Span* b, int nb, Span* to) {
  int n = 0;
  UniteSpans(a, na, b, nb, [&](Span s) { to[n++] = s; });
  return n;
}

}  // namespace

int CGlyphRasteriser::SpreadSetup(int spread) {
  const int index = std::clamp(spread, 1, 12) - 1;
  const SpreadRow& row = kSpreads[index];
  if (index == phase_spread_) return row.shift;  // the tables are this spread's
  phase_spread_ = index;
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
  // The same kernels as fixed-width rows of cells, for adding without branches.
  kernel_width_ = 0;
  for (const PhaseEntry& e : phase_) kernel_width_ = std::max(kernel_width_, e.span + 2);
  for (int i = 0; i < 8; ++i) {
    const PhaseEntry& e = phase_[i];
    int16_t* cells = kernel_cells_[i];
    std::fill(cells, cells + kMaxKernelCells, int16_t(0));
    cells[0] = e.lead;
    for (int k = 1; k <= e.span; ++k) cells[k] = e.weight;
    cells[e.span + 1] = int16_t(cells[e.span + 1] + e.tail);
  }
  kernel_min_offset_ = phase_[0].offset;
  for (const PhaseEntry& e : phase_) kernel_min_offset_ = std::min<int>(kernel_min_offset_, e.offset);
  for (int i = 0; i < 8; ++i)
    for (int shift_right = 0; shift_right < 2; ++shift_right) {
      int16_t* placed = placed_cells_[i][shift_right];
      std::fill(placed, placed + kPlacedCells, int16_t(0));
      const int at = shift_right + phase_[i].offset - kernel_min_offset_;  // 0..2
      for (int k = 0; k < kMaxKernelCells && at + k < kPlacedCells; ++k) placed[at + k] = kernel_cells_[i][k];
    }
  return row.shift;
}

inline void CGlyphRasteriser::AddKernel(int ring_row, int x, int sign) {
  const PhaseEntry& e = phase_[x & 7];
  const int p = (x >> 3) + e.offset;
  int16_t* row = ring_[ring_row];
  const int last = p + e.span + 1;
  if (p >= 0 && last < kPositionsPerRow) {
    // The common case: the whole kernel lies inside the row.
    int16_t* at = row + p;
    at[0] = int16_t(at[0] + sign * e.lead);
    const int w = sign * e.weight;
    for (int i = 1; i <= e.span; ++i) at[i] = int16_t(at[i] + w);
    at[e.span + 1] = int16_t(at[e.span + 1] + sign * e.tail);
    ring_range_[ring_row].Widen(p, last + 1);
    return;
  }
  auto add = [&](int cell, int v) {
    if (v == 0 || cell < 0 || cell >= kPositionsPerRow) return;
    row[cell] = int16_t(row[cell] + sign * v);
    ring_range_[ring_row].Widen(cell, cell + 1);
  };
  add(p, e.lead);
  for (int i = 1; i <= e.span; ++i) add(p + i, e.weight);
  add(last, e.tail);
}

const int16_t* CGlyphRasteriser::AccumulateSubRow(const int16_t* crossings, int write_row) {
  // One span, the most common sub-row: no sorting.
  if (crossings[0] != kCrossingEndRow && crossings[1] != kCrossingEndRow && crossings[2] == kCrossingEndRow &&
      crossings[0] != kCrossingEndList && crossings[1] != kCrossingEndList && (crossings[0] > 0) != (crossings[1] > 0)) {
    const int a = crossings[0] > 0 ? crossings[0] : -crossings[0];
    const int b = crossings[1] > 0 ? crossings[1] : -crossings[1];
    if (a != b) {
      AddKernel(write_row, a < b ? a : b, 1);
      AddKernel(write_row, a < b ? b : a, -1);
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
      AddKernel(write_row, c[i].x, 1);
    } else if (before > 0 && winding <= 0) {
      AddKernel(write_row, c[i].x, -1);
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
  int winding = 0;
  for (uint32_t at = count_marks_.FindNext(0); at < uint32_t(kCountPositions); at = count_marks_.FindNext(at + 1)) {
    const int before = winding;
    winding += counts_[at];
    const int x = int(at) - shift;
    if (x < 0) continue;
    if (before <= 0 && winding > 0) {
      AddKernel(write_row, x, 1);
    } else if (before > 0 && winding <= 0) {
      AddKernel(write_row, x, -1);
    }
  }
}

// Spans of every sub-row of the crossing list, as the count row would take
// them; false when the sweep cannot stand in for the count row (a sub-row that
// winds below 0 or does not close, a position outside the row, counts that
// could pass 16 bits, or scratch too small).
bool CGlyphRasteriser::PrepareSweptSpans() {
  EdgeSweep& sw = g_sweep;
  const EdgeProfile& profile = working_profile_;
  if (profile.sweep < 1 || profile.sweep > EdgeSweep::kMaxSweep) return false;
  sw.sweep = profile.sweep;
  sw.rows = 0;
  sw.prefix_count = 0;
  int n_spans = 0, block_bound = 0, widest = 0;
  int shift = profile.base;
  Crossing c[EdgeSweep::kMaxRowCrossings];
  for (const int16_t* p = crossings_; *p != kCrossingEndList; shift += profile.drift) {
    if (sw.rows == EdgeSweep::kRows) return false;
    sw.row_first[sw.rows] = n_spans;
    if (p[0] != kCrossingEndRow && p[1] != kCrossingEndRow && p[1] != kCrossingEndList && p[2] == kCrossingEndRow) {
      // Two crossings, the most common sub-row: one span from the nearer to x = 0.
      if ((p[0] > 0) == (p[1] > 0)) return false;  // it does not close
      const int x0 = p[0] > 0 ? p[0] : -p[0], x1 = p[1] > 0 ? p[1] : -p[1];
      const int start = std::min(x0, x1) + shift + profile.start_shift;
      const int end = std::max(x0, x1) + shift + profile.end_shift;
      if (start < 0 || end < 0 || start >= kCountPositions || end >= kCountPositions || start > end) return false;
      if (start < end) {
        if (n_spans == EdgeSweep::kSpans) return false;
        sw.spans[n_spans++] = {uint16_t(start), uint16_t(end)};
      }
      p += 3;
      widest = std::max(widest, 2);
    } else {
      int sum = 0, nearest = 0, nearest_x = 1 << 30, n = 0;
      const int16_t* const row = p;
      for (; *p != kCrossingEndRow && *p != kCrossingEndList; ++p, ++n) {
        const int x = *p > 0 ? *p : -*p;
        sum += *p > 0 ? 1 : -1;
        if (x < nearest_x) {
          nearest_x = x;
          nearest = *p;
        }
      }
      if (*p == kCrossingEndRow) ++p;
      if (n > EdgeSweep::kMaxRowCrossings) return false;
      widest = std::max(widest, n);
      const int sign = (sum == 0 && nearest < 0) ? -1 : 1;
      for (int i = 0; i < n; ++i) {
        const int v = sign * row[i];
        const int at = (v > 0 ? v : -v) + shift + (v > 0 ? profile.start_shift : profile.end_shift);
        if (at < 0 || at >= kCountPositions) return false;
        c[i] = {at, v > 0 ? 1 : -1};
      }
      n = SortAndMerge(c, n);
      int winding = 0, start = 0;
      for (int i = 0; i < n; ++i) {
        const int before = winding;
        winding += c[i].count;
        if (winding < 0) return false;
        if (before == 0 && winding > 0) {
          start = c[i].x;
        } else if (before > 0 && winding == 0) {
          if (n_spans == EdgeSweep::kSpans) return false;
          sw.spans[n_spans++] = {uint16_t(start), uint16_t(c[i].x)};
        }
      }
      if (winding != 0) return false;
    }
    // What one block's prefix and suffix unions can hold at most.
    const int in_block = sw.rows % sw.sweep;
    if (in_block == 0) block_bound = 0;
    const int row_spans = n_spans - sw.row_first[sw.rows];
    block_bound += (in_block + 1) * row_spans;
    if (block_bound > EdgeSweep::kBlockSpans) return false;
    ++sw.rows;
  }
  sw.row_first[sw.rows] = n_spans;
  return int64_t(widest) * sw.sweep <= 32767;
}

// The kernels of sub-row `row` of the sweep: the union of the spans of the
// sub-rows in its window, at positions minus `shift`.
void CGlyphRasteriser::AddSweptRow(int write_row, int row, int shift) {
  EdgeSweep& sw = g_sweep;
  const int sweep = sw.sweep;
  const int in_block = row % sweep;
  int rn;
  const Span* rs = sw.RowSpans(row, &rn);
  Span* prefix = sw.prefix[sw.prefix_list];
  if (in_block == 0) {
    if (row > 0) {
      // The block before is complete: its suffix unions, from its end back.
      const int first = row - sweep;
      int n = 0, prev = 0, prev_n = 0;
      for (int k = sweep - 1; k >= 1; --k) {
        int kn;
        const Span* ks = sw.RowSpans(first + k, &kn);
        const int m = UniteInto(ks, kn, sw.suffix + prev, prev_n, sw.suffix + n);
        sw.suffix_first[k] = n;
        sw.suffix_count[k] = m;
        prev = n;
        prev_n = m;
        n += m;
      }
    }
    std::copy(rs, rs + rn, prefix);
    sw.prefix_count = rn;
  } else {
    Span* next = sw.prefix[sw.prefix_list ^ 1];
    sw.prefix_count = UniteInto(prefix, sw.prefix_count, rs, rn, next);
    sw.prefix_list ^= 1;
    prefix = next;
  }
  auto add = [&](Span s) {
    if (s.start >= shift) AddKernel(write_row, s.start - shift, 1);
    if (s.end >= shift) AddKernel(write_row, s.end - shift, -1);
  };
  const int low = row - sweep + 1;
  const int k = low > 0 ? low % sweep : 0;
  if (k == 0) {
    for (int i = 0; i < sw.prefix_count; ++i) add(prefix[i]);
  } else {
    UniteSpans(sw.suffix + sw.suffix_first[k], sw.suffix_count[k], prefix, sw.prefix_count, add);
  }
}

int CGlyphRasteriser::FinishRow(int write_row) {
  const int16_t* row = ring_[write_row];
  const int lo = ring_range_[write_row].lo, hi = ring_range_[write_row].hi;
  for (int x = lo; x < hi; ++x) accumulators_[x] = int16_t(accumulators_[x] + row[x]);
  acc_range_.Widen(lo, hi);
  return write_row + 1 > ring_rows_ ? 1 : write_row + 1;
}

int CGlyphRasteriser::RetireRow(int encode_row) {
  int16_t* row = ring_[encode_row];
  const int lo = ring_range_[encode_row].lo, hi = ring_range_[encode_row].hi;
  for (int x = lo; x < hi; ++x) {
    accumulators_[x] = int16_t(accumulators_[x] - row[x]);
    row[x] = 0;
  }
  ring_range_[encode_row].Empty();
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
  FaceRowCoding coding = {runs, limit, runs, y, -rows_above, 0, 0, false};

  int encode_row = 1;
  int write_row = s ? s : 2;
  // The window needs write_row rows; cycling through no more keeps the ring small.
  ring_rows_ = write_row + 1;
  const bool window_of_one = s == 1;
  bool pending = true, fed = false;
  const bool direct = !edge && !faces_from_list_ && CanScanFaceDirectly();
  const int scan_cells = kernel_width_ <= 4 ? 4 : kernel_width_ <= 8 ? 8 : 16;
  if (direct) {
    StartFaceScan();
  } else {
    EnsureCrossings();
  }
  const bool swept = edge && !edges_from_counts_ && PrepareSweptSpans();
  const int swept_rows = swept && g_sweep.rows ? g_sweep.rows + g_sweep.sweep : 0;
  int swept_row = 0;
  const int16_t* add_cursor = crossings_;
  const int16_t* remove_cursor = crossings_;
  int delay = profile.sweep;
  int add_shift = profile.base, remove_shift = profile.base;
  if (direct && window_of_one) {
    static_assert(kSpreads[0].shift == 0, "spread 1 codes its sums unshifted");
    CodeTwoCellFaceRows(write_row, coding);
    w = coding.w;
    y = coding.y;
  }
  while (pending || write_row != encode_row) {
    if (direct) {
      // The sub-rows left in this pixel row, at once.
      const int sub_rows = (y & 7) ? (y & 7) : 8;
      y -= sub_rows;
      const int take = std::min(sub_rows, face_rows_left_);
      if (take > 0) {
        if (scan_cells == 4) {
          ScanFaceRows<4>(write_row, take);
        } else if (scan_cells == 8) {
          ScanFaceRows<8>(write_row, take);
        } else {
          ScanFaceRows<16>(write_row, take);
        }
        face_rows_left_ -= take;
        fed = true;
      }
    } else {
      --y;
      if (!edge) {
        if (*add_cursor != kCrossingEndList) {
          add_cursor = AccumulateSubRow(add_cursor, write_row);
          fed = true;
        } else {
          y &= ~7;
        }
      } else if (swept) {
        if (swept_row < swept_rows) {
          AddSweptRow(write_row, swept_row++, add_shift);
          add_shift += profile.drift;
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
    }
    if (fed && window_of_one && write_row == encode_row) {
      // A window of one row: the row is coded straight from the ring.
      ++coding.row_index;
      // Coded as the accumulators would hold it alone, and emptied.
      int16_t* row = ring_[write_row];
      const ColumnRange range = ring_range_[write_row];
      ring_range_[write_row].Empty();
      int any = 0, coded_end = 0;
      uint8_t* next = run_coding::EncodeAndClear(row, range.lo, range.hi, w, limit, shift, &any, &coded_end);
      w = coding.Took(next, any, coded_end);
      write_row = encode_row = write_row + 1 > ring_rows_ ? 1 : write_row + 1;
      pending = true;
      fed = false;
      continue;
    }
    if (fed) {
      write_row = FinishRow(write_row);
      pending = true;
      fed = false;
    } else {
      pending = false;
    }
    ++coding.row_index;
    int any = 0, coded_end = 0;
    uint8_t* next = EncodeDeltaRow(accumulators_, acc_range_.lo, acc_range_.hi, w, limit, shift, &any, &coded_end);
    w = coding.Took(next, any, coded_end);
    encode_row = RetireRow(encode_row);
    if (encode_row == write_row) {  // every row added has been taken off again
      acc_range_.Empty();
    }
  }
  if (coding.overflow || limit - w < 3) {
    g_GlyphError = -1;
    return 0;
  }
  for (int i = 0; i < 3; ++i) *w++ = kRunEndObject;
  const int32_t words = int32_t((w - out) / 2);
  RenderedCharacter header = {};
  header.length_words = uint32_t(words);
  header.rows_above = int16_t(rows_above);
  header.last_row = int16_t(coding.last_row);
  header.width = int16_t(coding.coded_columns);  // raised by the caller to the box's width
  std::memcpy(out, &header, sizeof(header));
  return words;
}
