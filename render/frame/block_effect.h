// Block transitions: the frame is cut into a grid whose cells are revealed
// in scan, zig-zag or random order, at most 100 a step.
#pragma once
#include <cstdint>

#include "render/frame/display_types.h"
#include "render/frame/random_cell_map.h"
#include "render/frame/transition_effect.h"

class CBlockEffect : public CTransitionEffect {
 public:
  static constexpr int kCellsPerStep = 100;

  CBlockEffect(const BlockDisplay& block, int32_t rows, int32_t columns);
  int Step(int32_t progress, int32_t flag, TransitionTarget& target) override;

  int grid_columns() const { return grid_columns_; }
  int grid_rows() const { return grid_rows_; }
  // The scan order (modes 0 and 1): cell indexes in row-major numbering.
  const uint16_t* scan_order() const { return order_; }

 protected:
  void RedrawRevealed(int32_t flag, TransitionTarget& target) override;

 private:
  void BuildScanOrder(int pattern, bool zig_zag);
  void RevealCells(int y, int first_x, int last_x, int32_t flag, TransitionTarget& target,
                   bool clip);

  CRandomCellMap cell_map_;
  int mode_;
  int grid_columns_, grid_rows_, cells_;
  int cells_done_ = 0;
  uint16_t order_[CRandomCellMap::kMaxCells] = {};
};
