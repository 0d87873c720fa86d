/*
 * Turns the progress of a transition into grid cells to reveal. The constructor picks the grid
 * and, except in mode 2, fixes the whole visiting order in advance; a step works out how many
 * cells are due and takes the next ones from that order or from the random map. Revealed cells are
 * marked in the map in either case, and a redraw relies on those marks alone.
 */
#include "render/frame/block_effect.h"

#include <algorithm>

namespace {

struct GridSize {
  int columns, rows;
};
// The largest grid has 76 * 57 = 4332 cells, which the order and seen arrays must be able to hold.
constexpr GridSize kGridSizes[3] = {{76, 57}, {36, 27}, {20, 15}};

enum Pattern {
  kUpperRight, kRight, kLowerRight, kTop, kSpiralIn,
  kSpiralOut, kBottom, kUpperLeft, kLeft, kLowerLeft,
};

// Collects the cells of successive runs into a visiting order. Zig-zag walks
// every second run from its far end; cells outside the grid or seen before
// are passed over.
class RunCollector {
 public:
  RunCollector(int columns, int rows, bool zig_zag, uint16_t* order)
      : columns_(columns), rows_(rows), zig_zag_(zig_zag), order_(order) {}

  // Empty runs do not count for the zig-zag. If the second run goes right over 20 cells from x =
  // 0, it is walked from x = 19 back to 0.
  void Run(int x, int y, int dx, int dy, int length) {
    if (length <= 0) return;
    if (zig_zag_ && (runs_ & 1)) {
      x += dx * (length - 1), y += dy * (length - 1);
      dx = -dx, dy = -dy;
    }
    ++runs_;
    for (int k = 0; k < length; ++k, x += dx, y += dy) {
      if (x < 0 || y < 0 || x >= columns_ || y >= rows_) continue;
      const int cell = y * columns_ + x;
      if (seen_[cell]) continue;
      seen_[cell] = 1;
      order_[count_++] = static_cast<uint16_t>(cell);
    }
  }

  // Any cell a pattern missed comes last, in row-major order.
  void Complete() {
    for (int cell = 0; cell < columns_ * rows_; ++cell)
      if (!seen_[cell]) seen_[cell] = 1, order_[count_++] = static_cast<uint16_t>(cell);
  }

 private:
  int columns_, rows_;
  bool zig_zag_;
  uint16_t* order_;
  int count_ = 0;
  int runs_ = 0;
  uint8_t seen_[CRandomCellMap::kMaxCells] = {};
};

// Each side starts one cell past the last corner, so the lengths shrink: a 20 by 15 grid gives 20,
// 14, 19, 13, 18 and so on until one reaches 0.
void SpiralIn(RunCollector& runs, int w, int h) {
  static constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
  int x = 0, y = 0, across = w, down = h - 1;
  for (int turn = 0;; ++turn) {
    const int d = turn & 3;
    const int length = (d & 1) ? down : across;
    if (length <= 0) break;
    runs.Run(x, y, kDx[d], kDy[d], length);
    x += kDx[d] * (length - 1), y += kDy[d] * (length - 1);
    if (d & 1) --down; else --across;
    const int next = (turn + 1) & 3;
    x += kDx[next], y += kDy[next];
  }
}

// Begins with w - h + 1 cells of the middle row, columns 7 to 12 of row 7 in a 20 by 15 grid, then
// circles down, left, up and right around what is covered. The last left run falls on row 15,
// outside the grid, and Run drops it.
void SpiralOut(RunCollector& runs, int w, int h) {
  int x0 = h / 2, y0 = h / 2;
  int x = x0, y = y0;
  int length = w - h + 1;
  runs.Run(x, y, 1, 0, length);
  x += length - 1;
  while (true) {
    length = h - 2 * y0;  // down from the row below
    runs.Run(x, y + 1, 0, 1, length);
    y += length;
    length = w - 2 * x0;  // left from the column before
    runs.Run(x - 1, y, -1, 0, length);
    x -= length;
    if (--x0 < 0) break;
    length = h - 2 * y0;  // up from the row above
    runs.Run(x, y - 1, 0, -1, length);
    y -= length;
    if (--y0 < 0) break;
    length = w - 2 * x0;  // right from the row above
    runs.Run(x, y - 1, 1, 0, length);
    --y;
    x += length - 1;
  }
}

}  // namespace

CBlockEffect::CBlockEffect(const BlockDisplay& block, int32_t rows, int32_t columns)
    : CTransitionEffect(rows, columns), mode_(block.mode) {
  const GridSize grid = kGridSizes[std::clamp(block.size, 0, 2)];
  grid_columns_ = grid.columns;
  grid_rows_ = grid.rows;
  cells_ = grid_columns_ * grid_rows_;
  cell_map_.Reset(cells_);
  if (mode_ != 2) BuildScanOrder(block.pattern, mode_ == 1);
}

