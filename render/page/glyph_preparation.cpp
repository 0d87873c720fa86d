// Glyph preparation: makes sure the cells that will be drawn have their
// renderings in the character cache, one block or one new rendering per step.
#include "render/page/glyph_preparation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "render/frame/render_loop.h"
#include "render/frame/twin_renderings.h"
#include "render/frame/video_format.h"
#include "render/page/bidi_line_order.h"
#include "render/page/character_cache.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"

uint16_t g_SavedChangeMark = 0;

namespace {

BidiOrder g_preparation_order;
BidiOrder g_range_order;

int ColumnLimit() { return IsCrawlPage() ? kCrawlColumns : kLineColumns; }

int GoIdle(GlyphPrepState& s, int result) {
  s.row = -1;
  s.column = 0;
  return result;
}

bool InPreparedBlockRange(int block_id) { return block_id >= -1 && block_id <= 1024; }

// The last row a line reaches: its descent, or lower where its glyphs are
// drawn lower. A line is released only once nothing of it is drawn, else
// every render would rebuild what it drops.
int LineBottomRow(const TextLine& line) { return line.y + std::max<int>(line.descent, line.extentBelow); }

// What measuring a line read when a roll step last measured it, for the
// next step: its blocks, metrics and direction, and of each cell up to its
// length what the measuring takes besides the cell itself.
struct MeasuredLine {
  uint32_t generation = 0;
  uint16_t blocks[kBlocksPerLine] = {};
  int16_t ascent = 0, descent = 0, above = 0, below = 0;
  uint8_t flags = 0;
  std::vector<uint64_t> cells;
};
std::array<MeasuredLine, kPageRows> g_measured;
// Every preparation without reuse starts a new generation: what the page
// was then may have changed since.
uint32_t g_measured_generation = 1;

// A cell's cached face rendering (rows and vertical advance), or that it has
// none; false for a box face, whose measuring builds its glyph.
bool MeasuredCell(const TextObject& cell, uint64_t* out) {
  if (cell.face == 26) return false;
  const RenderedCharacter* r = g_CharacterCache.Find(cell.cacheEntry, kVariantFace);
  *out = r ? 1 | uint64_t(uint16_t(r->rows_above)) << 8 | uint64_t(uint16_t(r->last_row)) << 24 |
                 uint64_t(uint16_t(r->advance_y)) << 40
           : 0;
  return true;
}

bool ReadMeasuredCells(CPageStore& store, const TextLine& line, int length, std::vector<uint64_t>* cells) {
  cells->resize(size_t(length));
  const ObjectBlock* block = nullptr;
  for (int column = 0; column < length; ++column) {
    if ((column & (kCellsPerBlock - 1)) == 0) block = store.GetBlock(line.blocks[column / kCellsPerBlock]);
    const TextObject& cell = block ? block->cells[column & (kCellsPerBlock - 1)] : store.SharedEmptyBlock().cells[0];
    if (!MeasuredCell(cell, &(*cells)[size_t(column)])) return false;
  }
  return true;
}

bool SameLine(const MeasuredLine& m, const TextLine& line) {
  return m.generation == g_measured_generation && std::equal(m.blocks, m.blocks + kBlocksPerLine, line.blocks) &&
         m.ascent == line.ascent && m.descent == line.descent && m.flags == line.flags;
}

// Sets the line's drawn extents: measured, or with reuse taken from the last
// measure when its cells read the same.
void MeasureExtents(CPageStore& store, int row, TextLine& line, bool reuse) {
  static std::vector<uint64_t> now;
  MeasuredLine& m = g_measured[size_t(row)];
  if (reuse) {
    const int length = store.GetLineLength(row, 0);
    if (length > 0 && SameLine(m, line) && ReadMeasuredCells(store, line, length, &now) && now == m.cells) {
      line.extentAbove = m.above;
      line.extentBelow = m.below;
      return;
    }
  }
  LineExtents extents{line.ascent, line.descent, 0, 0};
  store.GetLineExtents(row, &extents);
  line.extentAbove = extents.above;
  line.extentBelow = extents.below;
  const int length = reuse ? store.GetLineLength(row, 0) : 0;
  if (length > 0 && ReadMeasuredCells(store, line, length, &m.cells)) {
    m.generation = g_measured_generation;
    std::copy(line.blocks, line.blocks + kBlocksPerLine, m.blocks);
    m.ascent = line.ascent;
    m.descent = line.descent;
    m.above = extents.above;
    m.below = extents.below;
    m.flags = line.flags;
  } else {
    m.generation = 0;
  }
}

}  // namespace

// Whether the walk of a line in the range would build anything: some cell of
// its blocks has a face and no cache entry.
bool CPageStore::LineHasCellToBuild(const TextLine& line) {
  for (uint16_t n : line.blocks) {
    const ObjectBlock* block = GetBlock(n);
    if (block == nullptr) continue;
    for (const TextObject& cell : block->cells)
      if (cell.face != 0 && cell.cacheEntry == 0) return true;
  }
  return false;
}

BidiOrder& PreparationOrder() { return g_preparation_order; }

void CPageStore::SetChangeMark(int row, uint16_t mark) {
  if (row >= 0 && row < kPageRows) change_marks_[row] = mark;
}

bool CPageStore::AnyLineChanged() const {
  return std::any_of(change_marks_, change_marks_ + kPageRows, [](uint16_t m) { return m != 0; });
}

