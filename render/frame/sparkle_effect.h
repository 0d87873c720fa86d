// Sparkle: reveals whole rows in a scattered order.
#pragma once
#include "render/frame/random_cell_map.h"
#include "render/frame/transition_effect.h"

class CSparkleEffect : public CTransitionEffect {
 public:
  CSparkleEffect(int32_t rows, int32_t columns);
  int Step(int32_t progress, int32_t flag, TransitionTarget& target) override;

 protected:
  void RedrawRevealed(int32_t flag, TransitionTarget& target) override;

 private:
  // Rows revealed so far; Step raises it until it reaches the due count, so progress that falls
  // back adds no rows.
  int32_t rows_done_ = 0;
  CRandomCellMap row_map_;
};
