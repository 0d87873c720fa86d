// Tracing of outline codes into straight edges and their scan conversion into
// the crossing list: per sub-row (eighth of a pixel row, from the top down) the
// signed x of every edge crossing, 0 after each sub-row, 32766 at the end.
#include <algorithm>

#include "render/page/glyph_rasteriser.h"
#include "render/page/typeface_format.h"

namespace {

// Reads one coordinate number (one or two bytes) where both bytes are there.
inline int ReadNumber(const uint8_t*& p) {
  const int b = *p++;
  if (b < kOutlineLongFirst) return b - 112;
  return int16_t(((b - 232) * 256) + *p++);
}

// Reads one coordinate number; false at the end of the data.
inline bool ReadNumber(const uint8_t*& p, const uint8_t* end, int* v) {
  if (p >= end || (*p >= kOutlineLongFirst && end - p < 2)) return false;
  *v = ReadNumber(p);
  return true;
}

constexpr int kCrossingLimit = 32765;  // 32766 marks the end of the list

}  // namespace

// Edges lo..hi of the open contour go one way: a chain, unless it is the
// contour's first run, which waits for the close (the last run may join it).
void CGlyphRasteriser::EndRun(int lo, int hi, bool down) {
  if (first_run_slot_ < 0) {
    first_run_lo_ = lo;
    first_run_hi_ = hi;
    first_run_down_ = down;
    first_run_slot_ = chain_count_++;
    return;
  }
  PutRun(chain_count_++, lo, hi, down);
}

inline void CGlyphRasteriser::SetChain(int slot, int head, int tail) {
  chains_[slot] = {face_x_used_, edges_[head].top, edges_[tail].bottom, edges_[head].sign};
}

// Edges lo..hi going one way as the chain in `slot`, from the top down.
inline void CGlyphRasteriser::PutRun(int slot, int lo, int hi, bool down) {
  const int head = down ? lo : hi, tail = down ? hi : lo;
  SetChain(slot, head, tail);
  PutChainValues(head, tail);
}

// The open run and the first run of the closing contour; they are one chain
// through the start point when they go the same way. Chains stay in order of
// their head (top) edge.
void CGlyphRasteriser::CloseContourChains() {
  if (run_first_ < 0) return;
  const int lo = run_first_, hi = edge_count_ - 1;
  const bool down = run_down_;
  const int slot = first_run_slot_;
  run_first_ = -1;
  first_run_slot_ = -1;
  if (slot < 0) {  // one run: only when edges were dropped
    PutRun(chain_count_++, lo, hi, down);
    return;
  }
  const int first_lo = first_run_lo_, first_hi = first_run_hi_;
  if (down != first_run_down_) {
    PutRun(slot, first_lo, first_hi, first_run_down_);
    PutRun(chain_count_++, lo, hi, down);
  } else if (down) {  // the last run goes on into the first; its head is the later edge
    std::copy(chains_ + slot + 1, chains_ + chain_count_, chains_ + slot);
    SetChain(chain_count_ - 1, lo, first_hi);
    PutChainValues(lo, hi);
    PutChainValues(first_lo, first_hi);
  } else {  // the first run goes on up into the last
    SetChain(slot, first_hi, lo);
    PutChainValues(first_hi, first_lo);
    PutChainValues(hi, lo);
  }
}

// Edges between consecutive points (x, y pairs, no two in a row alike) of the
// open contour, their runs made chains as they end; the box takes the points
// of every segment.
void CGlyphRasteriser::AddContourEdges(const int32_t* points, int n, int sign) {
  if (n < 2) return;
  int min_x = std::min(box_min_x_, points[0]), max_x = std::max(box_max_x_, points[0]);
  int min_y = std::min(box_min_y_, points[1]), max_y = std::max(box_max_y_, points[1]);
  int count = edge_count_;
  int run_first = run_first_;
  bool run_down = run_down_;
  int64_t values = traced_values_;
  // Edges going the same way in a row (horizontal ones between them make none)
  // meet end to end: they form one chain from the top down.
  for (int i = 0; i + 1 < n; ++i) {
    const int x0 = points[2 * i], y0 = points[2 * i + 1], x1 = points[2 * i + 2], y1 = points[2 * i + 3];
    min_x = std::min(min_x, x1);
    max_x = std::max(max_x, x1);
    min_y = std::min(min_y, y1);
    max_y = std::max(max_y, y1);
    if (y0 == y1) continue;  // horizontal: no crossings
    if (count >= kMaxEdges) {
      overflow_ = true;
      continue;
    }
    const int id = count++;
    Edge& e = edges_[id];
    // Downward edges (in contour order) count +1, upward -1, by the contour's sign.
    const bool down = y1 < y0;
    const int tx = down ? x0 : x1, ty = down ? y0 : y1;
    const int bx = down ? x1 : x0, by = down ? y1 : y0;
    e.sign = down ? sign : -sign;
    const int dx = bx - tx, dy = ty - by;
    // The same quotient in 32 bits while dx × 65536 fits them (glyph edges do).
    const int32_t step = dx > -32768 && dx < 32768 ? int32_t(dx * 65536 / dy) : int32_t(int64_t(dx) * 65536 / dy);
    e.step = step;
    e.x = int32_t(int64_t(tx) * 65536 + step / 2);  // at the centre of the first sub-row
    e.top = ty - 1;
    e.bottom = by;
    values += dy;
    if (run_first < 0) {
      run_first = id;
      run_down = down;
    } else if (down != run_down) {
      EndRun(run_first, id - 1, run_down);
      run_first = id;
      run_down = down;
    }
  }
  box_min_x_ = min_x;
  box_max_x_ = max_x;
  box_min_y_ = min_y;
  box_max_y_ = max_y;
  edge_count_ = count;
  run_first_ = run_first;
  run_down_ = run_down;
  traced_values_ = values;
}

