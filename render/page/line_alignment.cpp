// Horizontal alignment of one line between the page margins.
#include <algorithm>

#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"

namespace {

int WholeLine(CPageStore& store, int row) {
  return store.MeasureLine(row, store.GetLineLength(row, 0), nullptr, nullptr, nullptr);
}

bool IsBlankCode(uint16_t code) { return code == 0 || code == 9 || code == 32; }

}  // namespace

void CPageStore::RunPendingLayout(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  if (!IsCrawlPage()) {
    switch (line->pendingAlign) {
      case 1: CentreLine(row); break;
      case 2: AlignLineLeft(row); break;
      case 3: AlignLineRight(row); break;
      case 4: JustifyLine(row); break;
      default: break;
    }
  }
  line->pendingAlign = 0;
}

void CPageStore::CentreLine(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  WholeLine(*this, row);
  line->x -= (g_MeasuredMinX + g_MeasuredMaxX - g_PageMargins.left - g_PageMargins.right) / 2;
  MarkLineChanged(row, 1);
}

void CPageStore::AlignLineLeft(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  for (int n = GetLineLength(row, 0); n > 0; --n) {
    const TextObject* first = GetTextObject(row, 0, nullptr, 1);
    if (first == nullptr || !IsBlankCode(first->code) || IsSharedEmptyCell(first)) break;
    DeleteCharacter(row, 0);
  }
  line->x = g_PageMargins.left;
  line->tracking = 0;
  WholeLine(*this, row);
  line->x += g_PageMargins.left - g_MeasuredMinX;
  MarkLineChanged(row, 1);
}

void CPageStore::AlignLineRight(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  line->tracking = 0;
  WholeLine(*this, row);
  line->x += g_PageMargins.right - g_MeasuredMaxX;
  MarkLineChanged(row, 1);
}

void CPageStore::JustifyLine(int row) {
  TextLine* line = GetLine(row);
  if (line == nullptr) return;
  AlignLineLeft(row);
  const int n = GetLineLength(row, 0);
  if (n < 2) return;
  // A right-to-left pen runs leftward from the right margin, so its gap is
  // spread as a negative tracking toward the left margin.
  const bool rtl = (line->flags & 1) != 0;
  if (rtl) AlignLineRight(row);
  const int64_t end = MeasureLine(row, n, nullptr, nullptr, nullptr);
  const int64_t gap = rtl ? g_PageMargins.left - end : g_PageMargins.right - end;
  const int64_t t = gap * 256 / (n - 1);
  // A spread that does not fit the 16-bit tracking leaves the line left-aligned.
  if (t > -32767 && t < 32767) line->tracking = int16_t(t);
}
