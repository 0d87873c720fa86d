// Scanning a face's edges straight into the ring without the crossing list:
// the spans are the list's (sorted, merged, winding-walked), the kernels the
// same, so the coverage is the list's to the last bit.
//
// A chain (the edges of one contour going down in a row) has the rounded x of
// each of its sub-rows written when it joins. The active chains are kept in
// order of rounded x and carry their role in the winding walk (+1 span start,
// -1 span end, 0 inside) for both orientations. Sub-rows go in runs, up to the
// pixel row's end, over which those roles hold: no chain joins or ends, the
// order holds and (when both orientations may fill) the leftmost stays alone
// at its x. Equal rounded x values need no merging: the kernels of a group of
// edges at one x add up the same in any order, since the walk's sum over the
// group depends only on the winding before and after it.
#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/page/delta_range_coding.h"
#include "render/page/glyph_rasteriser.h"

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lanes are read as little-endian words");

constexpr int kPositionsPerRow = CGlyphRasteriser::kRowPositions;

// Eight sub-rows of 16-bit values at once (plain code where the target has no
// vectors; never passed by value, which would differ between such targets).
typedef int16_t Lanes __attribute__((vector_size(16)));
typedef uint32_t UQuad __attribute__((vector_size(16)));

// Lanes 0..n-1 set.
constexpr Lanes kFirstLanes[9] = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {-1, 0, 0, 0, 0, 0, 0, 0},        {-1, -1, 0, 0, 0, 0, 0, 0},
    {-1, -1, -1, 0, 0, 0, 0, 0},      {-1, -1, -1, -1, 0, 0, 0, 0},     {-1, -1, -1, -1, -1, 0, 0, 0},
    {-1, -1, -1, -1, -1, -1, 0, 0},   {-1, -1, -1, -1, -1, -1, -1, 0},  {-1, -1, -1, -1, -1, -1, -1, -1},
};

inline void Load(Lanes& v, const int16_t* p) { std::memcpy(&v, p, sizeof v); }

inline void Splat(Lanes& v, int x) {
  const int16_t s = int16_t(x);
  v = Lanes{s, s, s, s, s, s, s, s};
}

// The first set lane of a mask; false when none is.
inline bool FirstSetLane(const Lanes& mask, int* lane) {
  uint64_t words[2];
  std::memcpy(words, &mask, sizeof words);
  if (words[0]) {
    *lane = __builtin_ctzll(words[0]) >> 4;
    return true;
  }
  if (words[1]) {
    *lane = 4 + (__builtin_ctzll(words[1]) >> 4);
    return true;
  }
  return false;
}

// Smallest and largest lane.
inline void LaneBounds(const Lanes& v, int* low, int* high) {
  Lanes lo = v, hi = v;
  const auto fold = [&lo, &hi](const Lanes& slo, const Lanes& shi) {
    const Lanes below = lo < slo, above = hi > shi;
    lo = (lo & below) | (slo & ~below);
    hi = (hi & above) | (shi & ~above);
  };
  fold(__builtin_shufflevector(lo, lo, 4, 5, 6, 7, 0, 1, 2, 3), __builtin_shufflevector(hi, hi, 4, 5, 6, 7, 0, 1, 2, 3));
  fold(__builtin_shufflevector(lo, lo, 2, 3, 0, 1, 6, 7, 4, 5), __builtin_shufflevector(hi, hi, 2, 3, 0, 1, 6, 7, 4, 5));
  fold(__builtin_shufflevector(lo, lo, 1, 0, 3, 2, 5, 4, 7, 6), __builtin_shufflevector(hi, hi, 1, 0, 3, 2, 5, 4, 7, 6));
  *low = lo[0];
  *high = hi[0];
}

// The rounded values (high halves) of two quads of 16.16 values in 0..32767.
inline void StoreRounded(int16_t* out, const UQuad& first, const UQuad& second) {
#ifdef __SSE2__
  const __m128i high = _mm_packs_epi32(__m128i(first >> 16), __m128i(second >> 16));
#else
  const Lanes a = Lanes(first), b = Lanes(second);
  const Lanes high = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
#endif
  std::memcpy(out, &high, sizeof high);
}

