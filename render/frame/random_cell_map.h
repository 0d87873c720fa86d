// Hands out the cells of a grid in a scattered order, each exactly once.
#pragma once
#include <cstdint>

class CRandomCellMap {
 public:
  static constexpr int kMaxCells = 4332;

  // n cells (at least 1, at most kMaxCells), all free.
  void Reset(int n);
  // The next free cell, now taken; -1 only when every cell is taken.
  int Next();
  int IsTaken(int cell) const;
  void Take(int cell);
  int count() const { return count_; }

 private:
  uint8_t cells_[kMaxCells] = {};
  int count_ = 1;
  int position_ = 0;
  int stride_ = 0;
};
