// File units to frame units. A zero divisor from file data means no scaling.
#include <cstdlib>

#include "render/frame/video_format.h"
#include "render/page/page_file.h"

namespace {

// The file's pixel width in sixteenths, by format-code bits 0-2.
constexpr int32_t kPixelWidths[8] = {7, 14, 15, 1, 16, 17, 19, 23};

bool PixelWidthFormat(uint8_t format_code) { return (format_code & 7) == 3; }

}  // namespace

// With 480 file rows on 1080 lines, 100 becomes 225 and -100 becomes -225. The product is formed
// in 64 bits, so it cannot overflow before the division.
int32_t CPageFile::ScaleVertical(int32_t v) const {
  if (textArea == 0 || fileRows == 0 || fileRows == g_ScreenLines) return v;
  const int64_t magnitude = (static_cast<int64_t>(std::llabs(v)) * g_ScreenLines) / fileRows;
  return static_cast<int32_t>(v < 0 ? -magnitude : magnitude);
}

int32_t CPageFile::ScaleHorizontalByPixelWidth(int32_t v) const {
  const int32_t w = kPixelWidths[formatCode & 7];
  if (w == g_PixelWidth || g_PixelWidth == 0) return v;
  // Half the divisor is added so that a non-negative v rounds to nearest: v 100, w 14 and
  // g_PixelWidth 16 give 1408 / 16 = 88.
  return static_cast<int32_t>((static_cast<int64_t>(v) * w + g_PixelWidth / 2) / g_PixelWidth);
}

int32_t CPageFile::ScaleHorizontal(int32_t v) const {
  if (textArea == 0) return ScaleHorizontalByPixelWidth(v);
  int64_t scaled = v;
  if (fileColumns != 0 && fileColumns != g_ScreenColumns) scaled = scaled * g_ScreenColumns / fileColumns;
  if (PixelWidthFormat(formatCode) && g_PixelWidth != 0) scaled /= g_PixelWidth;
  return static_cast<int32_t>(scaled);
}

void CPageFile::SetTextArea(uint16_t file_rows, uint16_t file_columns) {
  // Cleared first, so that after the early return for a zero size ScaleVertical hands values back
  // unchanged.
  textArea = 0;
  fileRows = file_rows;
  fileColumns = file_columns;
  if (file_rows == 0 || file_columns == 0) return;
  // The aspect factor is in 256ths: a file whose scaled columns and rows equal the screen's gets
  // 256, the same value used when the divisor is not positive.
  const int64_t divisor = static_cast<int64_t>(ScaleHorizontalByPixelWidth(file_columns)) * g_ScreenLines;
  const int64_t numerator = 256LL * g_ScreenColumns * file_rows;
  aspectFactor = divisor > 0 ? static_cast<uint16_t>(static_cast<uint64_t>(numerator) / static_cast<uint64_t>(divisor)) : 256;
  textArea = -1;
  // This must follow the aspect calculation, which needs the full column count. ScaleHorizontal
  // divides by g_PixelWidth once more, and the two divisions cancel apart from rounding: 1000
  // columns at width 10 are stored as 100, and 50 on 1920 columns gives 50 * 1920 / 100 / 10 = 96.
  if (PixelWidthFormat(formatCode) && g_PixelWidth != 0) fileColumns = static_cast<uint16_t>(fileColumns / g_PixelWidth);
}