// The rounded x of an edge's n sub-rows from x on, sixteen at least, so that
// most edges take no branch: up to fifteen values past them are written too
// (they are never used). x lies in 0..32765 eighths, so its rounded value is
// the high half of x + 0x8000.
inline int16_t* PutRounded(int16_t* out, int32_t x, int32_t step, int n) {
  const uint32_t s = uint32_t(step);
  UQuad first = uint32_t(x) + 0x8000u + UQuad{0, s, 2 * s, 3 * s};
  UQuad second = first + 4 * s;
  StoreRounded(out, first, second);
  first += 8 * s;
  second += 8 * s;
  StoreRounded(out + 8, first, second);
  for (int k = 16; k < n; k += 8) {
    first += 8 * s;
    second += 8 * s;
    StoreRounded(out + k, first, second);
  }
  return out + n;
}

// Sum of lanes whose total fits 16 bits (no carries between them).
inline int SmallLaneSum(const Lanes& v) {
  uint64_t words[2];
  std::memcpy(words, &v, sizeof words);
  uint64_t sum = words[0] + words[1];
  sum += sum >> 32;
  return int((sum + (sum >> 16)) & 0xFFFF);
}

inline bool AnyLane(const Lanes& v) {
  uint64_t words[2];
  std::memcpy(words, &v, sizeof words);
  return (words[0] | words[1]) != 0;
}

// Spread row 0's kernel, one sub-row at a time: 15 - 2u at the pixel of v = x - 1
// and 1 + 2u right of it, u being v's eighth within that pixel.
// Returns the cells it added to.
struct CellSpan {
  int lo, hi;
};
__attribute__((noinline)) CellSpan AddTwoCellKernelsEach(int16_t* ring, const int16_t* at, int m, int role) {
  CellSpan span = {kPositionsPerRow, 0};
  for (int k = 0; k < m; ++k) {
    const int v = at[k] - 1, c = v >> 3, u = v & 7;
    ring[c] = int16_t(ring[c] + role * (15 - 2 * u));
    ring[c + 1] = int16_t(ring[c + 1] + role * (1 + 2 * u));
    span.lo = std::min(span.lo, c);
    span.hi = std::max(span.hi, c + 2);
  }
  return span;
}

// Sums of the lanes of a and of b, negative lanes counting 0 (each sum at most 255).
inline void PositiveLaneSums(const Lanes& a, const Lanes& b, int* sum_a, int* sum_b) {
#ifdef __SSE2__
  const __m128i sums = _mm_sad_epu8(_mm_packus_epi16(__m128i(a), __m128i(b)), _mm_setzero_si128());
  *sum_a = _mm_cvtsi128_si32(sums);
  *sum_b = _mm_extract_epi16(sums, 4);
#else
  const Lanes zero = {};
  const int sums = SmallLaneSum((a & (a > zero)) + ((b & (b > zero)) << 8));
  *sum_a = sums & 255;
  *sum_b = sums >> 8;
#endif
}

// The same summed over the run in closed form while the chain keeps within two
// pixels p and p + 1 (u 0..15 counted from p's first eighth): with w = 2u - 15,
// a sub-row in pixel p adds -w at p, one in p + 1 adds w at p + 2, and what is
// left of each sub-row's 16 goes to p + 1.
inline void AddTwoPixelSums(int16_t* ring, int p, const Lanes& u, const Lanes& in_run, int m, int role) {
  Lanes fifteen;
  Splat(fifteen, 15);
  const Lanes zero = {}, w = u + u - fifteen;
  int first, third;  // at most 8 x 15 each
  PositiveLaneSums((zero - w) & in_run, w, &first, &third);
  ring[p] = int16_t(ring[p] + role * first);
  ring[p + 1] = int16_t(ring[p + 1] + role * (16 * m - first - third));
  ring[p + 2] = int16_t(ring[p + 2] + role * third);
}

