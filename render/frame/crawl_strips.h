// Crawl pages: the crawl line drawn as a stack of strips, each one screen
// width of the line, below the visible frame; scrolling brings them in.
#pragma once
#include <cstdint>

// Strip results: call again, no line buffer freed, next strip past row 1023, complete.
enum StripResult { kStripDone = 0, kStripNoBuffer = 1, kStripAgain = 3, kStripBeyondRows = 4 };

constexpr int32_t kCrawlCompleteIndex = 30000;

// One crawl strip; `first` (re)starts the crawl.
int RenderStrip(bool first);
// RenderStrip with a compaction step after each, while it asks to be called again.
void RunStripLoop(bool first);
// Moves a crawl up by n scan lines and draws the strips that come into reach.
void CrawlScans(int32_t n);
