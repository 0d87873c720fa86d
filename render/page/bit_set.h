// Hierarchical bit set over 245 760 positions: one summary bit per 32 positions,
// applied again up to a single root, so that finding the next set position costs
// a few word tests however sparse the set is.
#pragma once
#include <cstdint>

class BitSet {
 public:
  static constexpr uint32_t kPositions = 245760;
  static constexpr uint32_t kNone = 262143;  // FindNext's answer when nothing is set

  void Clear();
  void Set(uint32_t p) {
    if (p >= kPositions) return;
    uint32_t& word = level0_[p >> 5];
    const bool was_empty = word == 0;
    word |= 1u << (p & 31);
    if (was_empty) MarkWord(p >> 5);
  }
  void Reset(uint32_t p) {
    if (p >= kPositions) return;
    uint32_t& word = level0_[p >> 5];
    if (!word) return;
    word &= ~(1u << (p & 31));
    if (!word) UnmarkWord(p >> 5);
  }
  bool Test(uint32_t p) const { return (level0_[p >> 5] >> (p & 31)) & 1u; }
  // First set position at or after p, else kNone.
  uint32_t FindNext(uint32_t p) const;

 private:
  void MarkWord(uint32_t w0);
  void UnmarkWord(uint32_t w0);
  static constexpr uint32_t kWords0 = kPositions / 32;     // 7680
  static constexpr uint32_t kWords1 = kWords0 / 32;        // 240
  static constexpr uint32_t kWords2 = (kWords1 + 31) / 32; // 8
  uint32_t level0_[kWords0] = {};
  uint32_t level1_[kWords1] = {};
  uint32_t level2_[kWords2] = {};
  uint32_t root_ = 0;
};