// Over three pixels p..p + 2 (u 0..23): the sub-rows in p and p + 1 as above,
// those in p + 2 adding 15 - 2(u - 16) there and 1 + 2(u - 16) at p + 3.
__attribute__((noinline)) void AddThreePixelSums(int16_t* ring, int p, const Lanes& u, const Lanes& in_run, int m,
                                                 int role) {
  Lanes fifteen, thirty_one, forty_seven;
  Splat(fifteen, 15);
  Splat(thirty_one, 31);
  Splat(forty_seven, 47);
  const Lanes zero = {}, far = u > fifteen, twice = u + u, w = (twice - fifteen) & ~far;
  int first, third, own, next;  // at most 8 x 15 each
  PositiveLaneSums((zero - w) & in_run, w, &first, &third);
  PositiveLaneSums((forty_seven - twice) & far, (twice - thirty_one) & far, &own, &next);
  ring[p] = int16_t(ring[p] + role * first);
  ring[p + 1] = int16_t(ring[p + 1] + role * (16 * m - first - third - own - next));
  ring[p + 2] = int16_t(ring[p + 2] + role * (third + own));
  ring[p + 3] = int16_t(ring[p + 3] + role * next);
}

// The chain keeps within two pixels from that of the run's first or last
// sub-row, whichever lies left, or else within three; else it goes one sub-row
// at a time. Only kernels further than a pixel from the first sub-row's widen lo
// and hi: the caller covers the rest.
inline void AddTwoCellKernels(int16_t* ring, const int16_t* at, const Lanes& in_run, int m, int role, int& lo,
                              int& hi) {
  const int p = (std::min(at[0], at[m - 1]) - 1) >> 3;
  Lanes x, base;
  Load(x, at);
  Splat(base, 1 + 8 * p);
  const Lanes u = (x - base) & in_run;
  if (AnyLane(u >> 4)) {
    Lanes last;
    Splat(last, 23);
    const Lanes zero = {};
    if (!AnyLane((u > last) | (u < zero))) {
      AddThreePixelSums(ring, p, u, in_run, m, role);
      lo = std::min(lo, p);
      hi = std::max(hi, p + 4);
      return;
    }
    const CellSpan span = AddTwoCellKernelsEach(ring, at, m, role);
    lo = std::min(lo, span.lo);
    hi = std::max(hi, span.hi);
    return;
  }
  AddTwoPixelSums(ring, p, u, in_run, m, role);
}

}  // namespace

// Nothing of the crossing list's limits can apply: every edge can be active at
// once, the list cannot fill and every crossing lies inside 1..32765 (an edge's
// x never leaves its end points), far enough from column 0 for whole kernels.
bool CGlyphRasteriser::CanScanFaceDirectly() const {
  return scan_edges_ <= kMaxActiveEdges && box_min_x_ >= 64 && box_max_x_ <= 32765 &&
         scan_crossings_ + (box_max_y_ - box_min_y_) + 2 < kMaxCrossings;
}

void CGlyphRasteriser::StartFaceScan() {
  face_active_count_ = 0;
  face_next_ = 0;
  face_row_ = box_max_y_ - 1;
  face_rows_left_ = scan_edges_ > 0 ? std::max(0, box_max_y_ - box_min_y_) : 0;
  face_winding_sum_ = 0;
  face_roles_stale_ = true;
  face_next_top_ = scan_chains_ > 0 ? chains_[0].top : kNoFaceChain;
  face_max_bottom_ = kNoFaceChain;
}

// The rounded x of edges from..to (by id, either way), after the chains before.
// Past the room the direct scan is not taken (it needs every traced sub-row).
void CGlyphRasteriser::PutChainValues(int from, int to) {
  const int way = from <= to ? 1 : -1;
  int16_t* w = face_x_ + face_x_used_;
  int16_t* const end = face_x_ + kMaxCrossings;
  for (int id = from;; id += way) {
    const Edge& e = edges_[id];
    const int n = e.top - e.bottom + 1;
    if (n > end - w) return;
    w = PutRounded(w, e.x, e.step, n);
    if (id == to) break;
  }
  face_x_used_ = int(w - face_x_);
}