int CGlyphRasteriser::TraceOutline(const uint8_t* glyph, const uint8_t* glyph_end, bool first) {
  if (first) {
    edge_count_ = 0;
    chain_count_ = 0;
    face_x_used_ = 0;
    traced_values_ = 0;
    point_values_ = 0;
    overflow_ = false;
    box_max_x_ = 0;
    box_max_y_ = 0;
    box_min_y_ = 32000;
    box_min_x_ = 32000;
  }
  // Points of the open contour, handed over to AddContourEdges when it closes or
  // the buffer fills (the last point then starts the next part).
  constexpr int kBufferPoints = 512;
  int32_t buffer[2 * kBufferPoints];
  int n = 0;  // points in the buffer; 0 when no contour is open
  int start_x = 0, start_y = 0;
  int sign = size_sign_;
  int point_values = point_values_;
  run_first_ = first_run_slot_ = -1;
  auto close_contour = [&]() {
    if (n > 0 && (buffer[2 * n - 2] != start_x || buffer[2 * n - 1] != start_y)) {
      buffer[2 * n] = start_x;
      buffer[2 * n + 1] = start_y;
      ++n;
    }
    AddContourEdges(buffer, n, sign);
    CloseContourChains();
    n = 0;
  };

  // A point of the open contour, unless it repeats the one before.
  auto add_point = [&](int x, int y) {
    if (x == buffer[2 * n - 2] && y == buffer[2 * n - 1]) return;
    if (n == kBufferPoints - 1) {  // one place stays for the closing point
      AddContourEdges(buffer, n, sign);
      buffer[0] = buffer[2 * n - 2];
      buffer[1] = buffer[2 * n - 1];
      n = 1;
    }
    buffer[2 * n] = x;
    buffer[2 * n + 1] = y;
    ++n;
  };

  const uint8_t* p = glyph + sizeof(GlyphRecord);
  if (!glyph_end || glyph_end < p) glyph_end = p;
  const bool upright = shear_ == 0 && b_ == 0 && c_ == 0;
  int mode = kOutlineMoveRel;
  int points = 1;  // per coordinate group of the mode
  int px = 0, py = 0;  // previous outline point, in outline units
  for (;;) {
    if (p >= glyph_end) {
      close_contour();
      break;
    }
    const int code = *p;
    if (code == kOutlineEnd) {
      close_contour();
      break;
    }
    if (code == kOutlineContourA || code == kOutlineContourB) {
      ++p;
      close_contour();
      sign = code == kOutlineContourA ? size_sign_ : -size_sign_;
      continue;
    }
    if (code >= kOutlineMoveAbs) {
      ++p;
      mode = code;
      points = mode >= kOutlineCurve3 ? 3 : mode >= kOutlineCurve2 ? 2 : 1;
      continue;
    }
    if (code == 243) {  // not part of the format
      ++p;
      continue;
    }
    if (mode == kOutlineLineRel && n > 0 && glyph_end - p >= 4) {
      // Relative lines in an open contour, the bulk of an outline, in a loop of their own.
      if (upright) {  // TransformPoint without slant or rotation
        do {
          px += ReadNumber(p);
          py += ReadNumber(p);
          point_values += 2;
          add_point(int(((px * a_) >> 8) + origin_x_), int(int16_t(((py * d_) >> 8) + origin_y_)));
        } while (glyph_end - p >= 4 && *p < kOutlineDataLimit);
        continue;
      }
      do {
        px += ReadNumber(p);
        py += ReadNumber(p);
        point_values += 2;
        int tx, ty;
        TransformPoint(px, py, &tx, &ty);
        add_point(tx, ty);
      } while (glyph_end - p >= 4 && *p < kOutlineDataLimit);
      continue;
    }
    // A coordinate group: one, two or three points by the mode; the last counts.
    int x = 0, y = 0;
    if (glyph_end - p >= 4 * points) {  // room for the longest group: no checks per byte
      for (int i = 0; i < points; ++i) {
        x = ReadNumber(p);
        y = ReadNumber(p);
      }
    } else {
      bool complete = true;
      for (int i = 0; i < points && complete; ++i)
        complete = ReadNumber(p, glyph_end, &x) && ReadNumber(p, glyph_end, &y);
      if (!complete) {
        close_contour();
        break;
      }
    }
    if (mode != kOutlineMoveAbs && mode != kOutlineLineAbs) {
      x += px;
      y += py;
    }
    px = x;
    py = y;
    point_values += 2;
    int tx, ty;
    TransformPoint(x, y, &tx, &ty);
    if (mode == kOutlineMoveAbs || mode == kOutlineMoveRel) {
      close_contour();
      start_x = buffer[0] = tx;
      start_y = buffer[1] = ty;
      n = 1;
      continue;
    }
    if (n > 0) add_point(tx, ty);  // points outside a contour (before its first move) make no edges
  }
  point_values_ = point_values;
  if (point_values > kMaxPointValues) overflow_ = true;
  if (box_min_y_ > box_max_y_) box_min_y_ = box_max_y_;
  if (box_min_x_ > box_max_x_) box_min_x_ = box_max_x_;
  return overflow_ ? -1 : edge_count_;
}

