// Decodes a rendering's run-list into a grid of coverage levels (0..128), so
// tests can compare renderings with geometry.
#pragma once
#include <cstdint>
#include <vector>

#include "render/page/rendered_character.h"
#include "render/page/run_list.h"

namespace testing_support {

// Rows may differ in length: a column past the end of a short row counts as level 0, and columns
// holds the widest row.
struct CoverageGrid {
  int rows = 0;
  int columns = 0;
  std::vector<std::vector<int>> level;  // [row][column]

  int64_t Sum() const {
    int64_t s = 0;
    for (const auto& r : level)
      for (int v : r) s += v;
    return s;
  }
  int At(int row, int column) const {
    // The row test has to come first, because it guards the level[row] lookup in the last test.
    if (row < 0 || row >= rows || column < 0 || column >= int(level[row].size())) return 0;
    return level[row][column];
  }
  int LastCoveredColumn() const {
    int last = -1;
    for (const auto& r : level)
      for (int c = 0; c < int(r.size()); ++c)
        if (r[c]) last = c > last ? c : last;
    return last;
  }
};

inline CoverageGrid DecodeCoverage(const uint8_t* runs) {
  CoverageGrid grid;
  RunDecodeState state;
  std::vector<int> row;
  int x = 0;
  for (int guard = 0; guard < 1 << 22; ++guard) {
    int level = 0, count = 0;
    runs = DecodeRunCode(runs, state, &level, &count);
    // A negative count ends the list. A row still being filled at that point is dropped, since
    // only a zero count stores one.
    if (count < 0) break;
    if (count == 0) {
      grid.level.push_back(row);
      if (int(row.size()) > grid.columns) grid.columns = int(row.size());
      row.clear();
      x = 0;
      continue;
    }
    // Runs of 3 at level 128 and 2 at level 0, then a zero count, give one row of five cells with
    // Sum 384 and last covered column 2.
    for (int i = 0; i < count; ++i, ++x) row.push_back(level);
  }
  grid.rows = int(grid.level.size());
  return grid;
}

inline CoverageGrid DecodeCoverage(const RenderedCharacter* r) { return DecodeCoverage(r->RunList()); }

}  // namespace testing_support
