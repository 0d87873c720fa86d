// Drawing changed text into scan rows: the draw list of a row range, the
// changed-lines pass, the relayout of a line that grew or shrank and the
// idle step that cuts the same work into small pieces.
#include "render/frame/row_scheduling.h"

#include <algorithm>

#include "render/frame/color_boxes.h"
#include "render/frame/exported_structs.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/render_loop.h"
#include "render/frame/video_format.h"
#include "render/page/bidi_order.h"
#include "render/page/glyph_preparation.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"

// Holds 32 colour boxes, the video window and 1024 text lines at the most, which makes 1057
// entries. Append drops an entry beyond that instead of writing past the array.
DrawList g_DrawList;

namespace {

void NoTextLine(int, int, int, BidiOrder*) {}

constexpr int kVideoWindowBox = 32;
constexpr uint32_t kServiceBits = 0x7C000000u;  // bits 26-30
constexpr uint32_t kLineRowBits = kRowExposed | kRowChanged | kRowRedraw | kRowMoved;

// Line-order cache of the drawing, 256 KB: off the stack.
BidiOrder g_draw_order;

// Idle-step state; it carries over from page to page.
int g_line_in_work = -1;
// Line the next idle step looks at. It goes up by one per finished step and returns to 0 after the
// last line, or once the cursor's line has been drawn.
int g_round_robin = 0;
// Set when a line was relaid during the current round; a round that ends with it still false
// switches row service on.
bool g_did_work = false;
bool g_row_service = false;
// Row-service state.
int g_service_row = 0;
// Counts the wraps of the row scan since a row with one of the service bits was last seen.
int g_quiet_passes = 0;

// Both ranges include their ends, so sharing a single row counts as meeting.
bool Meets(int a, int b, int lo, int hi) { return a <= hi && b >= lo; }

int DrawnTop(const TextLine& l) { return l.y - l.extentAbove; }
int DrawnBottom(const TextLine& l) { return l.y + l.extentBelow; }

// Rows of the video window while it draws: mode 1 its rectangle, 2 every row.
bool VideoWindowRows(int* top, int* bottom, int full_bottom) {
  const int mode = g_VideoWindow.mode & 3;
  if (mode == 1) {
    *top = g_VideoWindow.top;
    *bottom = g_VideoWindow.bottom;
    return true;
  }
  if (mode == 2) {
    *top = 0;
    *bottom = full_bottom;
    return true;
  }
  return false;
}

// Gives rows lo..hi line buffers, releasing queued ones when short. False
// when rows had to be given up (hi is lowered past them).
bool AssignRowBuffers(int lo, int& hi) {
  // A positive n is the number of rows still without a buffer, taken to be the last n of the
  // range. After a release only those are tried again: for lo 10, hi 29 and n 4 the offset becomes
  // 16, so the retry starts at row 26. When the release gives back -n, hi drops to 25 instead.
  for (int offset = 0;;) {
    const int n = g_RowFlagTable.AssignFlaggedSlots(lo + offset, hi);
    if (n <= 0) return true;
    if (g_RowFlagTable.ReleasePending(n) == -n) {
      hi -= n;
      return false;
    }
    offset = hi - lo - n + 1;
  }
}

void DrawEntry(int entry, CPageStore& store) {
  if (entry >= 0) {
    g_RowDrawing.draw_text_line(store.GetLineLength(entry, 0), entry, 0, &g_draw_order);
  } else {
    DrawColorBox(entry == kDrawListVideoWindow ? kVideoWindowBox : -entry - 1);
  }
}

void Append(int16_t entry) {
  if (g_DrawList.count < kDrawListEntries) g_DrawList.entries[g_DrawList.count++] = entry;
}

// Fully prepares, aligns and measures a changed line; its stored extents
// only grow here.
void TakeChangedLine(CPageStore& store, int row) {
  // Unlike the idle step, which does one piece per call, this runs the preparation to its end. The
  // limit of 4194304 steps keeps a line that never reports completion from hanging the render.
  for (int steps = 0; store.PrepareLineGlyphs(row) != 0 && steps < (1 << 22); ++steps) {
  }
  TextLine& line = *store.GetLine(row);
  if (line.pendingAlign != 0) store.RunPendingLayout(row);
  LineExtents e{line.ascent, line.descent, 0, 0};
  store.GetLineExtents(row, &e);
  // Keeping the larger extent makes a line that became smaller still cover the rows of its earlier
  // drawing, so the old pixels are redrawn too.
  line.extentAbove = std::max(line.extentAbove, e.above);
  line.extentBelow = std::max(line.extentBelow, e.below);
  // The mark goes last and must be gone before RenderRows runs, which leaves marked lines out of
  // its draw list.
  store.SetChangeMark(row, 0);
}

int Clip(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

}  // namespace

RowDrawing g_RowDrawing = {NoTextLine};

TextLine* FindLineAtRow(int row, uint16_t bits) {
  for (int n = 0; n < kPageRows; ++n) {
    TextLine& line = *g_PageStore.GetLine(n);
    if (row < DrawnTop(line) || row > DrawnBottom(line)) continue;
    if (bits != 0) {
      g_PageStore.MarkLineChanged(n, bits);
      // The marked line is drawn by its own layout pass, so the row service need not take these
      // rows as well. With bits 0 the call is a pure lookup, as ServiceFlaggedRows uses it.
      g_RowFlagTable.ClearBits(DrawnTop(line), DrawnBottom(line), kLineRowBits);
    }
    return &line;
  }
  return nullptr;
}

void RefreshRowStates() { g_OutputFrameBuffer.UpdateRowStates(0, 1000); }

void CPageStore::NotifyLayoutChanged() { g_OutputFrameBuffer.NotifyLayoutChanged(); }

int CPageStore::RenderRows(int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, kPageRows - 1);
  if (bottom < top) return 1;
  int lo = top, hi = bottom;
  g_RowFlagTable.ClearValid(0, kPageRows - 1);
  g_RowFlagTable.MarkRedraw(top, bottom);
  // Widening tests against the requested rows, not the growing range, so it does not chain from
  // line to line. For a request of row 50, a line on rows 40..60 widens the range to 40..60; a
  // line on 58..75 does not widen it further, but still enters the draw list because it meets the
  // widened range.
  for (int n = 0; n < kPageRows; ++n) {
    const TextLine& line = lines_[n];
    const int a = std::max(DrawnTop(line), 0), b = std::min(DrawnBottom(line), kPageRows - 1);
    if (a > b || !Meets(a, b, top, bottom)) continue;
    if (change_marks_[n] != 0) {
      g_RowFlagTable.ClearValid(a, b);  // its own layout pass draws it
    } else {
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    }
  }
  g_RowFlagTable.PromoteRedraw(lo, hi);

