/*
 * Reveals whole rows in the order row_map_ hands them out until the number shown matches the
 * progress; a redraw repeats the rows the map marks as taken.
 */
#include "render/frame/sparkle_effect.h"

#include <algorithm>

CSparkleEffect::CSparkleEffect(int32_t rows, int32_t columns) : CTransitionEffect(rows, columns) {
  row_map_.Reset(rows);
}

int CSparkleEffect::Step(int32_t progress, int32_t flag, TransitionTarget& target) {
  const int64_t p = std::clamp(progress, 0, kTransitionDone);
  // At exactly half progress, 40 rows in the map give 20 due.
  const int32_t due = static_cast<int32_t>(p * std::min(rows_, row_map_.count()) / kTransitionDone);
  for (; rows_done_ < due; ++rows_done_) {
    const int row = row_map_.Next();
    if (row < 0) break;
    Reveal(target, row, 1, 0, columns_, flag);
  }
  return EndStep(progress);
}

void CSparkleEffect::RedrawRevealed(int32_t flag, TransitionTarget& target) {
  for (int row = 0; row < rows_; ++row)
    if (row_map_.IsTaken(row)) Reveal(target, row, 1, 0, columns_, flag, true);
}
