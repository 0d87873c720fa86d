// Steps through a line's cells in drawing order, with the pen x as the
// layout measures it: the span each cell advances over and where its glyph
// is drawn.
#pragma once

struct TextObject;

class PenWalk {
 public:
  // The first `count` visual cells of `row`; a crawl line runs on through
  // the rows after it. Walks share one line order: one walk at a time.
  PenWalk(int row, int count);
  // Over the next cell; false once `count` cells are passed.
  bool Next();

  int visual = -1;   // visual column of the cell just passed
  int logical = -1;  // its logical column
  int from = 0;      // pen x before the cell
  int to = 0;        // pen x after it (smaller on a right-to-left line)
  int glyph_x = 0;   // pen x its glyph is drawn at
  int offset = 0;    // running vertical offset, the cell's included
  const TextObject* cell = nullptr;

 private:
  int row_, count_;
  bool right_to_left_ = false;
  int carry_ = 0;
};