  g_DrawList.count = 0;
  for (int i = 0; i < g_ColorBoxes.count && i < kMaxColorBoxes; ++i)
    if (Meets(g_ColorBoxes.boxes[i].top, g_ColorBoxes.boxes[i].bottom, lo, hi)) Append(int16_t(-(i + 1)));
  int vt, vb;
  if (VideoWindowRows(&vt, &vb, kPageRows - 1) && Meets(vt, vb, lo, hi)) Append(kDrawListVideoWindow);
  for (int n = 0; n < kPageRows; ++n)
    if (change_marks_[n] == 0 && Meets(DrawnTop(lines_[n]), DrawnBottom(lines_[n]), lo, hi)) Append(int16_t(n));

  // The list was built from the full range, so it is drawn whole even when hi comes back lower;
  // the caller learns of the lost rows from the result 0.
  const bool served = AssignRowBuffers(lo, hi);
  // Row -1 matches no line, so an order left from an earlier call is not taken for a line whose
  // text may have changed since.
  g_draw_order.row = -1;
  for (int i = 0; i < g_DrawList.count; ++i) DrawEntry(g_DrawList.entries[i], *this);
  g_RowFlagTable.MarkAllValid();
  g_OutputFrameBuffer.UpdateRowStates(0, g_ScreenLines);
  return served ? 1 : 0;
}

