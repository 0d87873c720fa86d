/*
 * Builds the border of the video window as a run-list object in one static buffer. Each output row
 * is the union of the box rows swept over it, blurred and then encoded behind a copy of the
 * 24-byte header, whose size and extent fields are adjusted at the end. The finished object is
 * kept until the shared outline_built flag is cleared.
 */
#include "render/frame/video_window_outline.h"

#include <cstdlib>
#include <cstring>

#include "render/frame/color_boxes.h"
#include "render/page/box_blur.h"
#include "render/page/edge_profile.h"
#include "render/page/run_list.h"

namespace {

constexpr int kOutlineBytes = 64700;
constexpr int kCoverageRow = CBoxBlur::kRowPixels;

uint8_t g_outline[kOutlineBytes];

int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
void Add16(uint8_t* p, int v) {
  int16_t n = static_cast<int16_t>(Get16(p) + v);
  p[0] = static_cast<uint8_t>(n & 0xFF);
  p[1] = static_cast<uint8_t>((n >> 8) & 0xFF);
}

}  // namespace

const uint8_t* BuildVideoWindowOutline(const uint8_t* header, int height, int width, int kind, int size, int style,
                                       int spread) {
  // The arguments are not compared with those of the last build, so a change of window or edge
  // must clear the flag first.
  if (g_VideoWindow.outline_built) return g_outline;
  const int r = g_GlyphBlur.InitBlur(spread);
  EdgeProfile p{};
  BuildEdgeProfile(kind, size, style, &p);
  const int n = p.sweep / 8;
  const int w = (p.end_shift - p.start_shift) / 8;
  // Copies with a negative drift move left, so they start n columns further right: sweep 40, drift
  // -1 and spread 4 give n = 5 and c0 = 7, and the last copy starts at column 2.
  const int c0 = (p.drift < 0 ? n : 0) + spread - 2;
  int coded = width + w + 2 * r + std::abs(p.drift) * n;
  if (coded > kCoverageRow) coded = kCoverageRow;  // a coded row cannot pass the coverage row
  if (coded < 0) coded = 0;

  std::memcpy(g_outline, header, 24);
  uint8_t* out = g_outline + 24;
  // Holds back two bytes for the closing pair of 145s.
  uint8_t* const end = g_outline + kOutlineBytes - 2;
  uint8_t row[kCoverageRow];
  for (int i = -n; i <= height + r; ++i) {
    std::memset(row, 0, sizeof row);
    for (int k = 0; k <= (n > 0 ? n : 0); ++k) {
      if (i + k < 0 || i + k >= height) continue;
      // Every write stays inside the coverage row.
      int from = c0 + k * p.drift;
      int to = from + width + w;
      if (from < 0) from = 0;
      if (to > kCoverageRow) to = kCoverageRow;
      if (to > from) std::memset(row + from, 128, static_cast<size_t>(to - from));
    }
    g_GlyphBlur.BlurRow(coded, row);
    out = EncodeCoverageRow(out, end, coded, row);
    // outline_built is still clear here, so the next call builds again.
    if (!out) return nullptr;
  }
  *out++ = 145;
  *out++ = 145;
  // The size counts 16-bit words, header included: 1000 bytes are stored as 500.
  uint32_t words = static_cast<uint32_t>((out - g_outline) / 2);
  std::memcpy(g_outline, &words, 4);
  std::memset(g_outline + 20, 0, 4);

  const int x5 = p.left > 0 ? p.left + p.offset_x : p.left;
  const int x7 = p.above > 0 ? p.above + p.offset_y : p.above;
  Add16(g_outline + 8, -(x5 + r));
  Add16(g_outline + 10, p.right + r);
  Add16(g_outline + 12, x7 + r);
  Add16(g_outline + 14, p.below + r);
  Add16(g_outline + 16, p.below + r);
  Add16(g_outline + 18, p.above + r);
  if (kind == 9) {
    if (p.offset_y > 0) {
      Add16(g_outline + 16, -p.offset_y);
      Add16(g_outline + 18, -p.offset_y);
    }
    // Cancels the offset_x that x5 brought in when p.left is positive.
    Add16(g_outline + 8, p.offset_x);
  }
  g_VideoWindow.outline_built = 1;
  return g_outline;
}
