// Keeping the cursor's text in view: the roll view scrolled by rows, the
// crawl line moved sideways, and the page keys.
#pragma once

// Roll pages: rolls on (back) until the line's box ends above the bottom
// margin (starts below the top margin). Other pages: a line whose top passes
// the bottom margin sends the cursor back one row.
void ScrollToShowLine(int row);
void ScrollBackToShowLine(int row);
// Moves a crawl line's x by 500 pixels at a time until the pen x of `column`
// lies between the margins.
void ScrollCrawlToColumn(int row, int column);
// Roll pages: back or on by the text area's height; crawl pages: the crawl
// line by the text area's width; other pages: the first or last line of the
// cursor's block.
void PageUpKey();
void PageDownKey();
// Undoes the roll scroll: the lines move back and the offset becomes 0.
void UndoRollScroll();
