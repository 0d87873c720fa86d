/*
 * Reveals a new page by moving the edges of a rectangle and exposing the strips they cross. The
 * type fixes an origin and a travel distance for each edge; a step turns progress into new edge
 * positions, reveals the difference from the stored rectangle, then stores the new one. The redraw
 * methods rebuild the area exposed so far from that stored rectangle, so they depend on the steps
 * already taken. Wipes, opening irises and closing irises differ in which side of the edges counts
 * as exposed.
 */
#include "render/frame/edge_effects.h"

#include <algorithm>

namespace {

// Origins and travels of the four edges (top, bottom, left, right) by type.
void SetUpEdges(int type, int32_t r, int32_t c, int32_t origin[4], int32_t travel[4]) {
  // These defaults span the whole frame. Travel is not set here and relies on the caller passing
  // zeros, so an edge that a case leaves out stays still and an unlisted type reveals nothing.
  origin[0] = 0, origin[1] = r, origin[2] = 0, origin[3] = c;
  auto set = [&](int edge, int32_t o, int32_t t) { origin[edge] = o, travel[edge] = t; };
  auto top = [&](int32_t o, int32_t t) { set(0, o, t); };
  auto bottom = [&](int32_t o, int32_t t) { set(1, o, t); };
  auto left = [&](int32_t o, int32_t t) { set(2, o, t); };
  auto right = [&](int32_t o, int32_t t) { set(3, o, t); };
  // The second half is r - r / 2 so that odd sizes are fully covered: with 5 rows both edges start
  // at 2, the top travels 2 to row 0 and the bottom 3 to row 5.
  auto rows_from_middle = [&] { top(r / 2, r / 2), bottom(r / 2, r - r / 2); };
  auto columns_from_middle = [&] { left(c / 2, c / 2), right(c / 2, c - c / 2); };
  switch (type) {
    case 6: bottom(0, r); break;
    case 7: top(r, r); break;
    case 8: rows_from_middle(); break;
    // The edges start crossed, top at r and bottom at 0, and meet at r - r / 2. With 480 rows they
    // stand at 360 and 120 halfway through.
    case 9: top(r, r / 2), bottom(0, r - r / 2); break;
    case 37: left(c, c); break;
    case 40: right(0, c); break;
    case 42: columns_from_middle(); break;
    case 43: left(c, c / 2), right(0, c - c / 2); break;
    case 46: bottom(0, r), right(0, c); break;
    case 47: rows_from_middle(), right(0, c); break;
    case 48: top(r, r), right(0, c); break;
    case 49: bottom(0, r), columns_from_middle(); break;
    case 50: rows_from_middle(), columns_from_middle(); break;
    case 51: top(r, r), columns_from_middle(); break;
    case 52: bottom(0, r), left(c, c); break;
    case 53: rows_from_middle(), left(c, c); break;
    case 54: top(r, r), left(c, c); break;
    // Closing irises start from the whole frame.
    case 55: travel[1] = r, travel[3] = c; break;
    case 56: travel[3] = c, travel[0] = r / 2, travel[1] = r - r / 2; break;
    case 57: travel[0] = r, travel[3] = c; break;
    case 58: travel[1] = r, travel[2] = c / 2, travel[3] = c - c / 2; break;
    case 59: travel[0] = r / 2, travel[1] = r - r / 2, travel[2] = c / 2, travel[3] = c - c / 2; break;
    case 60: travel[0] = r, travel[2] = c / 2, travel[3] = c - c / 2; break;
    case 61: travel[1] = r, travel[2] = c; break;
    case 62: travel[2] = c, travel[0] = r / 2, travel[1] = r - r / 2; break;
    case 63: travel[0] = r, travel[2] = c; break;
    default: break;
  }
}

}  // namespace

CEdgeEffect::CEdgeEffect(int type, int32_t rows, int32_t columns, bool inward)
    : CTransitionEffect(rows, columns), inward_(inward) {
  // The member initialisers have zeroed both arrays by now, which the setup needs for edges it
  // does not mention.
  SetUpEdges(type, rows, columns, origin_, travel_);
  top_ = origin_[kTop], bottom_ = origin_[kBottom];
  left_ = origin_[kLeft], right_ = origin_[kRight];
}

