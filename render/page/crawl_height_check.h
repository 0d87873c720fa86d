// The editor's warning for a crawl line taller than the rows it may take:
// the two rows bounding the allowed height flash.
#pragma once
#include <cstdint>

// The rows a crawl may take, beside the text cursor; nothing in the library
// sets them (bottom before top: no limit).
struct CrawlHeightLimit {
  int32_t top = 0;
  int32_t bottom = -1;
};
extern CrawlHeightLimit g_CrawlHeightLimit;

// Compares the crawl line's drawn height with the limit. Over it, the rows
// bounding the allowed height are banded in one of two marker colours, which
// change places once more than 500 units of `time` have passed; the first
// time over, a message says so. True while the limit is exceeded.
bool CheckCrawlHeight(uint32_t time);
