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

// Sub-rows from the current one that can go as one run: up to the next chain
// that joins, and up to the last sub-row of every active edge.
int CGlyphRasteriser::FaceRunLength(int sub_rows) const {
  const int row = face_row_;
  int run = sub_rows;
  if (face_next_ < face_head_count_) run = std::min(run, row - edges_[face_heads_[face_next_]].top);
  for (int i = 0; i < face_active_count_; ++i) run = std::min(run, row - face_active_[i].bottom + 1);
  return run;
}

// The sub-rows of one pixel row, in runs between edges joining and ending.
template <int kCells>
void CGlyphRasteriser::ScanFaceRows(int write_row, int sub_rows) {
  while (sub_rows > 0) {
    AddFaceArrivals(face_row_);
    UpdateFaceRoles();
    int run = FaceRunLength(sub_rows);
    if (run < 2 || !ScanFaceRun<kCells>(write_row, run)) {
      ScanFaceSubRow<kCells>(write_row);
      run = 1;
    }
    sub_rows -= run;
  }
}

// A run of sub-rows over which every edge goes straight on. The roles hold
// throughout when the edges are in the same order at the run's first and last
// sub-row (x moves linearly, so then at every one) and the leftmost stays alone
// at its rounded x; false (nothing done) otherwise. An edge that stays within
// two pixels sums its kernels in registers and touches the ring once.
template <int kCells>
bool CGlyphRasteriser::ScanFaceRun(int write_row, int sub_rows) {
  const int row = face_row_;
  ActiveEdge* const active = face_active_;
  const int n = face_active_count_;
  const int32_t span = sub_rows - 1;
  for (int i = 1; i < n; ++i)
    if (active[i - 1].x + span * active[i - 1].step > active[i].x + span * active[i].step) return false;
  int orientation = 0;
  if (face_winding_sum_ == 0 && n > 0) {
    if (n < 2 || active[1].x - active[0].x < 65536 ||
        active[1].x + span * active[1].step - (active[0].x + span * active[0].step) < 65536)
      return false;
    orientation = active[0].sign < 0 ? 1 : 0;
  }

  constexpr int kPlaced = kCells + 2;
  constexpr int kLanes = (kPlaced + 7) / 8;
  static_assert(8 * kLanes <= kPlacedCells, "placed kernels hold whole lanes");
  int16_t* const ring = ring_[write_row];
  int lo = kPositionsPerRow, hi = 0;
  for (int i = 0; i < n; ++i) {
    const ActiveEdge& a = active[i];
    const int role = a.role[orientation];
    if (!role) continue;
    const int first = Rounded(a.x), final = Rounded(a.x + span * a.step);
    const int left = std::min(first, final) >> 3;
    if ((std::max(first, final) >> 3) - left <= 1) {
      // At most 8 sub-rows of at most 171 per cell: the sums fit 16 bits.
      Lanes sum[kLanes] = {};
      for (int k = 0; k < sub_rows; ++k) {
        const int at = Rounded(a.x + k * a.step);
        const int16_t* placed = placed_cells_[at & 7][(at >> 3) - left];
        for (int v = 0; v < kLanes; ++v) {
          Lanes part;
          std::memcpy(&part, placed + 8 * v, sizeof part);
          sum[v] += part;
        }
      }
      const int base = left + kernel_min_offset_;
      int16_t* at = ring + base;
      for (int v = 0; v < kLanes; ++v) {
        Lanes cells;
        std::memcpy(&cells, at + 8 * v, sizeof cells);
        cells = role > 0 ? cells + sum[v] : cells - sum[v];
        std::memcpy(at + 8 * v, &cells, sizeof cells);
      }
      lo = std::min(lo, base);
      hi = std::max(hi, base + kPlaced);
    } else {
      for (int k = 0; k < sub_rows; ++k) {
        const int at_x = Rounded(a.x + k * a.step);
        const int p = (at_x >> 3) + phase_[at_x & 7].offset;
        const int16_t* cells = kernel_cells_[at_x & 7];
        int16_t* at = ring + p;
        for (int c = 0; c < kCells; ++c) at[c] = int16_t(at[c] + role * cells[c]);
        lo = std::min(lo, p);
        hi = std::max(hi, p + kCells);
      }
    }
  }

  // Past the last sub-row: edges go on, hand over to the next of their chain or leave.
  const int last = row - span;
  int kept = 0;
  bool stale = false;
  for (int i = 0; i < n; ++i) {
    ActiveEdge a = active[i];
    a.x += span * a.step;
    if (!KeepStepped(a, last, kept, stale)) face_winding_sum_ -= a.sign;
  }
  face_active_count_ = kept;
  face_row_ = last - 1;
  if (stale) face_roles_stale_ = true;
  if (lo < ring_lo_[write_row]) ring_lo_[write_row] = lo;
  if (hi > ring_hi_[write_row]) ring_hi_[write_row] = hi;
  return true;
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
  if (lo < ring_lo_[write_row]) ring_lo_[write_row] = lo;
  if (hi > ring_hi_[write_row]) ring_hi_[write_row] = hi;
}

template void CGlyphRasteriser::ScanFaceRows<4>(int, int);
template void CGlyphRasteriser::ScanFaceRows<8>(int, int);
template void CGlyphRasteriser::ScanFaceRows<16>(int, int);
