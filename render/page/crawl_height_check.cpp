#include "render/page/crawl_height_check.h"

#include "render/frame/virtual_frame_buffer.h"
#include "render/page/message_funnel.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"

CrawlHeightLimit g_CrawlHeightLimit;

namespace {

constexpr uint32_t kMarkerColors[2] = {0xFFFF0000u, 0xFFFFFFFFu};  // opaque red, opaque white
constexpr uint32_t kFlashInterval = 500;
const char kCrawlTooHigh[] =
    "You have exceeded the maximum allowable\nheight of a crawl. The area between the\nFlashing line(s) denote "
    "the crawl height\nlimitations.";

struct FlashState {
  bool over = false;  // the message was shown for this time over the limit
  int marker = 0;
  uint32_t switched = 0;
};
FlashState g_flash;

void RedrawBands() {
  for (const auto& band : g_CrawlLimitBands)
    if (band[0] <= band[1]) g_RowFlagTable.MarkRedraw(band[0], band[1]);
}

void ClearBands() {
  // Marking reads the rows from the bands, so it has to come before they are emptied.
  if (g_CrawlLimitBandColor != 0) RedrawBands();
  g_CrawlLimitBandColor = 0;
  for (auto& band : g_CrawlLimitBands) band[0] = 0, band[1] = -1;
  g_flash.over = false;
}

}  // namespace

bool CheckCrawlHeight(uint32_t time) {
  const CrawlHeightLimit& limit = g_CrawlHeightLimit;
  const TextLine& line = *g_PageStore.GetLine(0);
  // Both bounds count as allowed rows: with rows 100 to 149 a height of 50 passes and 51 is over.
  const int height = line.extentAbove + line.extentBelow + 1;
  if (!IsCrawlPage() || limit.bottom < limit.top || height <= limit.bottom - limit.top + 1) {
    ClearBands();
    return false;
  }
  if (!g_flash.over) {
    g_flash = {true, 0, time};
    ShowMessage(kCrawlTooHigh, -1);
  } else if (time - g_flash.switched > kFlashInterval) {
    // The unsigned difference keeps the interval right when `time` wraps around its 32-bit range.
    g_flash.marker ^= 1;
    g_flash.switched = time;
  }
  g_CrawlLimitBands[0][0] = g_CrawlLimitBands[0][1] = limit.top;
  g_CrawlLimitBands[1][0] = g_CrawlLimitBands[1][1] = limit.bottom;
  if (g_CrawlLimitBandColor != kMarkerColors[g_flash.marker]) {
    g_CrawlLimitBandColor = kMarkerColors[g_flash.marker];
    RedrawBands();
  }
  return true;
}
