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
  // The row is read from a copy padded with zeros: pixels past it count as 0.
  uint8_t in[kRowPixels + kMaxWidth + 2];
  std::memcpy(in, row, static_cast<size_t>(count));
  std::memset(in + count, 0, kMaxWidth + 2);
  uint16_t* history = history_[current_];
  const int n = n_;
  const uint32_t scale = scale_;
  // Running horizontal sum over in[x + 1] .. in[x + n] (odd widths add the
  // window's two ends at half weight: in[x] and in[x + n]), kept apart so the
  // pass down the columns below carries no state from pixel to pixel.
  uint16_t across[kRowPixels];
  int window = 0;
  for (int k = 1; k <= n; ++k) window += in[k];
  if (odd_) {
    for (int x = 0; x < count; ++x) {
      across[x] = static_cast<uint16_t>(2 * window - in[x + n] + in[x]);
      window += in[x + n + 1] - in[x + 1];
    }
  } else {
    for (int x = 0; x < count; ++x) {
      across[x] = static_cast<uint16_t>(window);
      window += in[x + n + 1] - in[x + 1];
    }
  }
  for (int x = 0; x < count; ++x) {
    uint16_t total = static_cast<uint16_t>(totals_[x] + across[x] - history[x]);
    totals_[x] = total;
    history[x] = across[x];
    row[x] = static_cast<uint8_t>((uint32_t{total} * scale) >> 16);
  }
  current_ = current_ == m_ ? 1 : current_ + 1;
}
