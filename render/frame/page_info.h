// What the player learns of a page after it was read or rendered.
#pragma once

struct PageInfo;

// Type and length of the current page; crawl pages also get the strip rows
// and the crawl position of the last crawl render. Roll and plain pages leave
// those three as the caller passed them.
void FillPageInfo(PageInfo* info);
