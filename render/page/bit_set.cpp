/*
 * Finds set positions through summaries: a level 1 bit stands for a non-empty level 0 word, a
 * level 2 bit for a non-empty level 1 word, and a root bit for a non-empty level 2 word. Set and
 * Reset call MarkWord and UnmarkWord only when a word stops or starts being empty, and FindNext
 * relies on the summaries being exact.
 */
#include "render/page/bit_set.h"

#include <cstring>

namespace {

// w must not be zero, as __builtin_ctz has no defined result for it.
inline int LowestBit(uint32_t w) { return __builtin_ctz(w); }

// First set bit of words[from..count) at or after bit `bit` of word `from`, else -1.
inline int64_t ScanWords(const uint32_t* words, uint32_t count, uint32_t from, uint32_t bit) {
  if (from >= count) return -1;
  uint32_t w = words[from] & (~0u << bit);
  if (w) return int64_t(from) * 32 + LowestBit(w);
  return -1;
}

}  // namespace

void BitSet::Clear() {
  std::memset(level0_, 0, sizeof(level0_));
  std::memset(level1_, 0, sizeof(level1_));
  std::memset(level2_, 0, sizeof(level2_));
  root_ = 0;
}

void BitSet::MarkWord(uint32_t w0) {
  uint32_t w1 = w0 >> 5;
  bool was_empty = level1_[w1] == 0;
  level1_[w1] |= 1u << (w0 & 31);
  // A summary word that already had a bit is already marked in the levels above.
  if (!was_empty) return;
  uint32_t w2 = w1 >> 5;
  level2_[w2] |= 1u << (w1 & 31);
  root_ |= 1u << w2;
}

void BitSet::UnmarkWord(uint32_t w0) {
  uint32_t w1 = w0 >> 5;
  level1_[w1] &= ~(1u << (w0 & 31));
  if (level1_[w1]) return;
  uint32_t w2 = w1 >> 5;
  level2_[w2] &= ~(1u << (w1 & 31));
  if (level2_[w2]) return;
  root_ &= ~(1u << w2);
}

uint32_t BitSet::FindNext(uint32_t p) const {
  if (p >= kPositions) return kNone;
  uint32_t w0 = p >> 5;
  int64_t hit = ScanWords(level0_, kWords0, w0, p & 31);
  if (hit >= 0) return uint32_t(hit);
  // Next non-empty level-0 word after w0, found through the summaries.
  uint32_t next0 = w0 + 1;
  // From p = 100 with only 5000 set, level 2 leads to summary word 4, its bit 28 to word 156, and
  // bit 8 there gives 156 * 32 + 8 = 5000.
  for (;;) {
    if (next0 >= kWords0) return kNone;
    uint32_t w1 = next0 >> 5;
    int64_t h1 = ScanWords(level1_, kWords1, w1, next0 & 31);
    if (h1 < 0) {
      uint32_t next1 = w1 + 1;
      if (next1 >= kWords1) return kNone;
      uint32_t w2 = next1 >> 5;
      int64_t h2 = ScanWords(level2_, kWords2, w2, next1 & 31);
      if (h2 < 0) {
        uint32_t next2 = w2 + 1;
        if (next2 >= kWords2) return kNone;
        uint32_t r = root_ & (~0u << next2);
        if (!r) return kNone;
        uint32_t w = uint32_t(LowestBit(r));
        h2 = int64_t(w) * 32 + LowestBit(level2_[w]);
      }
      h1 = h2 * 32 + LowestBit(level1_[h2]);
    }
    uint32_t word = uint32_t(h1);
    if (level0_[word]) return word * 32 + LowestBit(level0_[word]);
    next0 = word + 1;  // a stale summary cannot occur, but never loop on one
  }
}