// Chains starting at this sub-row join the active ones in order of x.
void CGlyphRasteriser::AddFaceArrivals(int row) {
  FaceChain* const active = face_active_;
  int n = face_active_count_;
  while (face_next_top_ >= row) {
    const ChainStart& s = chains_[face_next_++];
    face_next_top_ = face_next_ < scan_chains_ ? chains_[face_next_].top : kNoFaceChain;
    const FaceChain c = {face_x_ + s.start + (s.top - row), s.bottom, int8_t(s.sign), {0, 0}};
    // Ties by the next sub-row, so that chains leaving one point stay in order.
    int j = n++;
    for (; j > 0 && (active[j - 1].at[0] > c.at[0] || (active[j - 1].at[0] == c.at[0] && active[j - 1].at[1] > c.at[1]));
         --j)
      active[j] = active[j - 1];
    active[j] = c;
    face_winding_sum_ += s.sign;
    face_max_bottom_ = std::max(face_max_bottom_, s.bottom);
    face_roles_stale_ = true;
  }
  face_active_count_ = n;
}

void CGlyphRasteriser::UpdateFaceRoles() {
  int w0 = 0, w1 = 0;
  for (int i = 0; i < face_active_count_; ++i) {
    FaceChain& a = face_active_[i];
    const int b0 = w0, b1 = w1;
    w0 += a.sign;
    w1 -= a.sign;
    a.role[0] = int8_t(b0 <= 0 && w0 > 0 ? 1 : b0 > 0 && w0 <= 0 ? -1 : 0);
    a.role[1] = int8_t(b1 <= 0 && w1 > 0 ? 1 : b1 > 0 && w1 <= 0 ? -1 : 0);
  }
  face_roles_stale_ = false;
}

// Takes in the chains joining at `row`, stepping over sub-rows without any;
// the sub-rows from `row` on (at most `sub_rows`) before the next joins or an
// active one ends, 0 when none are left.
inline int CGlyphRasteriser::StartFaceRun(int& row, int& sub_rows) {
  while (sub_rows > 0) {
    if (face_next_top_ >= row) AddFaceArrivals(row);
    const int run = std::min({sub_rows, row - face_next_top_, row + 1 - face_max_bottom_});
    if (face_active_count_ > 0) {
      if (face_roles_stale_) UpdateFaceRoles();
      return run;
    }
    row -= run;
    sub_rows -= run;
  }
  return 0;
}

// Both orientations may fill: a sub-row is walked negated when its leftmost
// position counts negative. The orientation (0 or 1) holds while the leftmost
// is alone, so the run is cut where it is not; not alone at once, one sub-row
// goes by the sum of the chains at the leftmost x.
inline int CGlyphRasteriser::FaceOrientation(int* run) const {
  if (face_winding_sum_ != 0) return 0;
  const FaceChain* const active = face_active_;
  Lanes first, second;
  Load(first, active[0].at);
  Load(second, active[1].at);
  int lane;
  if (FirstSetLane((first >= second) & kFirstLanes[*run], &lane)) *run = lane;
  if (*run > 0) return active[0].sign < 0 ? 1 : 0;
  int count = 0;
  for (int i = 0; i < face_active_count_ && active[i].at[0] == active[0].at[0]; ++i) count += active[i].sign;
  *run = 1;
  return count < 0 ? 1 : 0;
}

// Makes the order of the active chains again after a run, by their x now.
void CGlyphRasteriser::SortFaceChains() {
  FaceChain* const active = face_active_;
  for (int i = 1; i < face_active_count_; ++i) {
    const FaceChain c = active[i];
    int j = i;
    for (; j > 0 && active[j - 1].at[0] > c.at[0]; --j) active[j] = active[j - 1];
    active[j] = c;
  }
  face_roles_stale_ = true;
}

// Drops the chains that ended within the run just scanned (down to `row`);
// true when the order of the others broke.
bool CGlyphRasteriser::DropEndedFaceChains(int row) {
  FaceChain* const active = face_active_;
  int kept = 0;
  int max_bottom = kNoFaceChain;
  bool reorder = false;
  for (int i = 0; i < face_active_count_; ++i) {
    FaceChain c = active[i];
    if (c.bottom > row) {
      face_winding_sum_ -= c.sign;
      continue;
    }
    max_bottom = std::max(max_bottom, c.bottom);
    reorder |= kept > 0 && active[kept - 1].at[0] > c.at[0];
    active[kept++] = c;
  }
  face_roles_stale_ = true;
  face_active_count_ = kept;
  face_max_bottom_ = max_bottom;
  return reorder;
}