void CGlyphRasteriser::PrepareScan(int edges) {
  scan_edges_ = edges > 0 ? edges : 0;
  scan_crossings_ = edges > 0 ? traced_values_ : 0;
  // Faces need only the chains by top (a few per contour); the crossing list
  // orders every edge when it is written. Few chains: an insertion sort, which
  // orders ties as std::sort does there.
  scan_chains_ = edges > 0 ? chain_count_ : 0;
  const auto higher = [](const ChainStart& a, const ChainStart& b) { return a.top > b.top; };
  if (scan_chains_ > 16) {
    std::sort(chains_, chains_ + scan_chains_, higher);
  } else {
    for (int i = 1; i < scan_chains_; ++i) {
      const ChainStart c = chains_[i];
      int j = i;
      for (; j > 0 && higher(c, chains_[j - 1]); --j) chains_[j] = chains_[j - 1];
      chains_[j] = c;
    }
  }
  crossings_ready_ = false;
}

void CGlyphRasteriser::ScanConvert(int edges) {
  PrepareScan(edges);
  WriteCrossings();
}

void CGlyphRasteriser::WriteCrossings() {
  crossings_ready_ = true;
  crossing_count_ = 0;
  const int edges = scan_edges_;
  if (edges <= 0) {
    crossings_[crossing_count_++] = kCrossingEndList;
    return;
  }
  for (int i = 0; i < edges; ++i) edge_order_[i] = i;
  std::sort(edge_order_, edge_order_ + edges, [this](int a, int b) { return edges_[a].top > edges_[b].top; });
  // Sub-rows from the top of the box down; the list holds one group per sub-row.
  // The edges stay as traced: the list can be written again and faces scan them too.
  struct Scanned {
    int32_t x, step, bottom, sign;
  };
  Scanned active[kMaxActiveEdges];
  int active_count = 0;
  int next = 0;
  const int top = box_max_y_ - 1;
  const int bottom = box_min_y_;
  const int room = kMaxCrossings - 1;
  for (int row = top; row >= bottom; --row) {
    while (next < edges && edges_[edge_order_[next]].top >= row) {
      const Edge& e = edges_[edge_order_[next++]];
      Scanned a = {e.x, e.step, e.bottom, e.sign};
      if (e.top > row) a.x += int32_t(int64_t(e.step) * (e.top - row));  // starts above the box (not for traced boxes)
      if (active_count < kMaxActiveEdges) active[active_count++] = a;
    }
    if (crossing_count_ + active_count + 1 > room) {
      crossing_count_ = 0;  // too complex: blank
      break;
    }
    for (int i = 0; i < active_count;) {
      Scanned& e = active[i];
      int x = (e.x + 0x8000) >> 16;
      if (x > kCrossingLimit) x = kCrossingLimit;
      if (x > 0) crossings_[crossing_count_++] = int16_t(e.sign > 0 ? x : -x);
      e.x += e.step;
      if (row <= e.bottom) {
        active[i] = active[--active_count];
      } else {
        ++i;
      }
    }
    crossings_[crossing_count_++] = kCrossingEndRow;
  }
  crossings_[crossing_count_++] = kCrossingEndList;
}
