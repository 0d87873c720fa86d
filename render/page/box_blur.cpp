#include "render/page/box_blur.h"

#include <cstring>

CBoxBlur g_GlyphBlur;

int CBoxBlur::InitBlur(int width) {
  if (width < 3) {
    enabled_ = false;
    radius_ = 0;
    return 0;
  }
  if (width > kMaxWidth) width = kMaxWidth;  // the history holds 12 rows
  enabled_ = true;
  radius_ = (width - 1) / 2;
  n_ = width - 1;
  m_ = ((width + 1) & ~1) - 1;
  odd_ = (width & 1) != 0;
  std::memset(totals_, 0, sizeof totals_);
  std::memset(history_, 0, sizeof history_);
  current_ = 1;
  int b = n_ * m_;
  if (odd_) b *= 2;
  scale_ = static_cast<uint16_t>((b + 65535) / b);
  return radius_;
}

void CBoxBlur::BlurRow(int count, uint8_t* row) {
  if (!enabled_ || row == nullptr || count <= 0) return;
  if (count > kRowPixels) count = kRowPixels;
  // Pixels past the row count as 0.
  auto at = [&](int x) -> int { return x < count ? row[x] : 0; };
  uint16_t* history = history_[current_];
  // Running horizontal sum over row[x + 1] .. row[x + n] (odd widths add the
  // window's two ends at half weight: row[x] and row[x + n]).
  int window = 0;
  for (int k = 1; k <= n_; ++k) window += at(k);
  for (int x = 0; x < count; ++x) {
    int h = odd_ ? 2 * window - at(x + n_) + at(x) : window;
    int total = totals_[x] + h - history[x];
    totals_[x] = static_cast<uint16_t>(total);
    history[x] = static_cast<uint16_t>(h);
    row[x] = static_cast<uint8_t>((static_cast<uint32_t>(totals_[x]) * scale_) >> 16);
    window += at(x + n_ + 1) - at(x + 1);
  }
  current_ = current_ == m_ ? 1 : current_ + 1;
}
