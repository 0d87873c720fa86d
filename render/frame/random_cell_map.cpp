/*
 * Walks a map of taken cells in an order that looks scattered but uses no random source; Next and
 * Take share the marks, so a cell taken by hand is skipped.
 */
#include "render/frame/random_cell_map.h"

#include <algorithm>
#include <cstring>

void CRandomCellMap::Reset(int n) {
  count_ = std::clamp(n, 1, kMaxCells);
  std::memset(cells_, 0, static_cast<size_t>(count_));
  position_ = 0;
  stride_ = 0;
}

// With 100 cells the first four answers are 0, 32, 64 and 60; the last is position 64 plus stride
// 96, wrapped at 100.
int CRandomCellMap::Next() {
  position_ = (position_ + stride_) % count_;
  int probe = 32;
  while (cells_[position_]) {
    position_ += probe;
    if (position_ >= count_) {
      if (probe == 1) {
        // The probing passed free cells that lie before where it started.
        const void* free_cell = std::memchr(cells_, 0, static_cast<size_t>(count_));
        if (!free_cell) return -1;
        position_ = static_cast<int>(static_cast<const uint8_t*>(free_cell) - cells_);
        break;
      }
      position_ %= count_;
      --probe;
    }
  }
  cells_[position_] = 1;
  stride_ = (stride_ + position_) % count_;  // same walk as an unbounded stride
  return position_;
}

int CRandomCellMap::IsTaken(int cell) const {
  return cell < 0 || cell >= count_ || cells_[cell] ? 1 : 0;
}

void CRandomCellMap::Take(int cell) {
  if (cell >= 0 && cell < count_) cells_[cell] = 1;
}