// Spread row 0's scan: `sub_rows` (at most 8) sub-rows into one ring row, in
// runs over which the roles hold, each chain's two-cell kernels summed per run.
// The order is checked on sub-rows 1..run: a break before the run's last
// sub-row cuts it, one at the sub-row just past it means sorting after it.
// The kernels add up in int16 cells that wrap, so taking some back is exact.
inline __attribute__((always_inline)) void CGlyphRasteriser::ScanTwoCellPixelRow(int write_row, int sub_rows) {
  int16_t* const ring = ring_[write_row];
  FaceChain* const active = face_active_;
  int lo = kPositionsPerRow, hi = 0;
  int row = face_row_;
  while (int run = StartFaceRun(row, sub_rows)) {
    const int n = face_active_count_;
    const int to_end = row + 1 - face_max_bottom_;
    const int orientation = FaceOrientation(&run);
    // The cells of kernels within a pixel of their first sub-row's, every chain in order.
    lo = std::min(lo, ((active[0].at[0] - 1) >> 3) - 1);
    hi = std::max(hi, ((active[n - 1].at[0] - 1) >> 3) + 3);
    // The order is checked as the kernels are added; where it broke before the
    // run's last sub-row, the kernels from there are taken back.
    const Lanes in_run = kFirstLanes[run];
    FaceChain* const end = active + n;
    Lanes left, broken = {};
    Load(left, active[0].at + 1);
    for (FaceChain* c = active; c != end; ++c) {
      const int16_t* const at = c->at;
      Lanes next;
      Load(next, at + 1);
      broken |= left > next;
      left = next;
      if (const int role = c->role[orientation]) AddTwoCellKernels(ring, at, in_run, run, role, lo, hi);
      c->at = at + run;
    }
    int lane;
    bool reorder = FirstSetLane(broken & in_run, &lane);
    if (reorder && lane + 1 < run) {
      const int back = run - (lane + 1);
      for (FaceChain* c = active; c != end; ++c) {
        c->at -= back;
        if (const int role = c->role[orientation]) AddTwoCellKernels(ring, c->at, kFirstLanes[back], back, -role, lo, hi);
      }
      run = lane + 1;
    }
    row -= run;
    sub_rows -= run;
    if (run == to_end) reorder = DropEndedFaceChains(row);
    if (reorder) SortFaceChains();
  }
  face_row_ = row;
  ring_range_[write_row].Widen(lo, hi);
}

void CGlyphRasteriser::ScanTwoCellRows(int write_row, int sub_rows) { ScanTwoCellPixelRow(write_row, sub_rows); }

// Each pixel row scanned into one ring row, coded from it unshifted and emptied.
// Its cells stay below 4100 (x at most 32765), so those from the range's end on
// are 0 for more than four cells.
void CGlyphRasteriser::CodeTwoCellFaceRows(int write_row, FaceRowCoding& coding) {
  int16_t* const row = ring_[write_row];
  ColumnRange& range = ring_range_[write_row];
  uint8_t* w = coding.w;
  int y = coding.y;
  while (face_rows_left_ > 0) {
    const int sub_rows = (y & 7) ? (y & 7) : 8;
    y -= sub_rows;
    const int take = std::min(sub_rows, face_rows_left_);
    ScanTwoCellPixelRow(write_row, take);
    face_rows_left_ -= take;
    ++coding.row_index;
    const int lo = range.lo, hi = range.hi;
    range.Empty();
    int any = 0, coded_end = 0;
    uint8_t* next = run_coding::EncodeAndClear<0, true>(row, lo, hi, w, coding.limit, 0, &any, &coded_end);
    w = coding.Took(next, any, coded_end);
  }
  coding.w = w;
  coding.y = y;
}