int CEdgeEffect::Step(int32_t progress, int32_t flag, TransitionTarget& target) {
  const int64_t p = std::clamp(progress, 0, kTransitionDone);
  int32_t moved[4];
  // Distances come from the total progress, not from the last step, so rounding does not build up
  // and full progress gives exactly the travel. The 64-bit product avoids overflow before the
  // division.
  for (int e = 0; e < 4; ++e) moved[e] = static_cast<int32_t>(p * travel_[e] / kTransitionDone);
  // Edges that open move away from the middle; closing ones toward it.
  const int32_t sign = inward_ ? -1 : 1;
  const int32_t top = std::clamp(origin_[kTop] - sign * moved[kTop], 0, rows_);
  const int32_t bottom = std::clamp(origin_[kBottom] + sign * moved[kBottom], 0, rows_);
  const int32_t left = std::clamp(origin_[kLeft] - sign * moved[kLeft], 0, columns_);
  const int32_t right = std::clamp(origin_[kRight] + sign * moved[kRight], 0, columns_);

  // Rows first over the columns held so far, then columns over the new rows,
  // so that the corners are revealed once.
  const int32_t width = right_ - left_;
  // Band thickness is the distance between stored and new edge, which is not negative as long as
  // progress does not go back between calls.
  if (inward_) {
    Reveal(target, top_, top - top_, left_, width, flag);
    Reveal(target, bottom, bottom_ - bottom, left_, width, flag);
  } else {
    Reveal(target, top, top_ - top, left_, width, flag);
    Reveal(target, bottom_, bottom - bottom_, left_, width, flag);
  }
  top_ = top, bottom_ = bottom;
  // The height must use the new rows. When opening, the side bands then include the corners; when
  // closing, they leave out rows just revealed at full width. The old left and right are still
  // needed here, so they are stored last.
  const int32_t height = bottom_ - top_;
  if (inward_) {
    Reveal(target, top_, height, left_, left - left_, flag);
    Reveal(target, top_, height, right, right_ - right, flag);
  } else {
    Reveal(target, top_, height, left, left_ - left, flag);
    Reveal(target, top_, height, right_, right - right_, flag);
  }
  left_ = left, right_ = right;
  return EndStep(progress);
}

// Measures from the origins because a wipe's exposed area need not lie between its edges: in types
// 9 and 43 they start crossed and the bands grow in from the frame's sides.
void CEdgeEffect::RedrawSweptBands(int32_t flag, TransitionTarget& target) {
  const int32_t width = right_ - left_, height = bottom_ - top_;
  Reveal(target, top_, origin_[kTop] - top_, left_, width, flag, true);
  Reveal(target, origin_[kBottom], bottom_ - origin_[kBottom], left_, width, flag, true);
  Reveal(target, top_, height, left_, origin_[kLeft] - left_, flag, true);
  Reveal(target, top_, height, origin_[kRight], right_ - origin_[kRight], flag, true);
}

// Types 46 to 54 start with an empty rectangle, so its present extent is exactly what has been
// exposed.
void CIrisOpenEffect::RedrawRevealed(int32_t flag, TransitionTarget& target) {
  Reveal(target, top_, bottom_ - top_, left_, right_ - left_, flag, true);
}

// The rectangle is what remains covered. Full-width bands above and below come first, and the side
// bands span only the rows between, so no area is drawn twice.
void CIrisCloseEffect::RedrawRevealed(int32_t flag, TransitionTarget& target) {
  Reveal(target, 0, top_, 0, columns_, flag, true);
  Reveal(target, bottom_, rows_ - bottom_, 0, columns_, flag, true);
  Reveal(target, top_, bottom_ - top_, 0, left_, flag, true);
  Reveal(target, top_, bottom_ - top_, right_, columns_ - right_, flag, true);
}