int CPageStore::PrepareLineGlyphs(int row) {
  GlyphPrepState& s = glyph_prep;
  const bool crawl = IsCrawlPage();
  if (row != s.row) {
    s.column = 0;
    s.row = row;
    if (row < 0) return 0;
    TextLine* line = GetLine(row);
    if (line == nullptr || (crawl && row != 0)) return GoIdle(s, 0);
    g_preparation_order.row = -1;
    BuildBidiOrder(*this, row, &g_preparation_order);
    g_SavedChangeMark = change_marks_[row];
    change_marks_[row] = 0;
    s.x = LinePenStart(*line);
    s.tracking = line->tracking;
    s.fraction = -s.tracking;
    s.verticalOffset = 0;
  } else {
    if (row < 0) return 0;
    if (s.column >= ColumnLimit()) return GoIdle(s, change_marks_[row]);
  }
  TextLine& line = *GetLine(row);
  const int rtl = line.flags & 1;
  for (;;) {
    TextObject* cell = GetTextObject(row, s.column, &g_preparation_order, 1);
    if (cell == nullptr) return GoIdle(s, 0);
    if (!IsSharedEmptyCell(cell)) break;
    // A missing block: skip its 32 columns at the pen's 32-pixel default.
    s.column = (s.column | (kCellsPerBlock - 1)) + 1;
    s.x += rtl ? -1024 : 1024;
    s.fraction = s.tracking * 32;
    if (!crawl) return 1;
    if (s.column >= kCrawlColumns) return GoIdle(s, 0);
  }
  // The cells of the first cell's block, in storage order.
  const int logical = LogicalColumnOf(s.column, &g_preparation_order);
  TextObject* cell = GetTextObject(row, logical, nullptr, 1);
  TextObject* block_end = cell + (kCellsPerBlock - (logical & (kCellsPerBlock - 1)));
  for (; cell < block_end; ++cell) {
    g_CharacterCache.Invalidate(*cell);
    s.x += ComputeExtraAdvance(*cell, line, &s.verticalOffset, &s.fraction);
    g_CharacterCache.SaveEntry(cell->cacheEntry);
    int move = 0;
    const int advance = g_GlyphRasteriser.CharacterAdvance(*cell, s.x, &move, &s.fraction, rtl);
    if (rtl) {
      s.x -= advance;
      s.verticalOffset -= move;
    }
    if (s.x > -g_ScreenColumns && s.x < g_ScreenColumns &&
        g_GlyphRasteriser.BuildCharacter(*cell, row, s.column, 1) != 0) {
      // The pool could not take it. The pen state is not resumable after the
      // reclaim that follows: go idle so the line is taken again from column 0.
      return GoIdle(s, 0);
    }
    if (!rtl) {
      s.x += advance;
      s.verticalOffset += move;
    }
    ++s.column;
    if (g_CharacterCache.EntryChanged(cell->cacheEntry)) return 1;
    if ((s.column & (kCellsPerBlock - 1)) == 0) return 1;
  }
  return 1;
}

void CPageStore::ReleaseLineGlyphs(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  for (uint16_t n : line->blocks) {
    ObjectBlock* block = GetBlock(n);
    if (block == nullptr) continue;
    for (TextObject& cell : block->cells) {
      if (cell.cacheEntry == 0) continue;
      g_CharacterCache.DropEntry(cell.cacheEntry);
      cell.cacheEntry = 0;
    }
  }
}

int CPageStore::PrepareLinesForRange(int all, bool reuse_extents) {
  if (!reuse_extents) ++g_measured_generation;
  const bool crawl = IsCrawlPage();
  const int limit = (all || crawl) ? 1000000 : g_RenderToRow;
  for (int row = 0; row < kPageRows; ++row) {
    const TextLine& line = lines_[row];
    if (InPreparedBlockRange(line.blockId) && LineBottomRow(line) < g_RenderFromRow) ReleaseLineGlyphs(row);
  }
  int column = 0;
  for (int row = 0; row < kPageRows; ++row) {
    TextLine& line = lines_[row];
    const bool in_range =
        InPreparedBlockRange(line.blockId) && LineBottomRow(line) >= g_RenderFromRow && line.y - line.ascent < limit;
    // A line with nothing to build and no alignment waiting is ordered by
    // its measuring below, which sets the same direction and forms.
    const bool walk = in_range && LineHasCellToBuild(line);
    if (walk || line.pendingAlign != 0) {
      g_range_order.row = -1;
      BuildBidiOrder(*this, row, &g_range_order);
    }
    if (in_range && !walk) column = kLineColumns;
    if (walk) {
      for (column = 0; column < kLineColumns; ++column) {
        TextObject* cell = GetTextObject(row, column, &g_range_order, 0);
        if (cell == nullptr) {
          column |= kCellsPerBlock - 1;
          continue;
        }
        if (cell->face == 0 || cell->cacheEntry != 0 || CopyTwinRenderings(*cell)) continue;
        if (g_GlyphRasteriser.BuildCharacter(*cell, row, column, 0) == 0) {
          NoteTwin(*cell);
          continue;
        }
        if (!CompactFaceMemory(1)) return crawl ? row * kLineColumns + column : row;
      }
    }
    const bool aligned = line.pendingAlign != 0;
    RunPendingLayout(row);
    change_marks_[row] = 0;
    MeasureExtents(*this, row, line, reuse_extents && !aligned);
  }
  return crawl ? kPageRows * kLineColumns + column : kPageRows;
}