// Handles the first changed line and the later ones that meet the rows gathered so far, and leaves
// the rest marked for another call. With changed lines on rows 0..20, 15..40 and 200..220, one
// call draws 0..40 and returns 2; the next takes the third line.
int CPageStore::RenderChangedLines(ScreenRect* rectangle) {
  int handled = 0, top = 0, bottom = 0;
  for (int row = 0; row < kPageRows; ++row) {
    if (change_marks_[row] == 0) continue;
    const TextLine& line = lines_[row];
    if (handled > 0 && !Meets(DrawnTop(line), DrawnBottom(line), top, bottom)) continue;
    TakeChangedLine(*this, row);
    top = handled ? std::min(top, DrawnTop(line)) : DrawnTop(line);
    bottom = handled ? std::max(bottom, DrawnBottom(line)) : DrawnBottom(line);
    ++handled;
  }
  if (handled == 0) return 0;
  // A line wholly below the screen ends up with bottom above top; RenderRows then returns at once,
  // but the line still counts as handled.
  bottom = std::min(bottom, g_ScreenLines - 1);
  RenderRows(top, bottom);
  if (rectangle) *rectangle = ScreenRect{0, top, g_ScreenColumns - 1, bottom};
  return handled;
}

// Returns 0 when no rows had to move, 1 when the line is off the screen and was left as it is, and
// -1 after moving rows. Mode 0 always moves rows, a positive mode takes growth from the line's
// spaces, and a negative one does so only if the next line belongs to the same block.
int CPageStore::ResizeLine(int row, int new_ascent, int new_descent, int* y, int mode) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return 0;
  int dA = new_ascent - line->ascent, dD = new_descent - line->descent;
  if (mode != 0 && (dA > 0 || dD > 0)) {
    const TextLine* next = GetLine(row + 1);
    if (mode > 0 || (next && next->blockId == line->blockId)) {
      // The growth comes out of the spaces; nothing moves.
      if (dA > 0) {
        line->ascent = int16_t(new_ascent);
        // The space may go below zero: 2 rows of space and 5 rows of growth leave -3. RelayoutLine
        // reads that negative value back as borrowed height.
        line->spaceAbove = int16_t(line->spaceAbove - dA);
      }
      if (dD > 0) {
        line->descent = int16_t(line->descent + dD);
        line->spaceBelow = int16_t(line->spaceBelow - dD);
      }
      dA = dD = 0;
    }
  }
  if (y) *y = line->y;
  if (dA == 0 && dD == 0) return 0;
  if (line->y + line->descent < 0 || line->y - line->ascent >= g_ScreenLines) return 1;
  int r = line->y + line->descent + line->spaceBelow;
  // Rows below the line move by the whole change, then the line's own rows by the ascent part
  // alone. With the ascent growing by 4 and the descent by 2, the rows below go down 6 and the
  // line goes down 4. The first move opens the gap that the second one fills.
  const int move = dA + dD;
  if (move > 0) {
    ScrollRowsDown(r + 1, g_ScreenLines, move, line->blockId);
  } else if (move < 0) {
    ScrollRowsUp(r + 1 + move, g_ScreenLines, -move, line->blockId);
    r += move;
  }
  r = std::min(r + dA, int(g_ScreenLines));
  const int box_top = line->y - line->ascent - line->spaceAbove;
  if (dA > 0) ScrollRowsDown(box_top, r, dA, line->blockId);
  if (dA < 0) ScrollRowsUp(box_top, r, -dA, line->blockId);
  line->ascent = int16_t(line->ascent + dA);
  line->descent = int16_t(line->descent + dD);
  // The new ascent and descent must be stored before the layout runs, and y is read again
  // afterwards because the layout may place the baseline elsewhere.
  LayoutLines(row, line->blockId);
  if (y) *y = line->y;
  return -1;
}

