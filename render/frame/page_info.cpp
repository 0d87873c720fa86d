#include "render/frame/page_info.h"

#include "render/frame/command_processor.h"
#include "render/frame/exported_structs.h"
#include "render/frame/video_format.h"
#include "render/page/line_layout.h"
#include "render/page/page_store.h"

void FillPageInfo(PageInfo* info) {
  info->page_type = g_PageType;
  info->length = 0;
  if (IsRollPageType(g_PageType)) {
    info->length = g_PageStore.GetLastLineBottom();
  } else if (IsCrawlPageType(g_PageType)) {
    // The printing extent of the whole crawl line, plus a screen to run in and out.
    g_PageStore.MeasureLine(0, g_PageStore.GetLineLength(0, 0), nullptr, nullptr, nullptr);
    info->length = g_MeasuredMaxX - g_MeasuredMinX + g_ScreenColumns;
    const CrawlScanState& s = g_CommandProcessor.crawl;
    info->crawl_first_row = s.strip_top;
    info->crawl_last_row = s.strip_bottom;
    info->crawl_position = s.crawl_position;
  }
}
