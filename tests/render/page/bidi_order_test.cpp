/*
 * Checks the order helpers on plain data, with no page store involved. The small functions come
 * first: the choice of a letter's form from its neighbours, and the column maps in both
 * directions. The rest drives `ShapeAndOrderString`, which takes zero-terminated 16-bit text and
 * writes it shaped and in visual order. It returns 1 when it has written output and 0 when the
 * text needs no change.
 */
#include "render/page/bidi_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/page/bidi_tables.h"

namespace {

constexpr uint16_t kBeh = 0x0628, kAlef = 0x0627, kAlefFinal = 0xFE8E;
constexpr uint16_t kBehIsolated = 0xFE8F, kBehFinal = 0xFE90, kBehInitial = 0xFE91,
                   kBehMedial = 0xFE92;

std::unique_ptr<BidiOrder> NewOrder() {
  auto order = std::make_unique<BidiOrder>();
  order->row = -1;
  return order;
}

// The buffer is four units longer than the size reported to the function, and it is prefilled with
// 0xAAAA. Units that were never written, including those past the limit, can so be told from real
// output.
std::vector<uint16_t> Shape(std::vector<uint16_t> text, int output_size, int* result) {
  text.push_back(0);
  auto order = NewOrder();
  std::vector<uint16_t> out(output_size + 4, 0xAAAA);
  *result = ShapeAndOrderString(text.data(), order.get(), out.data(), output_size);
  return out;
}

// A letter joins backward when it is of type 1 or 2 and the previous one is 2 or 3; it joins
// forward when it is 2 or 3 and the next is 1 or 2. Both give medial, backward alone final,
// forward alone initial. For {2, 1, 2} the previous letter doesn't reach forward, so the form is
// initial.
TEST(BidiOrder, ContextualForms) {
  struct Case {
    int joining, previous, next, form;
  } cases[] = {
      {2, 0, 0, kFormIsolated}, {2, 2, 0, kFormFinal},   {2, 2, 2, kFormMedial},
      {2, 0, 2, kFormInitial},  {2, 1, 2, kFormInitial}, {2, 3, 1, kFormMedial},
      {1, 2, 0, kFormFinal},    {1, 0, 2, kFormIsolated}, {0, 2, 2, kFormIsolated},
      {3, 0, 0, kFormIsolated}, {3, 0, 2, kFormInitial},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContextualForm(c.joining, c.previous, c.next), c.form)
        << c.joining << " " << c.previous << " " << c.next;
}

TEST(BidiOrder, ColumnMapping) {
  auto order = NewOrder();
  order->count = 6;
  for (int i = 0; i < 6; ++i) order->entries[i] = i;
  EXPECT_EQ(LogicalColumnOf(4, order.get()), 4);  // not reordered: identity
  // Both ends of the run are included, so columns 1 to 4 become 4, 3, 2, 1 and columns 0 and 5
  // stay.
  ReverseRun(1, 4, order.get());
  order->reordered = 1;
  const int expected[] = {0, 4, 3, 2, 1, 5};
  for (int v = 0; v < 6; ++v) {
    EXPECT_EQ(LogicalColumnOf(v, order.get()), expected[v]);
    EXPECT_EQ(VisualColumnOf(expected[v], order.get()), v);
  }
  // Columns outside 0 to count - 1 come back unchanged in both directions.
  EXPECT_EQ(LogicalColumnOf(9, order.get()), 9);
  EXPECT_EQ(VisualColumnOf(-1, order.get()), -1);
  order->entries[5] = 1;  // logical 5 drawn nowhere
  // Entries now read 0, 4, 3, 2, 1, 1. The search for logical 5 finds nothing and gives 0, which
  // can't be told from a real match at column 0.
  EXPECT_EQ(VisualColumnOf(5, order.get()), 0);
}

// On a result of 0 the output isn't written at all, so a caller has to go on using its own text.
TEST(ShapeAndOrderString, LeftToRightTextIsLeftAlone) {
  int result = -1;
  const auto out = Shape({'a', 'b', ' ', '1'}, 10, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out[0], 0xAAAA);
  Shape({}, 10, &result);
  EXPECT_EQ(result, 0);
}

TEST(ShapeAndOrderString, ShapesAndReversesArabic) {
  int result = 0;
  auto out = Shape({kBeh, kBeh, kBeh, kBeh}, 10, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, (std::vector<uint16_t>{kBehFinal, kBehMedial, kBehMedial, kBehInitial, 0,
                                        0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA,
                                        0xAAAA, 0xAAAA}));

  // The alef joins only backward: the beh after it starts again.
  out = Shape({kBeh, kAlef, kBeh}, 4, &result);
  // Three letters and the terminator fill the size of 4 exactly. Reading order is initial, final,
  // isolated, and the reversal puts the last letter first.
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 4),
            (std::vector<uint16_t>{kBehIsolated, kAlefFinal, kBehInitial, 0}));

  // Comma and Arabic-Indic digit keep their codes and go with the run.
  out = Shape({'x', kBeh, 0x060C, 0x0663, 'y'}, 8, &result);
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 6),
            (std::vector<uint16_t>{'x', 0x0663, 0x060C, kBehIsolated, 'y', 0}));
}

// The order object is optional. Without it the text is still reversed as well as shaped: the final
// form comes first.
TEST(ShapeAndOrderString, WithoutAnOrderGivesTheShapedText) {
  const uint16_t text[] = {kBeh, kBeh, 0};
  uint16_t out[4] = {};
  EXPECT_EQ(ShapeAndOrderString(text, nullptr, out, 4), 1);
  EXPECT_EQ(out[0], kBehFinal);
  EXPECT_EQ(out[1], kBehInitial);
  const uint16_t latin[] = {'a', 'b', 0};
  EXPECT_EQ(ShapeAndOrderString(latin, nullptr, out, 4), 0);
}

// The space between Hebrew letters is reversed with them as part of columns 2 to 5, while the one
// after 'c' stays at the end.
TEST(ShapeAndOrderString, MixedRunsInALeftToRightText) {
  int result = 0;
  const auto out = Shape({'a', 'b', 0x05D0, 0x05D1, ' ', 0x05D2, 'c', ' '}, 20, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 9),
            (std::vector<uint16_t>{'a', 'b', 0x05D2, ' ', 0x05D1, 0x05D0, 'c', ' ', 0}));
}

// A size of 3 leaves room for two letters and the terminator. The cut comes after reordering, so
// the last two letters of the text survive.
TEST(ShapeAndOrderString, OutputIsCutToItsSize) {
  int result = 0;
  const auto out = Shape({0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4}, 3, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 4),
            (std::vector<uint16_t>{0x05D4, 0x05D3, 0, 0xAAAA}));
}

TEST(ShapeAndOrderString, LongTextsAreCutAtOneHundred) {
  int result = 0;
  // The 101st letter still joins the 100th.
  const auto out = Shape(std::vector<uint16_t>(150, kBeh), 200, &result);
  EXPECT_EQ(result, 1);
  // Here the cut comes before reordering: the first 100 letters are kept. Output 0 is the 100th
  // letter, medial because the 101st was still seen, and output 99 is the first letter.
  EXPECT_EQ(out[0], kBehMedial);
  EXPECT_EQ(out[99], kBehInitial);
  EXPECT_EQ(out[100], 0);
  EXPECT_EQ(out[101], 0xAAAA);
}

}  // namespace
