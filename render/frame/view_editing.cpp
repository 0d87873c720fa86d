/*
 * Editing operations that change the shared page margins, text cursor and page type and then bring
 * the page store and the output rows into line with them. Moves that shift existing content work
 * in a fixed order: clamp the request, shift the rows and lines by what is left of it, then mark
 * what must be drawn again. Left and top margins carry the text with them, while right and bottom
 * margins change only the limit.
 */
#include "render/frame/view_editing.h"

#include <algorithm>

#include "render/frame/color_boxes.h"
#include "render/frame/edit_hooks.h"
#include "render/frame/exported_structs.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/page/engine_helpers.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"
#include "render/page/text_editing.h"

namespace {

constexpr int kPageTypePrompt = 10;
constexpr uint16_t kLogoCode = 255;

// 0 for a negative value, else at most the limit.
int ClampMargin(int value, int limit) { return value < 0 ? 0 : std::min(value, limit); }

void MarkAllLinesChanged() { g_PageStore.MarkLinesChangedFrom(0); }

void RefreshRowStates() { g_OutputFrameBuffer.UpdateRowStates(0, g_ScreenLines); }

}  // namespace

void SetPageType(int type) {
  g_PageType = int16_t(type);
  SetPromptValueNotify(kPageTypePrompt, type);
  g_PageStore.ResetCursor();
  InvalidateAllRows(0);
}

void ReportCursorAttributes(uint32_t attribute_mask, uint32_t group_mask) {
  const TextObject* cell = g_PageStore.GetTextObject(g_TextCursor.row, g_TextCursor.column, nullptr, 0);
  if (cell && cell->face != 0) g_PageStore.ReportAttributes(attribute_mask, group_mask, cell);
}

int CopyBoxRectangle(int index, ScreenRect* out) {
  if (index < 0 || index >= kMaxColorBoxes) return 0;
  const ColorBox& box = g_ColorBoxes.boxes[index];
  *out = {box.left, box.top, box.right, box.bottom};
  return -1;
}

void InsertLogo(int face) {
  // Taken before the insertion, so the cell styled below is the one at the old cursor position
  // wherever the cursor stands afterwards.
  const int row = g_TextCursor.row, column = g_TextCursor.column;
  BeforeInsertText(row, column, 1, 0);
  if (!InsertCharacter(kLogoCode)) return;
  if (TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0)) {
    cell->face = uint8_t(face);
    cell->aspect = 100;
    cell->changeBits = 0xFFFFFFFFu;
  }
  g_PageStore.MarkLineChanged(row, 1);
}

void MoveLeftMargin(int n) {
  PageMargins& m = g_PageMargins;
  // With right at 600 and left at 590, a move by 20 asks for 610 and stops at 599. The lines then
  // move by the 9 columns really gained, not by n.
  const int left = std::min(ClampMargin(m.left + n, g_ScreenColumns), m.right - 1);
  const int change = left - m.left;
  m.left = int16_t(left);
  for (int row = 0; row < kPageRows; ++row) {
    g_PageStore.MoveLineX(row, change);
    g_PageStore.MarkLineChanged(row, 1);
  }
}

void MoveRightMargin(int n) {
  PageMargins& m = g_PageMargins;
  // The left margin wins over the clamp: with left at 50 and right at 60, a move by -30 gives 51.
  m.right = int16_t(std::max(ClampMargin(m.right + n, g_ScreenColumns), m.left + 1));
}

void MoveTopMargin(int n) {
  PageMargins& m = g_PageMargins;
  const int top = std::min(ClampMargin(m.top + n, g_ScreenLines), m.bottom - 1);
  const int change = top - m.top;
  m.top = int16_t(top);
  // A move stopped by the clamp has change 0 and scrolls nothing, but the layout below still runs.
  if (change > 0) ScrollRowsDown(0, g_ScreenLines, change, -1);
  if (change < 0) ScrollRowsUp(0, g_ScreenLines, -change, -1);
  // Moved with their rows first: the layout then finds them in place, where
  // laying out first and moving after would move them twice.
  g_PageStore.OffsetBlockLines(change, -1);
  g_PageStore.LayoutLines(0, -1);
  RefreshRowStates();
  MarkAllLinesChanged();
}

void MoveBottomMargin(int n) {
  PageMargins& m = g_PageMargins;
  m.bottom = int16_t(std::max(ClampMargin(m.bottom + n, g_ScreenLines), m.top + 1));
}

void ScrollViewDown(int n) {
  // rollScroll and the block lines take the full n and only the pixel scroll is capped at the
  // frame: 600 rows on a 486-line frame scroll 486 but count as 600.
  g_TextCursor.rollScroll -= n;
  g_PageStore.OffsetBlockLines(n, -1);
  ScrollRowsDown(0, g_ScreenLines, std::min(n, int(g_ScreenLines)), -1);
}

void ScrollViewUp(int n) {
  g_TextCursor.rollScroll += n;
  g_PageStore.OffsetBlockLines(-n, -1);
  const int moved = std::min(n, int(g_ScreenLines));
  ScrollRowsUp(0, g_ScreenLines, moved, -1);
  RefreshRowStates();
  // Lines whose box now reaches into the rows the view uncovered above the bottom margin.
  const int from = g_PageMargins.bottom - moved;
  for (int row = 0; row < kPageRows; ++row) {
    const TextLine& line = *g_PageStore.GetLine(row);
    if (line.blocks[0] == 0) continue;
    if (line.y - line.extentAbove < g_PageMargins.bottom && line.y + line.extentBelow >= from)
      g_PageStore.MarkLineChanged(row, 1);
  }
}
