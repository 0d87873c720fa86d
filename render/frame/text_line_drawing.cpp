#include "render/frame/text_line_drawing.h"

#include <climits>

#include "render/frame/row_scheduling.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/character_cache.h"
#include "render/page/edge_profile.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/rendered_character.h"
#include "render/page/substitution.h"
#include "render/page/text_object.h"

int g_DrawnLeftColumn = 0;
NextStripCells g_NextStripCells = {false, 0, -1};

namespace {

constexpr int kUnknownAdvance = 32;
constexpr int kEdgePass = 4;
constexpr int kFacePass = 7;

void TrackExtremes(int x) {
  if (x > g_DrawnRightColumn) {
    g_DrawnRightColumn = x;
  } else if (x < g_DrawnLeftColumn) {
    g_DrawnLeftColumn = x;
  }
}

// Cells are drawn while their pen x lies within one window either side of the
// frame's left edge; the next strip sees the line a screen width further on.
constexpr int kDrawWindow = 1024;

void NoteNextStripCell(NextStripCells& next, int column) {
  if (next.first > next.last) next.first = column;
  next.last = column;
}

// The cells an edge pass drew, with the pen they were drawn at: the face pass
// draws them again at the same pen instead of walking the line again. That
// holds only while the pen moves as it did, so only when the edge pass built
// no rendering (the cache, which gives the advances, is as it was).
struct DrawnCell {
  TextObject* cell;
  int column, x, offset;
};
constexpr int kMostReplayedCells = 4096;
struct PassRecord {
  bool replayable;
  int count;
  int least_x;  // of every cell the pass tracked
  NextStripCells next;
  DrawnCell cells[kMostReplayedCells];
};
PassRecord g_edge_pass;

// Whether drawing the cell builds nothing: a cell of no typeface nor logo has
// no rendering to build; else as CellDrawsFromCache, but a logo's edge is its
// own rendering even when it is a shadow of the face's spread.
bool DrawsWithoutBuilding(const TextObject& cell) {
  if (cell.face > 25 && !IsLogoFace(cell.face)) return true;
  if (cell.face == 0 && !IsSubstitutionCode(cell.code)) return true;
  if (!CellDrawsFromCache(cell)) return false;
  return !IsLogoFace(cell.face) || !HasEdge(cell) ||
         g_CharacterCache.Find(cell.cacheEntry, kVariantEdge) != nullptr;
}

void NoteDrawn(PassRecord* record, TextObject& cell, int column, int x, int offset) {
  if (!record || !record->replayable) return;
  if (record->count == kMostReplayedCells || !DrawsWithoutBuilding(cell)) {
    record->replayable = false;
  } else {
    record->cells[record->count++] = {&cell, column, x, offset};
  }
}

void DrawPass(int count, int row, int pass, BidiOrder* order, PassRecord* record) {
  TextLine* line = g_PageStore.GetLine(row);
  if (!line) return;
  const bool right_to_left = (line->flags & 1) != 0;
  int x = line->x + (right_to_left ? g_PageMargins.right - g_PageMargins.left : 0);
  const int y = line->y;
  int offset = 0;
  int carry = -line->tracking;
  // The edge pass notes aside what the face pass would note.
  const bool note = g_NextStripCells.record && (pass == kFacePass || record);
  NextStripCells& next = record ? record->next : g_NextStripCells;
  if (record) {
    record->replayable = true;
    record->count = 0;
    record->least_x = INT_MAX;
    record->next = {true, g_NextStripCells.first, g_NextStripCells.last};
  }
  for (int column = 0; column < count; ++column) {
    TextObject* cell = g_PageStore.GetTextObject(row, column, order, 1);
    if (!cell) continue;
    x += ComputeExtraAdvance(*cell, *line, &offset, &carry);
    if (!right_to_left) {
      if (x > -kDrawWindow && x < kDrawWindow) {
        NoteDrawn(record, *cell, column, x, offset);
        x += DrawCharacterPass(*cell, y, x, row, column, pass, &offset);
      } else {
        if (note && x >= kDrawWindow && x < kDrawWindow + kStripsAhead * g_ScreenColumns) NoteNextStripCell(next, column);
        int vertical = 0;
        x += g_GlyphRasteriser.CharacterAdvance(*cell, x, &vertical, nullptr, 0);
      }
    } else {
      int vertical = 0;
      x -= g_GlyphRasteriser.CharacterAdvance(*cell, x, &vertical, nullptr, 1);
      offset -= vertical;
      int copy = offset;  // its change is not kept on a right-to-left line
      if (x > -kDrawWindow && x < kDrawWindow) {
        NoteDrawn(record, *cell, column, x, copy);
        DrawCharacterPass(*cell, y, x, row, column, pass, &copy);
      } else if (note && x <= -kDrawWindow && x > -kDrawWindow - kStripsAhead * g_ScreenColumns) {
        NoteNextStripCell(next, column);
      }
    }
    TrackExtremes(x);
    if (record && x < record->least_x) record->least_x = x;
  }
}

// The face pass over the cells the edge pass drew. Every x it would track
// lies at or left of the rightmost drawn column by then, so of the extremes
// only the leftmost can move, to the least x the edge pass tracked.
void ReplayFacePass(const PassRecord& record, int row) {
  const int y = g_PageStore.GetLine(row)->y;
  for (int i = 0; i < record.count; ++i) {
    const DrawnCell& d = record.cells[i];
    int offset = d.offset;
    DrawCharacterPass(*d.cell, y, d.x, row, d.column, kFacePass, &offset);
  }
  if (record.least_x < g_DrawnLeftColumn) g_DrawnLeftColumn = record.least_x;
  if (g_NextStripCells.record) g_NextStripCells = record.next;
}

}  // namespace

