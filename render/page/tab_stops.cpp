// The page's 16 tab stops: a stop at 30000 or above is never found left to
// right, one at 0 or below never right to left.
#include <algorithm>

#include "render/page/glyph_rasteriser.h"
#include "render/page/page_store.h"

namespace {
constexpr int kNoStopRightward = 30000;
}

// Both comparisons with x are strict, so a stop exactly at x is passed over: with stops at 100 and
// 200, x = 100 gives 200 rightward and x = 200 gives 100 leftward. Equal stops resolve to the
// lowest index, and -1 means none was found.
int CPageStore::FindTabStopIndex(int x, int right_to_left) {
  int best = -1;
  for (int i = 0; i < kTabStops; ++i) {
    const int stop = tab_stops_[i];
    if (right_to_left) {
      if (stop < x && stop > 0 && (best < 0 || stop > tab_stops_[best])) best = i;
    } else if (stop > x && stop < kNoStopRightward && (best < 0 || stop < tab_stops_[best])) {
      best = i;
    }
  }
  return best;
}

int CPageStore::FindTabStop(int x, int right_to_left) {
  const int i = FindTabStopIndex(x, right_to_left);
  return i < 0 ? 0 : tab_stops_[i];
}

// Bit 0 of the line's flags turns the search leftward; a missing line is searched rightward.
int CPageStore::NextTabStop(int x, int row) {
  const TextLine* line = GetLine(row);
  return FindTabStop(x, line && (line->flags & 1) ? 1 : 0);
}

int CPageStore::GetTabStop(int n) { return n >= 0 && n < kTabStops ? tab_stops_[n] : 0; }

void CPageStore::GetTabStops(int32_t* destination, int n) {
  std::copy(tab_stops_, tab_stops_ + std::clamp(n, 0, kTabStops), destination);
}

// Stops from n onwards keep their values, and a negative n changes nothing.
void CPageStore::SetTabStops(const int32_t* source, int n) {
  std::copy(source, source + std::clamp(n, 0, kTabStops), tab_stops_);
}

namespace {
int FindStop(int x, int right_to_left) { return g_PageStore.FindTabStop(x, right_to_left); }
struct Registration {
  Registration() { SetTabStopFinder(&FindStop); }
} registration;
}  // namespace
