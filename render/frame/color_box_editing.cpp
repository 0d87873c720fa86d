/*
 * Edits the colour boxes, their selection and the video window. The boxes lie in one array whose
 * order is their stacking order, and the selection is an index into it, so insertions, removals
 * and moves must keep the two in step. An edit of the selected box calls its hook while the old
 * state is still in place, then changes the box and invalidates the rows concerned. The video
 * window has a selection value of its own, and changing it invalidates the whole frame.
 */
#include "render/frame/color_box_editing.h"

#include <cstring>
#include <utility>

#include "render/frame/edit_hooks.h"
#include "render/frame/video_format.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"

namespace {

ColorBox* Selected() {
  int s = g_ColorBoxes.selection;
  return s >= 0 && s < g_ColorBoxes.count && s < kMaxColorBoxes ? &g_ColorBoxes.boxes[s] : nullptr;
}

bool OnRollOrCrawlPage() { return IsRollPageType(g_Prompts[10].value) || IsCrawlPageType(g_Prompts[10].value); }

int Limit(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void InvalidateBox(const ColorBox& box) { InvalidateRows(box.top, box.bottom); }

// Bits 1 and 2 are the top right and top left corners, 4 and 8 the bottom right and bottom left.
// Callers pass one bit at a time.
BoxCorner* Corner(ColorBox& box, int bit) {
  switch (bit) {
    case 1: return &box.top_right;
    case 2: return &box.top_left;
    case 4: return &box.bottom_right;
    default: return &box.bottom_left;
  }
}

// Moves both edges by d, stopped at 0 and at `last` with the size kept.
void MoveSpan(int32_t& a, int32_t& b, int d, int last) {
  // With edges 10 and 19 and a last line of 479, a move by 500 stops at 470 and 479. A span larger
  // than the frame is held with its first edge at 0.
  int size = b - a;
  a = Limit(a + d, 0, last - size < 0 ? 0 : last - size);
  b = a + size;
}

}  // namespace

void SelectLastColorBox() { g_ColorBoxes.selection = g_ColorBoxes.count - 1; }
void ClearBoxSelection() { g_ColorBoxes.selection = -1; }
void ClearVideoWindowSelection() { g_ColorBoxes.selection = -1; }

void AddColorBoxForCursorLine() {
  if (g_ColorBoxes.count > 30) return;
  g_EditHooks.BeforeBoxAdd(g_ColorBoxes.count);
  const TextLine* line = g_PageStore.GetLine(g_TextCursor.row);
  if (!line) return;
  ColorBox box{};
  box.top = line->y - line->ascent;
  box.bottom = line->y + line->descent;
  box.left = 0;
  box.right = g_ScreenColumns - 1;
  for (BoxCorner* c : {&box.top_right, &box.top_left, &box.bottom_right, &box.bottom_left}) {
    c->color = 0xFF808080u;
    c->opacity = 255;
    c->fill = 0;
    PremultiplyColor(c);
  }
  g_ColorBoxes.boxes[g_ColorBoxes.count++] = box;
  g_ColorBoxes.selection = g_ColorBoxes.count - 1;
  InvalidateBox(box);
}

bool DeleteColorBox(int n) {
  if (n < 0 || n >= g_ColorBoxes.count) return false;  // a box outside the list is refused
  g_EditHooks.BeforeBoxChange(n);
  // Copied because the shift below overwrites the box, whose rows are still needed for the
  // invalidation.
  ColorBox removed = g_ColorBoxes.boxes[n];
  std::memmove(&g_ColorBoxes.boxes[n], &g_ColorBoxes.boxes[n + 1],
               sizeof(ColorBox) * static_cast<size_t>(g_ColorBoxes.count - n - 1));
  --g_ColorBoxes.count;
  // Deleting the selected box leaves the index on the box that took its place. If it was the last
  // one, the index steps back, to -1 when the list becomes empty.
  if (g_ColorBoxes.selection >= g_ColorBoxes.count) --g_ColorBoxes.selection;
  InvalidateBox(removed);
  return true;
}

void DeleteSelectedColorBox() { DeleteColorBox(g_ColorBoxes.selection); }

// An n equal to the count appends. A selection at or above n moves up by one, so the same box
// stays selected.
bool InsertColorBox(int n, const ColorBox& box) {
  if (g_ColorBoxes.count >= kMaxColorBoxes || n < 0 || n > g_ColorBoxes.count) return false;
  g_EditHooks.BeforeBoxAdd(g_ColorBoxes.count);
  std::memmove(&g_ColorBoxes.boxes[n + 1], &g_ColorBoxes.boxes[n],
               sizeof(ColorBox) * static_cast<size_t>(g_ColorBoxes.count - n));
  g_ColorBoxes.boxes[n] = box;
  ++g_ColorBoxes.count;
  if (g_ColorBoxes.selection >= n) ++g_ColorBoxes.selection;
  InvalidateBox(box);
  return true;
}

void SelectPreviousColorBox() {
  if (g_ColorBoxes.selection != 0) --g_ColorBoxes.selection;
}

// Returns the next index even when there is no such box: with the last of 5 selected it returns 5
// and the selection stays at 4.
int SelectNextColorBox() {
  int old = g_ColorBoxes.selection;
  if (old + 1 < g_ColorBoxes.count) g_ColorBoxes.selection = old + 1;
  return old + 1;
}

void MakeSelectedBoxFullFrame() {
  ColorBox* box = Selected();
  if (!box) return;
  g_EditHooks.BeforeBoxChange(g_ColorBoxes.selection);
  int edge = OnRollOrCrawlPage() ? -10 : 0;
  box->top = edge;
  box->left = edge;
  box->bottom = g_ScreenLines - 1;
  box->right = g_ScreenColumns - 1;
  InvalidateRows(0, g_ScreenLines - 1);
}

// On roll and crawl pages nothing moves and the page type is returned. Otherwise the result is 0,
// even with no box selected.
int MoveSelectedBoxVertically(int d) {
  if (OnRollOrCrawlPage()) return g_Prompts[10].value;
  ColorBox* box = Selected();
  if (!box) return 0;
  g_EditHooks.BeforeBoxChange(g_ColorBoxes.selection);
  ColorBox before = *box;
  MoveSpan(box->top, box->bottom, d, g_ScreenLines - 1);
  InvalidateBox(before);
  InvalidateBox(*box);
  return 0;
}

int MoveSelectedBoxHorizontally(int d) {
  if (OnRollOrCrawlPage()) return g_Prompts[10].value;
  ColorBox* box = Selected();
  if (!box) return 0;
  g_EditHooks.BeforeBoxChange(g_ColorBoxes.selection);
  MoveSpan(box->left, box->right, d, g_ScreenColumns - 1);
  // A sideways move keeps the rows, so one invalidation covers both the old and the new position.
  InvalidateBox(*box);
  return 0;
}

namespace {

// Sets the edge named by the member pointer, kept within the frame. An edge may cross its
// opposite: with top 100 and bottom 200, a new top of 250 gives a box from 200 to 250.
int SetEdge(int32_t ColorBox::*edge, int v, int last) {
  if (OnRollOrCrawlPage()) return g_Prompts[10].value;
  ColorBox* box = Selected();
  if (!box) return 0;
  g_EditHooks.BeforeBoxChange(g_ColorBoxes.selection);
  ColorBox before = *box;
  box->*edge = Limit(v, 0, last);
  NormalizeSelectedBox();
  InvalidateBox(before);
  InvalidateBox(*box);
  return 0;
}

}  // namespace

int SetSelectedBoxTop(int v) { return SetEdge(&ColorBox::top, v, g_ScreenLines - 1); }
int SetSelectedBoxBottom(int v) { return SetEdge(&ColorBox::bottom, v, g_ScreenLines - 1); }
int SetSelectedBoxLeft(int v) { return SetEdge(&ColorBox::left, v, g_ScreenColumns - 1); }
int SetSelectedBoxRight(int v) { return SetEdge(&ColorBox::right, v, g_ScreenColumns - 1); }

// Restores top <= bottom and left <= right. Corners are swapped along with the edges, so each
// colour keeps its place on the screen.
void NormalizeSelectedBox() {
  ColorBox* box = Selected();
  if (!box) return;
  if (box->bottom < box->top) {
    std::swap(box->top, box->bottom);
    std::swap(box->top_left, box->bottom_left);
    std::swap(box->top_right, box->bottom_right);
  }
  if (box->right < box->left) {
    std::swap(box->left, box->right);
    std::swap(box->top_left, box->top_right);
    std::swap(box->bottom_left, box->bottom_right);
  }
}

void BringSelectedBoxToFront() {
  ColorBox* box = Selected();
  if (!box) return;
  int from = g_ColorBoxes.selection;
  g_EditHooks.BeforeBoxMove(from, g_ColorBoxes.count - 1);
  ColorBox moving = *box;
  // With 4 boxes, bringing box 1 to the front shifts 2 and 3 down to 1 and 2 and frees index 3 for
  // the saved copy.
  std::memmove(&g_ColorBoxes.boxes[from], &g_ColorBoxes.boxes[from + 1],
               sizeof(ColorBox) * static_cast<size_t>(g_ColorBoxes.count - from - 1));
  g_ColorBoxes.boxes[g_ColorBoxes.count - 1] = moving;
  g_ColorBoxes.selection = g_ColorBoxes.count - 1;
  InvalidateBox(moving);
}

void SendSelectedBoxToBack() {
  ColorBox* box = Selected();
  if (!box) return;
  int from = g_ColorBoxes.selection;
  g_EditHooks.BeforeBoxMove(from, 0);
  ColorBox moving = *box;
  std::memmove(&g_ColorBoxes.boxes[1], &g_ColorBoxes.boxes[0], sizeof(ColorBox) * static_cast<size_t>(from));
  g_ColorBoxes.boxes[0] = moving;
  g_ColorBoxes.selection = 0;
  InvalidateBox(moving);
}

void MoveSelectedBoxForward() {
  int s = g_ColorBoxes.selection;
  if (!Selected() || s + 1 >= g_ColorBoxes.count) return;
  g_EditHooks.BeforeBoxMove(s, s + 1);
  std::swap(g_ColorBoxes.boxes[s], g_ColorBoxes.boxes[s + 1]);
  g_ColorBoxes.selection = s + 1;
  // The two boxes can only overlap within the moved one, so invalidating its rows is enough.
  InvalidateBox(g_ColorBoxes.boxes[s + 1]);
}

void MoveSelectedBoxBackward() {
  int s = g_ColorBoxes.selection;
  if (!Selected() || s == 0) return;
  g_EditHooks.BeforeBoxMove(s, s - 1);
  std::swap(g_ColorBoxes.boxes[s], g_ColorBoxes.boxes[s - 1]);
  g_ColorBoxes.selection = s - 1;
  InvalidateBox(g_ColorBoxes.boxes[s - 1]);
}

// Returns null when the chosen corners agree in colour, opacity and fill, which also holds for a
// mask of one corner or none. The text follows the exact mask: 3 is 1 + 2, the two top corners.
const char* CheckCornerColors(int mask) {
  ColorBox* box = Selected();
  if (!box) return "Color Spread not selected";
  const BoxCorner* first = nullptr;
  bool differ = false;
  for (int bit = 1; bit <= 8; bit <<= 1) {
    if (!(mask & bit)) continue;
    const BoxCorner* c = Corner(*box, bit);
    if (!first) {
      first = c;
    } else if (c->color != first->color || c->opacity != first->opacity || c->fill != first->fill) {
      differ = true;
    }
  }
  if (!differ) return nullptr;
  switch (mask) {
    case 3: return "The Top 2 Corners are different colors.";
    case 5: return "The Right 2 Corners are different colors.";
    case 10: return "The Left 2 Corners are different colors.";
    case 12: return "The Bottom 2 Corners are different colors.";
    case 15: return "The 4 Corners are different colors.";
    default: return "The Selected Corners are different colors.";
  }
}

// Averages each colour byte and the opacity over the chosen corners, dropping remainders: 255 and
// 128 give 191. The fill is not averaged; the last non-zero one in bit order wins. Without a
// selection, box 0 is used.
bool AverageCornerColor(int mask, TextColor* out) {
  if ((mask & 15) == 0 || !out) return false;  // an empty corner mask is refused
  ColorBox* box = Selected();
  if (!box) {
    if (g_ColorBoxes.count <= 0) return false;
    box = &g_ColorBoxes.boxes[0];
  }
  int sum[5] = {0, 0, 0, 0, 0}, n = 0;
  uint8_t fill = 0;
  for (int bit = 1; bit <= 8; bit <<= 1) {
    if (!(mask & bit)) continue;
    const BoxCorner* c = Corner(*box, bit);
    for (int i = 0; i < 4; ++i) sum[i] += static_cast<int>((c->color >> (8 * i)) & 0xFF);
    sum[4] += c->opacity;
    if (c->fill) fill = c->fill;
    ++n;
  }
  out->color = 0;
  for (int i = 0; i < 4; ++i) out->color |= static_cast<uint32_t>(sum[i] / n) << (8 * i);
  out->opacity = static_cast<uint8_t>(sum[4] / n);
  out->fill = fill;
  return true;
}

// Without a selection box 0 is recoloured instead, and then neither the hook nor the invalidation
// runs.
bool SetCornerColors(int mask, const TextColor& color) {
  if ((mask & 15) == 0) return false;
  ColorBox* box = Selected();
  bool edit = box != nullptr;
  if (!box) {
    if (g_ColorBoxes.count <= 0) return false;
    box = &g_ColorBoxes.boxes[0];
  }
  if (edit) g_EditHooks.BeforeBoxColor(g_ColorBoxes.selection, mask);
  for (int bit = 1; bit <= 8; bit <<= 1) {
    if (!(mask & bit)) continue;
    BoxCorner* c = Corner(*box, bit);
    c->color = color.color;
    c->opacity = color.opacity;
    c->fill = color.fill;
    PremultiplyColor(c);
  }
  if (edit) InvalidateBox(*box);
  return true;
}

// Computes steps in 16.16 fixed point. From 10 to 20 with m = 4 a step is 2.5, stored as 2 and
// 32768; from 20 to 10 it is -2.5, stored as -3 and 32768, because the fraction is added to the
// whole part. An m of 0 or less gives zero steps.
void InitColorGradientBetween(const ColorGradient& from, const ColorGradient& to, ColorGradient* out, int m) {
  *out = from;
  for (int ch = 0; ch < 5; ++ch) {
    int64_t a = static_cast<int64_t>(from.whole[ch]) * 65536 + from.fraction[ch];
    int64_t b = static_cast<int64_t>(to.whole[ch]) * 65536 + to.fraction[ch];
    int32_t step = m > 0 ? static_cast<int32_t>((b - a) / m) : 0;
    out->step_whole[ch] = static_cast<int16_t>(step >> 16);
    out->step_fraction[ch] = static_cast<uint16_t>(step & 0xFFFF);
  }
}

// Both bounds count as inside and may come in either order. True is -1, not 1.
int IsBetween(int a, int b, int c) { return (a <= c && c <= b) || (b <= c && c <= a) ? -1 : 0; }

// The rectangle is ordered top, bottom, left, right, with all four edges inside.
int PointInRect(const int32_t rect[4], int column, int row) {
  return rect[0] <= row && row <= rect[1] && rect[2] <= column && column <= rect[3] ? -1 : 0;
}

void InvalidateVideoWindow() {
  // The outline is built from the window's size, so a changed window must not keep the mark of a
  // finished one.
  g_VideoWindow.outline_built = 0;
  InvalidateRows(0, g_ScreenLines - 1);
}

void SetVideoWindowOff() {
  SetPromptValueNotify(69, 0);
  g_VideoWindow.mode = 0;
  g_ColorBoxes.selection = kVideoWindowSelection;
  InvalidateVideoWindow();
}

void SetVideoWindowFullFrame() {
  SetPromptValueNotify(69, 2);
  g_VideoWindow.mode = 2;
  g_ColorBoxes.selection = kVideoWindowSelection;
  InvalidateVideoWindow();
}

void MoveVideoWindowHorizontally(int d) {
  MoveSpan(g_VideoWindow.left, g_VideoWindow.right, d, g_ScreenColumns - 1);
  InvalidateVideoWindow();
}

void MoveVideoWindowVertically(int d) {
  MoveSpan(g_VideoWindow.top, g_VideoWindow.bottom, d, g_ScreenLines - 1);
  InvalidateVideoWindow();
}

// Compares the ratios by cross-multiplying and accepts a difference below a tenth of the smaller
// product. In a 720 by 480 frame, spans of 360 by 240 give 172800 twice and pass; 360 by 200
// differs by 28800, above 14400, and fails.
int VideoWindowHasFrameAspect() {
  const VideoWindow& w = g_VideoWindow;
  int64_t p = static_cast<int64_t>(w.right - w.left) * g_ScreenLines;
  int64_t q = static_cast<int64_t>(g_ScreenColumns) * (w.bottom - w.top);
  int64_t big = p > q ? p : q, small = p > q ? q : p;
  return big - small < small / 10 ? 1 : 0;
}

// A non-zero f keeps the width and adjusts the height about its centre; zero does the reverse. In
// a 720 by 480 frame, a window 360 wide from row 100 to 300 needs 40 more rows and becomes 80 to
// 320. The bottom or right edge takes the larger half of an odd difference.
void FitVideoWindowAspect(int f) {
  VideoWindow& w = g_VideoWindow;
  if ((w.mode & 3) != 1 || !w.keep_aspect || g_ScreenLines <= 0 || g_ScreenColumns <= 0) return;
  if (f != 0) {
    int d = (w.right - w.left) * g_ScreenLines / g_ScreenColumns + w.top - w.bottom;
    w.top -= d / 2;
    w.bottom += d - d / 2;
  } else {
    int d = (w.bottom - w.top) * g_ScreenColumns / g_ScreenLines + w.left - w.right;
    w.left -= d / 2;
    w.right += d - d / 2;
  }
  InvalidateVideoWindow();
}
