// Scanning a face's edges straight into the ring, sub-row by sub-row, without
// the crossing list: the spans are the list's (sorted, merged, winding-walked),
// the kernels the same, so the coverage is the list's to the last bit.
//
// The active edges are kept in order of x and carry their role in the winding
// walk (+1 span start, -1 span end, 0 inside), for both orientations. The walk
// is redone only when an edge joins or leaves or the order changes; an edge
// continued by the next one of its chain hands its place over without that.
// Equal rounded x values need no merging: their kernels add up the same in any
// order.
#include <algorithm>
#include <cstring>

#include "render/page/glyph_rasteriser.h"

namespace {

constexpr int kPositionsPerRow = CGlyphRasteriser::kRowPositions;

inline int Rounded(int32_t x) { return (x + 0x8000) >> 16; }

// Eight 16-bit cells added at once (plain code where the target has no vectors;
// never passed by value, which would differ between such targets).
typedef int16_t Lanes __attribute__((vector_size(16)));
typedef int32_t Quad __attribute__((vector_size(16)));
typedef uint32_t UQuad __attribute__((vector_size(16)));

// Rounded x at eight sub-rows from x on (wrapping past an edge's end: only the
// ones up to it are used).
inline void RoundedEight(int32_t* out, int32_t x, int32_t step) {
  const uint32_t s = uint32_t(step);
  const UQuad first = uint32_t(x) + 0x8000u + UQuad{0, s, 2 * s, 3 * s};
  const UQuad second = first + 4 * s;
  const Quad a = Quad(first) >> 16, b = Quad(second) >> 16;
  std::memcpy(out, &a, sizeof a);
  std::memcpy(out + 4, &b, sizeof b);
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
}

// Chains starting at this sub-row join the active edges in order of x.
void CGlyphRasteriser::AddFaceArrivals(int row) {
  ActiveEdge* const active = face_active_;
  int n = face_active_count_;
  while (face_next_ < face_head_count_ && edges_[face_heads_[face_next_]].top >= row) {
    const int id = face_heads_[face_next_++];
    const Edge& e = edges_[id];
    ActiveEdge a = {e.x, e.step, e.bottom, next_edge_[id], int8_t(e.sign), {0, 0}};
    int j = n++;
    for (; j > 0 && active[j - 1].x > a.x; --j) active[j] = active[j - 1];
    active[j] = a;
    face_winding_sum_ += e.sign;
    face_roles_stale_ = true;
  }
  face_active_count_ = n;
}

void CGlyphRasteriser::UpdateFaceRoles() {
  if (!face_roles_stale_) return;
  int w0 = 0, w1 = 0;
  for (int i = 0; i < face_active_count_; ++i) {
    ActiveEdge& a = face_active_[i];
    const int b0 = w0, b1 = w1;
    w0 += a.sign;
    w1 -= a.sign;
    a.role[0] = int8_t(b0 <= 0 && w0 > 0 ? 1 : b0 > 0 && w0 <= 0 ? -1 : 0);
    a.role[1] = int8_t(b1 <= 0 && w1 > 0 ? 1 : b1 > 0 && w1 <= 0 ? -1 : 0);
  }
  face_roles_stale_ = false;
}

// Moves an edge past sub-row `row`: down its step, or on to the next edge of its
// chain after its last sub-row; false when the chain ends there.
inline bool CGlyphRasteriser::StepFaceEdge(ActiveEdge& a, int row) const {
  if (row > a.bottom) {
    a.x += a.step;
    return true;
  }
  if (a.next < 0) return false;
  const Edge& e = edges_[a.next];
  a.x = e.x;
  a.step = e.step;
  a.bottom = e.bottom;
  a.next = next_edge_[a.next];
  return true;
}

// Steps an edge past sub-row `row` and stores it back among the `kept` first
// active edges in x order; false when its chain ended. A reorder or an end makes
// the span roles stale.
inline bool CGlyphRasteriser::KeepStepped(ActiveEdge a, int row, int& kept, bool& stale) {
  if (!StepFaceEdge(a, row)) {
    stale = true;
    return false;
  }
  ActiveEdge* const active = face_active_;
  int j = kept++;
  if (j > 0 && active[j - 1].x > a.x) {
    for (; j > 0 && active[j - 1].x > a.x; --j) active[j] = active[j - 1];
    stale = true;
  }
  active[j] = a;
  return true;
}

// The sub-rows of one pixel row, in runs up to the next chain that joins; a
// sub-row the run cannot start with goes alone.
template <int kCells>
void CGlyphRasteriser::ScanFaceRows(int write_row, int sub_rows) {
  while (sub_rows > 0) {
    AddFaceArrivals(face_row_);
    UpdateFaceRoles();
    int run = sub_rows;
    if (face_next_ < face_head_count_) run = std::min(run, face_row_ - edges_[face_heads_[face_next_]].top);
    int done = ScanFaceRun<kCells>(write_row, run);
    if (done == 0) {
      ScanFaceSubRow<kCells>(write_row);
      done = 1;
    }
    sub_rows -= done;
  }
}

// Up to `sub_rows` (at most 8) sub-rows at once: as many from the first as keep
// every chain going, the active edges in order of rounded x and (when both
// orientations may fill) the leftmost alone at its rounded x. Over those the
// roles of the first sub-row hold, since the kernels of edges at one rounded x
// add up alike in any order. Chains hand over to their next edge within the
// run. Returns the sub-rows done (0: none).
template <int kCells>
int CGlyphRasteriser::ScanFaceRun(int write_row, int sub_rows) {
  constexpr int32_t kChainEnded = -2;
  const int row = face_row_;
  const int n = face_active_count_;
  const ActiveEdge* const active = face_active_;
  ActiveEdge* const stepped = face_stepped_;
  RunChain* const chains = face_run_;
  int32_t(*const at)[16] = face_at_;
  for (;;) {
    int run = sub_rows;
    for (int i = 0; i < n; ++i) {
      int32_t x = active[i].x, step = active[i].step, bottom = active[i].bottom, next = active[i].next;
      int32_t* r = at[i];
      int low = Rounded(x), high = low;
      for (int k = 0;;) {
        // Straight down to the edge's last sub-row or the run's.
        const int straight = std::min(run, row - bottom);
        if (k < straight) {
          RoundedEight(r + k, x, step);
          x = int32_t(uint32_t(x) + uint32_t(straight - k) * uint32_t(step));
          k = straight;
        }
        if (k >= run) break;
        const int end = Rounded(x);
        r[k] = end;
        low = std::min(low, end);
        high = std::max(high, end);
        ++k;
        if (next < 0) {
          next = kChainEnded;
          run = k;  // the chain ends here
          break;
        }
        const Edge& e = edges_[next];
        x = e.x;
        step = e.step;
        bottom = e.bottom;
        next = next_edge_[next];
        if (k >= run) break;
        const int start = Rounded(x);
        low = std::min(low, start);
        high = std::max(high, start);
      }
      const int final = r[run - 1];
      int sum = 0;
      if (run == 8) {
        Quad a, b;
        std::memcpy(&a, r, sizeof a);
        std::memcpy(&b, r + 4, sizeof b);
        a += b;
        sum = a[0] + a[1] + a[2] + a[3];
      } else {
        for (int k = 0; k < run; ++k) sum += r[k];
      }
      chains[i] = {std::min(low, final), std::max(high, final), sum};
      stepped[i] = {x, step, bottom, next, active[i].sign, {active[i].role[0], active[i].role[1]}};
    }
    // The first sub-row where the order breaks; x ranges apart need no look.
    int good = run;
    for (int i = 1; i < n; ++i)
      if (chains[i - 1].high > chains[i].low)
        for (int k = 0; k < good; ++k)
          if (at[i - 1][k] > at[i][k]) good = k;
    if (face_winding_sum_ == 0 && n > 0) {
      if (n < 2) return 0;
      if (chains[0].high >= chains[1].low)
        for (int k = 0; k < good; ++k)
          if (at[0][k] >= at[1][k]) good = k;
    }
    if (good == run && run == sub_rows) break;
    // Again over the good sub-rows, or up to where a chain ends (the edges
    // before it went past that).
    sub_rows = good;
    if (sub_rows == 0) return 0;
  }
  const int orientation = face_winding_sum_ == 0 && n > 0 && active[0].sign < 0 ? 1 : 0;

  int16_t* const ring = ring_[write_row];
  int lo = kPositionsPerRow, hi = 0;
  for (int i = 0; i < n; ++i)
    if (const int role = active[i].role[orientation]) AddChainKernels<kCells>(ring, i, sub_rows, role, lo, hi);
  ring_range_[write_row].Widen(lo, hi);

  // Past the run, in order of x again.
  int kept = 0;
  bool stale = false;
  for (int i = 0; i < n; ++i) {
    const ActiveEdge& a = stepped[i];
    if (a.next == kChainEnded) {
      face_winding_sum_ -= a.sign;
      stale = true;
      continue;
    }
    int j = kept++;
    if (j > 0 && face_active_[j - 1].x > a.x) {
      for (; j > 0 && face_active_[j - 1].x > a.x; --j) face_active_[j] = face_active_[j - 1];
      stale = true;
    }
    face_active_[j] = a;
  }
  face_active_count_ = kept;
  face_row_ = row - sub_rows;
  if (stale) face_roles_stale_ = true;
  return sub_rows;
}

// Active edge i's kernels at its rounded x of each sub-row of the run, by `role`.
template <int kCells>
inline void CGlyphRasteriser::AddChainKernels(int16_t* ring, int i, int sub_rows, int role, int& lo, int& hi) const {
  const int32_t* const at = face_at_[i];
  const RunChain& chain = face_run_[i];
  if (phase_spread_ == 0) {
    // Spread row 0's kernel: 15 - 2u at the pixel of v = x - 1 and 1 + 2u right
    // of it, u being v's eighth within that pixel.
    const int p = (chain.low - 1) >> 3, last = (chain.high - 1) >> 3;
    const int m = sub_rows;
    const int eighths = chain.sum - m - 8 * m * p;  // the u, from pixel p
    if (last == p) {
      ring[p] = int16_t(ring[p] + role * (15 * m - 2 * eighths));
      ring[p + 1] = int16_t(ring[p + 1] + role * (m + 2 * eighths));
    } else if (last == p + 1) {
      // u 8..15 lie in pixel p + 1: 31 - 2u there and 2u - 15 right of it.
      int right = 0, right_eighths = 0;
      for (int k = 0; k < m; ++k) {
        const int u = at[k] - 1 - 8 * p;
        const int h = u >> 3;
        right += h;
        right_eighths += u & -h;
      }
      const int left = m - right, left_eighths = eighths - right_eighths;
      ring[p] = int16_t(ring[p] + role * (15 * left - 2 * left_eighths));
      ring[p + 1] = int16_t(ring[p + 1] + role * (left + 2 * left_eighths + 31 * right - 2 * right_eighths));
      ring[p + 2] = int16_t(ring[p + 2] + role * (2 * right_eighths - 15 * right));
    } else {
      for (int k = 0; k < m; ++k) {
        const int v = at[k] - 1, c = v >> 3, u = v & 7;
        ring[c] = int16_t(ring[c] + role * (15 - 2 * u));
        ring[c + 1] = int16_t(ring[c + 1] + role * (1 + 2 * u));
      }
    }
    lo = std::min(lo, p);
    hi = std::max(hi, last + 2);
    return;
  }
  constexpr int kPlaced = kCells + 2;
  constexpr int kLanes = (kPlaced + 7) / 8;
  const int left = chain.low >> 3;
  if ((chain.high >> 3) - left <= 1) {
    // At most 8 sub-rows of at most 171 per cell: the sums fit 16 bits.
    Lanes sum[kLanes] = {};
    for (int k = 0; k < sub_rows; ++k) {
      const int16_t* placed = placed_cells_[at[k] & 7][(at[k] >> 3) - left];
      for (int v = 0; v < kLanes; ++v) {
        Lanes part;
        std::memcpy(&part, placed + 8 * v, sizeof part);
        sum[v] += part;
      }
    }
    const int base = left + kernel_min_offset_;
    int16_t* cells_at = ring + base;
    for (int v = 0; v < kLanes; ++v) {
      Lanes cells;
      std::memcpy(&cells, cells_at + 8 * v, sizeof cells);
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

// One sub-row.
template <int kCells>
void CGlyphRasteriser::ScanFaceSubRow(int write_row) {
  const int row = face_row_--;
  AddFaceArrivals(row);
  UpdateFaceRoles();
  ActiveEdge* const active = face_active_;
  const int n = face_active_count_;
  if (n == 0) return;
  // Both orientations fill: a sub-row whose crossings sum to 0 and whose leftmost
  // position counts negative is walked negated.
  int orientation = 0;
  if (face_winding_sum_ == 0) {
    const int first = Rounded(active[0].x);
    int count = active[0].sign;
    for (int i = 1; i < n && Rounded(active[i].x) == first; ++i) count += active[i].sign;
    orientation = count < 0 ? 1 : 0;
  }
  int16_t* const ring = ring_[write_row];
  int lo = kPositionsPerRow, hi = 0;
  int kept = 0;
  int sum = face_winding_sum_;
  bool stale = false;
  for (int i = 0; i < n; ++i) {
    ActiveEdge a = active[i];
    if (const int role = a.role[orientation]) {
      const int at_x = Rounded(a.x);
      const int p = (at_x >> 3) + phase_[at_x & 7].offset;
      const int16_t* cells = kernel_cells_[at_x & 7];
      int16_t* at = ring + p;
      for (int k = 0; k < kCells; ++k) at[k] = int16_t(at[k] + role * cells[k]);
      lo = std::min(lo, p);
      hi = std::max(hi, p + kCells);
    }
    if (!KeepStepped(a, row, kept, stale)) sum -= a.sign;
  }
  face_active_count_ = kept;
  face_winding_sum_ = sum;
  if (stale) face_roles_stale_ = true;
  ring_range_[write_row].Widen(lo, hi);
}

template void CGlyphRasteriser::ScanFaceRows<4>(int, int);
template void CGlyphRasteriser::ScanFaceRows<8>(int, int);
template void CGlyphRasteriser::ScanFaceRows<16>(int, int);