int CPageStore::RelayoutLine(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return 0;
  g_RowFlagTable.MarkExposed(line->y - line->ascent, line->y + line->descent);
  // Measuring starts from the height without borrowed rows: ascent 20 with spaceAbove -3 starts at
  // 17.
  LineExtents e{int16_t(line->ascent + std::min<int>(line->spaceAbove, 0)),
                int16_t(line->descent + std::min<int>(line->spaceBelow, 0)), 0, 0};
  GetLineExtents(row, &e);
  // Uses the old extents, so it has to come before they are overwritten; otherwise rows only the
  // earlier text reached would go unmarked.
  g_RowFlagTable.MarkRedraw(DrawnTop(*line), DrawnBottom(*line));
  line->extentAbove = e.above;
  line->extentBelow = e.below;
  const int measured_top = line->y - e.above, measured_bottom = line->y + e.below;
  // A smaller ascent is turned into space: going from 20 to 17 adds 3 to spaceAbove, so the line's
  // total height stays and nothing below moves. With the descent treated alike, ResizeLine sees
  // only growth or no change from here.
  if (e.ascent < line->ascent) {
    const int d = line->ascent - e.ascent;
    g_RowFlagTable.MarkExposed(line->y - line->ascent, line->y - line->ascent + d);
    line->ascent = e.ascent;
    line->spaceAbove = int16_t(line->spaceAbove + d);
  }
  if (e.descent < line->descent) {
    const int d = line->descent - e.descent;
    g_RowFlagTable.MarkExposed(line->y + line->descent - d, line->y + line->descent);
    line->descent = e.descent;
    line->spaceBelow = int16_t(line->spaceBelow + d);
  }
  // The saved mark's top bit chooses how growth is handled: 0x8000 reads as negative and gives
  // mode 0, which moves rows, while 0x0001 gives mode 1, which uses the spaces.
  const int mode = int16_t(g_SavedChangeMark) >= 0 ? 1 : 0;
  int y = line->y;
  const int result = ResizeLine(row, e.ascent, e.descent, &y, mode);
  if (result == 1) return 0;
  // The baseline may have moved in ResizeLine, so the range joins the rows measured at the old
  // place with those at the new one.
  RenderRows(std::min(measured_top, y - line->extentAbove), std::max(measured_bottom, y + line->extentBelow));
  return result;
}

int CPageStore::ServiceFlaggedRows() {
  if (AnyLineChanged()) return -1;
  // One call looks at no more than 32 rows and serves at most one flagged row or box, which keeps
  // an idle step short.
  for (int looked = 0; looked < 32; ++looked) {
    if (g_service_row < 0 || g_service_row >= g_ScreenLines) g_service_row = 0;
    const int row = g_service_row;
    const uint32_t flags = g_RowFlagTable.GetEntry(row);
    if (flags & kServiceBits) g_quiet_passes = 0;
    if (!(flags & (kRowExposed | kRowRedraw))) {
      if (++g_service_row >= g_ScreenLines) {
        g_service_row = 0;
        ++g_quiet_passes;
        break;
      }
      continue;
    }
    const bool redraw = (flags & kRowRedraw) != 0;
    const ColorBox* box = nullptr;
    int vt = 0, vb = 0;
    if (FindLineAtRow(row, 0) != nullptr) {
      if (redraw) {
        RenderRows(row, row);
        g_RowFlagTable.SetBits(row, row, kRowChanged);
      }
    } else if ((box = FindColorBoxAtRow(row)) != nullptr ||
               (IsRowInVideoWindow(row) && VideoWindowRows(&vt, &vb, g_ScreenLines - 1))) {
      int a = box ? box->top : vt, b = box ? box->bottom : vb;
      a = Clip(a, 0, g_ScreenLines - 1);
      b = Clip(b, 0, g_ScreenLines - 1);
      g_RowFlagTable.ClearValid(0, kPageRows - 1);
      g_RowFlagTable.PromoteRedraw(a, b);
      // Rows under a text line lose their valid bit before the boxes are drawn; such rows are
      // served through their line in the branch above.
      for (int n = 0; n < kPageRows; ++n) {
        const TextLine& l = lines_[n];
        const int la = std::max(DrawnTop(l), a), lb = std::min(DrawnBottom(l), b);
        if (la <= lb) g_RowFlagTable.ClearValid(la, lb);
      }
      // b may come back lower, and the boxes are then chosen by the reduced range.
      AssignRowBuffers(a, b);
      for (int i = 0; i < g_ColorBoxes.count && i < kMaxColorBoxes; ++i)
        if (Meets(g_ColorBoxes.boxes[i].top, g_ColorBoxes.boxes[i].bottom, a, b)) DrawColorBox(i);
      if (VideoWindowRows(&vt, &vb, g_ScreenLines - 1) && Meets(vt, vb, a, b)) DrawColorBox(kVideoWindowBox);
      g_RowFlagTable.MarkAllValid();
      g_OutputFrameBuffer.UpdateRowStates(0, g_ScreenLines);
      // Served: without clearing, the next step would take the same box again.
      g_RowFlagTable.ClearBits(row, row, kRowExposed | kRowRedraw);
      return 0;
    } else {
      if (redraw) g_RowFlagTable.SetBits(row, row, kRowChanged);
      if (g_RowFlagTable.GetEntry(row) & kRowSlotMask) {
        // The row's entry holds its buffer number, so the release must be queued before the entry
        // is overwritten.
        g_RowFlagTable.QueueRelease(row, row);
        g_RowFlagTable.SetEntry(row, kRowChanged);
      }
    }
    // The scan position stays on this row; clearing the flags is what lets the next call move on.
    g_RowFlagTable.ClearBits(row, row, kRowExposed | kRowRedraw);
    return 0;
  }
  return g_quiet_passes < 2 ? 1 : 0;
}

