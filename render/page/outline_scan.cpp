// Tracing of outline codes into straight edges and their scan conversion into
// the crossing list: per sub-row (eighth of a pixel row, from the top down) the
// signed x of every edge crossing, 0 after each sub-row, 32766 at the end.
#include <algorithm>

#include "render/page/glyph_rasteriser.h"
#include "render/page/typeface_format.h"

namespace {

// Reads one coordinate number; false at the end of the data.
inline bool ReadNumber(const uint8_t*& p, const uint8_t* end, int* v) {
  if (p >= end) return false;
  int b = *p++;
  if (b < kOutlineLongFirst) {
    *v = b - 112;
    return true;
  }
  if (p >= end) return false;
  *v = int16_t(((b - 232) * 256) + *p++);
  return true;
}

constexpr int kCrossingLimit = 32765;  // 32766 marks the end of the list

}  // namespace

void CGlyphRasteriser::AddSegment(int x0, int y0, int x1, int y1) {
  if (x0 < box_min_x_) box_min_x_ = x0;
  if (x1 < box_min_x_) box_min_x_ = x1;
  if (x0 > box_max_x_) box_max_x_ = x0;
  if (x1 > box_max_x_) box_max_x_ = x1;
  if (y0 < box_min_y_) box_min_y_ = y0;
  if (y1 < box_min_y_) box_min_y_ = y1;
  if (y0 > box_max_y_) box_max_y_ = y0;
  if (y1 > box_max_y_) box_max_y_ = y1;
  if (y0 == y1) return;  // horizontal: no crossings
  if (edge_count_ >= kMaxEdges) {
    overflow_ = true;
    return;
  }
  const int id = edge_count_++;
  Edge& e = edges_[id];
  // Downward edges (in contour order) count +1, upward -1, by the contour's sign.
  int sign = y1 < y0 ? 1 : -1;
  int tx = x0, ty = y0, bx = x1, by = y1;
  if (y1 > y0) {
    tx = x1;
    ty = y1;
    bx = x0;
    by = y0;
  }
  e.sign = sign * contour_sign_ * size_sign_;
  const int dx = bx - tx, dy = ty - by;
  // The same quotient in 32 bits while dx × 65536 fits them (glyph edges do).
  e.step = dx > -32768 && dx < 32768 ? int32_t(dx * 65536 / dy) : int32_t(int64_t(dx) * 65536 / dy);
  e.x = int32_t(int64_t(tx) * 65536 + e.step / 2);  // at the centre of the first sub-row
  e.top = ty - 1;
  e.bottom = by;
  next_edge_[id] = -1;
  continues_[id] = 0;
  // Edges of one contour going the same way form a chain from the top down.
  if (contour_last_edge_ >= 0) {
    if (sign > 0) {
      LinkEdges(contour_last_edge_, id);
    } else {
      LinkEdges(id, contour_last_edge_);
    }
  }
  if (contour_first_edge_ < 0) contour_first_edge_ = id;
  contour_last_edge_ = id;
}

void CGlyphRasteriser::LinkEdges(int upper, int lower) {
  Edge& u = edges_[upper];
  const Edge& l = edges_[lower];
  if (upper == lower || next_edge_[upper] >= 0 || continues_[lower] || l.top != u.bottom - 1 || l.sign != u.sign)
    return;
  next_edge_[upper] = lower;
  continues_[lower] = 1;
}

void CGlyphRasteriser::CloseContour() {
  if (contour_open_ && pen_down_ && (last_x_ != contour_start_x_ || last_y_ != contour_start_y_))
    AddSegment(last_x_, last_y_, contour_start_x_, contour_start_y_);
  // The chain through the contour's start point.
  const int first = contour_first_edge_, last = contour_last_edge_;
  if (first >= 0 && last != first) {
    if (edges_[last].top > edges_[first].top) {
      LinkEdges(last, first);
    } else {
      LinkEdges(first, last);
    }
  }
  contour_first_edge_ = contour_last_edge_ = -1;
  contour_open_ = false;
}

int CGlyphRasteriser::TraceOutline(const uint8_t* glyph, const uint8_t* glyph_end, bool first) {
  if (first) {
    edge_count_ = 0;
    point_values_ = 0;
    overflow_ = false;
    box_max_x_ = 0;
    box_max_y_ = 0;
    box_min_y_ = 32000;
    box_min_x_ = 32000;
  }
  contour_first_edge_ = contour_last_edge_ = -1;
  const uint8_t* p = glyph + sizeof(GlyphRecord);
  if (!glyph_end || glyph_end < p) glyph_end = p;
  int mode = kOutlineMoveRel;
  int px = 0, py = 0;  // previous outline point, in outline units
  pen_down_ = false;
  contour_open_ = false;
  contour_sign_ = 1;
  for (;;) {
    if (p >= glyph_end) {
      CloseContour();
      break;
    }
    const int code = *p;
    if (code == kOutlineEnd) {
      CloseContour();
      break;
    }
    if (code == kOutlineContourA || code == kOutlineContourB) {
      ++p;
      CloseContour();
      contour_sign_ = code == kOutlineContourA ? 1 : -1;
      pen_down_ = true;
      continue;
    }
    if (code >= kOutlineMoveAbs) {
      ++p;
      mode = code;
      continue;
    }
    if (code == 243) {  // not part of the format
      ++p;
      continue;
    }
    // A coordinate group: one, two or three points by the mode; the last counts.
    const int points = mode >= kOutlineCurve3 ? 3 : mode >= kOutlineCurve2 ? 2 : 1;
    int x = 0, y = 0;
    bool complete = true;
    for (int i = 0; i < points && complete; ++i) complete = ReadNumber(p, glyph_end, &x) && ReadNumber(p, glyph_end, &y);
    if (!complete) {
      CloseContour();
      break;
    }
    if (mode != kOutlineMoveAbs && mode != kOutlineLineAbs) {
      x += px;
      y += py;
    }
    px = x;
    py = y;
    point_values_ += 2;
    if (point_values_ > kMaxPointValues) overflow_ = true;
    int tx, ty;
    TransformPoint(x, y, &tx, &ty);
    if (mode == kOutlineMoveAbs || mode == kOutlineMoveRel) {
      CloseContour();
      pen_down_ = true;
      contour_open_ = true;
      contour_start_x_ = last_x_ = tx;
      contour_start_y_ = last_y_ = ty;
      continue;
    }
    if (!contour_open_) {
      last_x_ = tx;
      last_y_ = ty;
      continue;
    }
    if (tx == last_x_ && ty == last_y_) continue;
    AddSegment(last_x_, last_y_, tx, ty);
    last_x_ = tx;
    last_y_ = ty;
  }
  if (box_min_y_ > box_max_y_) box_min_y_ = box_max_y_;
  if (box_min_x_ > box_max_x_) box_min_x_ = box_max_x_;
  return overflow_ ? -1 : edge_count_;
}

void CGlyphRasteriser::PrepareScan(int edges) {
  scan_edges_ = edges > 0 ? edges : 0;
  scan_crossings_ = 0;
  // Faces need only the chains' first edges by top (a few per contour); the
  // crossing list orders every edge when it is written.
  face_head_count_ = 0;
  for (int i = 0; i < scan_edges_; ++i) {
    scan_crossings_ += edges_[i].top - edges_[i].bottom + 1;
    if (!continues_[i]) face_heads_[face_head_count_++] = i;
  }
  std::sort(face_heads_, face_heads_ + face_head_count_,
            [this](int a, int b) { return edges_[a].top > edges_[b].top; });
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