// `sub_rows` (at most 8) sub-rows into one ring row, in runs over which the
// roles hold (spreads of more than two cells).
template <int kCells>
void CGlyphRasteriser::ScanWideFaceRows(int write_row, int sub_rows) {
  int16_t* const ring = ring_[write_row];
  FaceChain* const active = face_active_;
  int lo = kPositionsPerRow, hi = 0;
  int row = face_row_;
  while (int run = StartFaceRun(row, sub_rows)) {
    const int n = face_active_count_;
    // The first sub-row where the order breaks.
    const Lanes& in_run = kFirstLanes[run];
    Lanes first, left, broken = {};
    Load(first, active[0].at);
    left = first;
    for (int i = 1; i < n; ++i) {
      Lanes right;
      Load(right, active[i].at);
      broken |= left > right;
      left = right;
    }
    int lane;
    if (FirstSetLane(broken & in_run, &lane)) run = lane;
    const int orientation = FaceOrientation(&run);
    for (int i = 0; i < n; ++i) {
      if (const int role = active[i].role[orientation]) AddChainKernels<kCells>(ring, active[i].at, run, role, lo, hi);
      active[i].at += run;
    }

    // Past the run: ended chains leave, and the order is made again where it
    // broke (within the run or just past it).
    const bool chain_ends = run == row + 1 - face_max_bottom_;
    row -= run;
    sub_rows -= run;
    bool reorder = false;
    if (!chain_ends) {
      for (int i = 1; i < n; ++i) reorder |= active[i - 1].at[0] > active[i].at[0];
    } else {
      reorder = DropEndedFaceChains(row);
    }
    if (reorder) SortFaceChains();
  }
  face_row_ = row;
  ring_range_[write_row].Widen(lo, hi);
}

// A chain's kernels at its rounded x of each sub-row of the run, by `role`
// (spreads of more than two cells).
template <int kCells>
inline void CGlyphRasteriser::AddChainKernels(int16_t* ring, const int16_t* at, int sub_rows, int role, int& lo,
                                              int& hi) const {
  const Lanes& in_run = kFirstLanes[sub_rows];
  Lanes x, x0;
  Load(x, at);
  Splat(x0, at[0]);
  int low, high;
  LaneBounds((x & in_run) | (x0 & ~in_run), &low, &high);
  constexpr int kPlaced = kCells + 2;
  constexpr int kLanes = (kPlaced + 7) / 8;
  const int left = low >> 3;
  if ((high >> 3) - left <= 1) {
    // At most 8 sub-rows of at most 171 per cell: the sums fit 16 bits.
    Lanes sum[kLanes] = {};
    for (int k = 0; k < sub_rows; ++k) {
      const int16_t* placed = placed_cells_[at[k] & 7][(at[k] >> 3) - left];
      for (int v = 0; v < kLanes; ++v) {
        Lanes part;
        Load(part, placed + 8 * v);
        sum[v] += part;
      }
    }
    const int base = left + kernel_min_offset_;
    int16_t* cells_at = ring + base;
    for (int v = 0; v < kLanes; ++v) {
      Lanes cells;
      Load(cells, cells_at + 8 * v);
      cells = role > 0 ? cells + sum[v] : cells - sum[v];
      std::memcpy(cells_at + 8 * v, &cells, sizeof cells);
    }
    lo = std::min(lo, base);
    hi = std::max(hi, base + kPlaced);
    return;
  }
  for (int k = 0; k < sub_rows; ++k) {
    const int p = (at[k] >> 3) + phase_[at[k] & 7].offset;
    const int16_t* cells = kernel_cells_[at[k] & 7];
    int16_t* cells_at = ring + p;
    for (int c = 0; c < kCells; ++c) cells_at[c] = int16_t(cells_at[c] + role * cells[c]);
    lo = std::min(lo, p);
    hi = std::max(hi, p + kCells);
  }
}

template void CGlyphRasteriser::ScanWideFaceRows<4>(int, int);
template void CGlyphRasteriser::ScanWideFaceRows<8>(int, int);
template void CGlyphRasteriser::ScanWideFaceRows<16>(int, int);
