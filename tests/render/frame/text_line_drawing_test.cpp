#include "render/frame/text_line_drawing.h"

#include <gtest/gtest.h>

#include "render/frame/virtual_frame_buffer.h"
#include "render/page/page_store.h"
#include "render/page/text_object.h"

namespace {

TEST(TextLineDrawing, CellsWithoutARenderingAdvanceByTheDefault) {
  TextObject cell{};
  cell.code = 'A';  // no typeface behind face 0
  int offset = 5;
  EXPECT_EQ(DrawCharacterPass(cell, 100, 10, 0, 0, 7, &offset), 32);
  EXPECT_EQ(offset, 5);  // an early answer leaves the vertical offset
  cell.code = 9;         // a tab with no stop beyond x
  EXPECT_EQ(DrawCharacterPass(cell, 100, 10, 0, 0, 7, &offset), 32);
}

TEST(TextLineDrawing, EmptyCountDrawsNothing) {
  g_DrawnRightColumn = 0;
  DrawTextLine(0, 0, 0, nullptr);
  DrawTextLine(5, -1, 0, nullptr);  // no such line
  DrawTextLine(5, 4000, 0, nullptr);
  EXPECT_EQ(g_DrawnRightColumn, 0);
}

}  // namespace