void CBlockEffect::BuildScanOrder(int pattern, bool zig_zag) {
  const int w = grid_columns_, h = grid_rows_;
  const bool spiral = pattern == kSpiralIn || pattern == kSpiralOut;
  // Spirals ignore the zig-zag, since reversing every second side would break their continuous
  // path.
  RunCollector runs(w, h, zig_zag && !spiral, order_);
  // The pattern tells where the reveal starts. Diagonal patterns need two loops: one for the
  // diagonals that begin on the top or bottom row, one for those that begin in the left column.
  switch (pattern) {
    case kUpperRight:
      for (int x = w - 1; x >= 0; --x) runs.Run(x, 0, 1, 1, std::min(w - x, h));
      for (int y = 1; y < h; ++y) runs.Run(0, y, 1, 1, std::min(w, h - y));
      break;
    case kRight:
      for (int x = w - 1; x >= 0; --x) runs.Run(x, 0, 0, 1, h);
      break;
    case kLowerRight:
      for (int x = w - 1; x >= 0; --x) runs.Run(x, h - 1, 1, -1, std::min(w - x, h));
      for (int y = h - 2; y >= 0; --y) runs.Run(0, y, 1, -1, std::min(w, y + 1));
      break;
    case kTop:
      for (int y = 0; y < h; ++y) runs.Run(0, y, 1, 0, w);
      break;
    case kSpiralIn:
      SpiralIn(runs, w, h);
      break;
    case kSpiralOut:
      SpiralOut(runs, w, h);
      break;
    case kBottom:
      for (int y = h - 1; y >= 0; --y) runs.Run(0, y, 1, 0, w);
      break;
    case kUpperLeft:
      for (int y = 0; y < h; ++y) runs.Run(0, y, 1, -1, std::min(w, y + 1));
      for (int x = 1; x < w; ++x) runs.Run(x, h - 1, 1, -1, std::min(w - x, h));
      break;
    case kLeft:
      for (int x = 0; x < w; ++x) runs.Run(x, 0, 0, 1, h);
      break;
    default:  // lower left
      for (int y = h - 1; y >= 0; --y) runs.Run(0, y, 1, 1, std::min(w, h - y));
      for (int x = 1; x < w; ++x) runs.Run(x, 0, 1, 1, std::min(w - x, h));
      break;
  }
  runs.Complete();
}

int CBlockEffect::Step(int32_t progress, int32_t flag, TransitionTarget& target) {
  const int64_t p = std::clamp(progress, 0, kTransitionDone);
  // The count is a running total, so cells held back by the step limit are made up later: at half
  // progress 150 of 300 cells are due, 100 go now and 50 in the next step.
  const int due = static_cast<int>(p * cells_ / kTransitionDone);
  for (int handled = 0; cells_done_ < due && handled < kCellsPerStep; ++handled) {
    const int cell = mode_ == 2 ? cell_map_.Next() : order_[cells_done_];
    if (cell < 0) break;
    cell_map_.Take(cell);
    ++cells_done_;
    const int x = cell % grid_columns_, y = cell / grid_columns_;
    RevealCells(y, x, x, flag, target, false);
  }
  return EndStep(progress);
}

void CBlockEffect::RevealCells(int y, int first_x, int last_x, int32_t flag,
                               TransitionTarget& target, bool clip) {
  // Neighbouring cells get their shared edge from the same formula, so rounding leaves no gap or
  // overlap: 480 rows over 57 cells give edges 0, 8, 16, 25.
  const int32_t top = y * rows_ / grid_rows_, bottom = (y + 1) * rows_ / grid_rows_;
  const int32_t left = first_x * columns_ / grid_columns_;
  const int32_t right = (last_x + 1) * columns_ / grid_columns_;
  Reveal(target, top, bottom - top, left, right - left, flag, clip);
}

void CBlockEffect::RedrawRevealed(int32_t flag, TransitionTarget& target) {
  for (int y = 0; y < grid_rows_; ++y) {
    for (int x = 0; x < grid_columns_;) {
      if (!cell_map_.IsTaken(y * grid_columns_ + x)) {
        ++x;
        continue;
      }
      // Taken neighbours are joined into one wide rectangle, which saves a reveal call for each of
      // them.
      int last = x;
      while (last + 1 < grid_columns_ && cell_map_.IsTaken(y * grid_columns_ + last + 1)) ++last;
      RevealCells(y, x, last, flag, target, true);
      x = last + 1;
    }
  }
}