namespace {

// Prepares line `row` as the idle step's line in work. Returns true while
// the step is done with it for now (*result set), false once it is finished.
bool StepLineInWork(CPageStore& store, int row, int* result) {
  // Does one glyph step or one layout pass per call. The line stays noted here, so the next call
  // resumes it even if its change mark is gone by then.
  g_line_in_work = row;
  if (store.PrepareLineGlyphs(row) != 0) {
    *result = g_line_in_work;
    return true;
  }
  if (store.GetLine(row)->pendingAlign != 0) {
    store.RunPendingLayout(row);
    *result = row;
    return true;
  }
  g_line_in_work = -1;
  return false;
}

}  // namespace

int CPageStore::RenderNextChangedLine() {
  if (g_row_service && ServiceFlaggedRows() != 0) g_row_service = false;
  const int cursor = g_TextCursor.row;
  int result = -1;
  if (cursor >= 0 && cursor < kPageRows && (change_marks_[cursor] != 0 || cursor == g_line_in_work)) {
    // The cursor's line goes first. A line interrupted for it gets its saved mark back, so the
    // round robin finds it again later.
    if (g_line_in_work >= 0 && g_line_in_work != cursor) SetChangeMark(g_line_in_work, g_SavedChangeMark);
    if (StepLineInWork(*this, cursor, &result)) return result;
    g_did_work = true;
    RelayoutLine(cursor);
    NotifyLayoutChanged();
    LayoutChangedHook(0);
    g_round_robin = 0;
    return -1;
  }
  const int L = g_round_robin;
  TextLine& line = lines_[L];
  // A baseline off the screen does not prove the line invisible: on 1080 lines, a line at y 1090
  // reaching 30 rows up still starts at 1060 and keeps its mark. Only an empty line, or one whose
  // measured rows miss the screen, drops it.
  if (change_marks_[L] != 0 && (line.y < 0 || line.y > g_ScreenLines)) {
    if (GetLineLength(L, 0) == 0) {
      change_marks_[L] = 0;
    } else {
      LineExtents e{line.ascent, line.descent, 0, 0};
      GetLineExtents(L, &e);
      line.extentAbove = e.above;
      line.extentBelow = e.below;
      if (line.y + e.below < 0 || line.y - e.above > g_ScreenLines) change_marks_[L] = 0;
    }
  }
  if (change_marks_[L] != 0 || L == g_line_in_work) {
    if (LineTop(L) < g_ScreenLines && LineBottom(L) > 0) {
      if (StepLineInWork(*this, L, &result)) return result;
    } else {
      change_marks_[L] = 0;
    }
    const int moved = RelayoutLine(L);
    if (moved != 0 && (L < cursor || (L > cursor && L <= g_TextCursor.selectionRow))) {
      NotifyLayoutChanged();
      LayoutChangedHook(0);
    }
    g_did_work = true;
  }
  if (++g_round_robin >= kPageRows) {
    g_round_robin = 0;
    if (!g_did_work) g_row_service = true;
    g_did_work = false;
  }
  return g_line_in_work;
}