int DrawCharacterPass(TextObject& object, int y, int x, int line, int, int pass, int* offset) {
  if (object.code == 9) {
    int stop = g_PageStore.NextTabStop(x, line);
    return stop ? stop - x : kUnknownAdvance;
  }
  g_GlyphRasteriser.SetEdgeProfile(object, nullptr);
  g_GlyphRasteriser.ClearEdgeProfile(object, nullptr);
  const RenderedCharacter* face = g_GlyphRasteriser.RenderCharacter(object, 0);
  if (!face) return kUnknownAdvance;
  // Header values are copied: building the edge may move every rendering in the pool.
  const int advance = face->advance_x, vertical = face->advance_y;
  const int left = face->first_column, right = face->width;
  const int above = face->rows_above, below = face->last_row;
  if (x + left <= 1024 && x + right >= 0) {
    if (pass == kEdgePass && HasEdge(object)) {
      if (const RenderedCharacter* edge = g_GlyphRasteriser.RenderCharacterEdge(object, 0)) {
        const EdgeProfile& profile = g_GlyphRasteriser.CurrentProfile();
        g_VirtualFrameBuffer.DrawRunList(reinterpret_cast<const uint8_t*>(edge),
                                         y + profile.offset_y + *offset - edge->rows_above,
                                         x + profile.offset_x + edge->first_column, object.colors[4], object.colors[5],
                                         0, edge->rows_above + edge->last_row, IsLogoFace(object.face) ? 1 : 0);
      }
    } else if (pass == kFacePass) {
      // The face may have moved while the edge was built: look it up again.
      if (const RenderedCharacter* again = g_GlyphRasteriser.RenderCharacter(object, 0))
        g_VirtualFrameBuffer.DrawRunList(reinterpret_cast<const uint8_t*>(again), y + *offset - above, x + left,
                                         object.colors[0], object.colors[1], 0, above + below, 0);
    }
  }
  *offset -= vertical;
  return advance;
}

bool CellDrawsFromCache(const TextObject& cell) {
  if (cell.code == 9) return true;
  if (!g_CharacterCache.Find(cell.cacheEntry, kVariantFace)) return false;
  if (!HasEdge(cell) || EdgeIsFace(cell)) return true;
  return g_CharacterCache.Find(cell.cacheEntry, kVariantEdge) != nullptr;
}

void DrawTextLine(int count, int line, int pass, BidiOrder* order) {
  if (count <= 0) return;
  // Passes 0-3, 5 and 6 draw nothing and would only walk the line again with
  // the same pen: a line from a pass up to 4 takes its edge pass, then every
  // line its face pass, so all of its edges lie under all of its faces.
  if (pass <= kEdgePass) {
    DrawPass(count, line, kEdgePass, order, &g_edge_pass);
    if (g_edge_pass.replayable) return ReplayFacePass(g_edge_pass, line);
  }
  if (pass <= kFacePass) DrawPass(count, line, kFacePass, order, nullptr);
}

bool PagePaletteRegistered();
bool EditorOverlaysRegistered();

namespace {

const bool g_registered = [] {
  g_RowDrawing.draw_text_line = &DrawTextLine;
  return PagePaletteRegistered() && EditorOverlaysRegistered();
}();

}  // namespace

bool TextLineDrawingRegistered() { return g_registered; }
