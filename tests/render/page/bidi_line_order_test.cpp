/*
 * Checks how `BuildBidiOrder` turns a stored line into a visual order. Each test puts cells into
 * the global page store, builds the order for a row and reads back three things: the map from
 * visual to logical columns, the line's direction flag, and the forms and change bits written into
 * the cells. The order object lives through a whole test, so later builds must replace what
 * earlier ones left in it. In the line's flags, 1 stands for a right-to-left base direction and 0
 * for left to right.
 */
#include "render/page/bidi_line_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/page/bidi_tables.h"
#include "support/page_store_fixture.h"

namespace {

constexpr uint16_t kAlef = 0x0627, kBeh = 0x0628;
constexpr uint16_t kHebrew = 0x05D0;
constexpr uint8_t kLogoFace = 34;

class BidiLineOrderTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    order_ = std::make_unique<BidiOrder>();
    // No real row is -1, so a test can tell that a build has stored its own row number.
    order_->row = -1;
  }

  // One cell per code; 0 leaves the cell empty, kLogo puts a logo there.
  static void PutLine(int row, const std::vector<uint16_t>& codes, int first_column = 0) {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == 0) continue;
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, first_column + int(i));
      ASSERT_NE(cell, nullptr);
      // A logo cell carries the ordinary letter code 'L', and only its face sets it apart. Code
      // that looks at the character alone would take it for Latin text.
      cell->face = codes[i] == kLogo ? kLogoFace : 1;
      cell->code = codes[i] == kLogo ? 'L' : codes[i];
    }
  }
  // Looks up by logical column, without an order, so cells are found where `PutLine` put them even
  // after a build.
  static TextObject* Cell(int row, int column) { return g_PageStore.GetTextObject(row, column); }

  std::vector<int> Entries() const {
    return std::vector<int>(order_->entries, order_->entries + order_->count);
  }

  static constexpr uint16_t kLogo = 0xFFFF;
  std::unique_ptr<BidiOrder> order_;
};

// The first letter is Latin, so the flag preset to 1 must be cleared. The Hebrew run at columns 3
// to 5 is reversed: visual column 3 shows logical 5, and logical 3 is found at visual 5.
TEST_F(BidiLineOrderTest, OppositeRunsAreReversedInPlace) {
  PutLine(3, {'a', 'b', 'c', kHebrew, kHebrew + 1, kHebrew + 2, 'd', 'e'});
  g_PageStore.GetLine(3)->flags = 1;
  EXPECT_EQ(BuildBidiOrder(g_PageStore, 3, order_.get()), 8);
  EXPECT_EQ(Entries(), (std::vector<int>{0, 1, 2, 5, 4, 3, 6, 7}));
  EXPECT_EQ(order_->reordered, 1);
  EXPECT_EQ(order_->row, 3);
  EXPECT_EQ(g_PageStore.GetLine(3)->flags, 0);
  // Lookups through the order see the visual column's logical cell.
  EXPECT_EQ(g_PageStore.GetTextObject(3, 3, order_.get())->code, kHebrew + 2);
  EXPECT_EQ(VisualColumnOf(3, order_.get()), 5);
}

// Only runs against the line's base direction are reversed. Here that is "xy" at columns 4 and 5,
// while the Hebrew cells and the spaces keep their logical places.
TEST_F(BidiLineOrderTest, RightToLeftLineKeepsItsNeutralsInPlace) {
  PutLine(0, {kHebrew, kHebrew + 1, kHebrew + 2, ' ', 'x', 'y', ' ', kHebrew + 3, kHebrew + 4});
  BuildBidiOrder(g_PageStore, 0, order_.get());
  EXPECT_EQ(Entries(), (std::vector<int>{0, 1, 2, 3, 5, 4, 6, 7, 8}));
  EXPECT_EQ(g_PageStore.GetLine(0)->flags, 1);
}

// Each row starts with a digit, and that digit settles the flag. ASCII digits and 0x06F1 count as
// left to right even before Arabic letters; 0x0661 counts as right to left even with a Latin
// letter later on.
TEST_F(BidiLineOrderTest, DigitsDecideTheBaseDirectionByTheirClass) {
  PutLine(0, {'1', '2', kBeh, kBeh});
  PutLine(1, {0x0661, 0x0662, kBeh, 'a'});
  PutLine(2, {0x06F1, kBeh});
  BuildBidiOrder(g_PageStore, 0, order_.get());
  EXPECT_EQ(g_PageStore.GetLine(0)->flags, 0);
  BuildBidiOrder(g_PageStore, 1, order_.get());
  EXPECT_EQ(g_PageStore.GetLine(1)->flags, 1);
  BuildBidiOrder(g_PageStore, 2, order_.get());
  EXPECT_EQ(g_PageStore.GetLine(2)->flags, 0);
}

// Row 1 shows the joining rule: alef joins the beh before it but not the one after, which
// therefore starts again with an initial form. A cell without a contextual form, such as the
// space, holds 0.
TEST_F(BidiLineOrderTest, ArabicCellsTakeTheirContextualForms) {
  PutLine(0, {kBeh, kBeh, kBeh, kBeh});
  PutLine(1, {kBeh, kAlef, kBeh, kBeh, ' ', kBeh});
  PutLine(2, {kBeh, kLogo, kBeh, 0, kBeh});
  for (int row = 0; row < 3; ++row) BuildBidiOrder(g_PageStore, row, order_.get());
  const std::vector<std::vector<uint16_t>> forms = {
      {0xFE91, 0xFE92, 0xFE92, 0xFE90},
      {0xFE91, 0xFE8E, 0xFE91, 0xFE90, 0, 0xFE8F},
      {0xFE8F, 0, 0xFE8F, 0, 0xFE8F},  // logos and empty cells break the joining
  };
  for (int row = 0; row < 3; ++row)
    for (size_t i = 0; i < forms[row].size(); ++i)
      EXPECT_EQ(Cell(row, int(i))->form, forms[row][i]) << row << "," << i;
}

TEST_F(BidiLineOrderTest, FormChangesAreMarkedOnce) {
  PutLine(0, {kBeh, kBeh, 'a'});
  BuildBidiOrder(g_PageStore, 0, order_.get());
  EXPECT_NE(Cell(0, 0)->changeBits & 0x200, 0u);
  // The bits are cleared by hand so that a mark set by the second build would show. Bit 0x200 may
  // appear only when the newly computed form differs from the stored one.
  Cell(0, 0)->changeBits = Cell(0, 1)->changeBits = Cell(0, 2)->changeBits = 0;
  BuildBidiOrder(g_PageStore, 0, order_.get());
  EXPECT_EQ(Cell(0, 0)->changeBits, 0u);
  EXPECT_EQ(Cell(0, 2)->changeBits, 0u);
  Cell(0, 1)->code = 'b';  // the neighbour no longer joins
  BuildBidiOrder(g_PageStore, 0, order_.get());
  EXPECT_EQ(Cell(0, 0)->form, 0xFE8F);
  EXPECT_NE(Cell(0, 0)->changeBits & 0x200, 0u);
}

// A line of neutrals has nothing to decide its direction, so the flag it had before is kept.
TEST_F(BidiLineOrderTest, NeutralAndEmptyLines) {
  PutLine(0, {' ', '!', ','});
  PutLine(0, {'.'}, 3);
  g_PageStore.GetLine(0)->flags = 1;
  BuildBidiOrder(g_PageStore, 0, order_.get());
  EXPECT_EQ(order_->reordered, 0);
  EXPECT_EQ(g_PageStore.GetLine(0)->flags, 1);

  // Row 5 fills the order first, so the build for the empty row 6 has old contents to reset. Row
  // 1024 is out of range: it returns 0 and leaves the order as it was, still naming row 6.
  PutLine(5, {kHebrew, kHebrew, 'a'});
  BuildBidiOrder(g_PageStore, 5, order_.get());
  EXPECT_EQ(BuildBidiOrder(g_PageStore, 6, order_.get()), 0);
  EXPECT_EQ(order_->row, 6);
  EXPECT_EQ(order_->count, 0);
  EXPECT_EQ(order_->reordered, 0);
  EXPECT_EQ(order_->entries[0], 0);
  EXPECT_EQ(BuildBidiOrder(g_PageStore, 1024, order_.get()), 0);
  EXPECT_EQ(order_->row, 6);
}

// Five cells from column 254 end at column 258, so the count is 259: the empty columns before them
// are included. The Hebrew run at 255 to 257 is reversed around 256.
TEST_F(BidiLineOrderTest, CrawlLinesAreOrderedAcrossRows) {
  g_PageType = 5;
  PutLine(0, {'a', kHebrew, kHebrew + 1, kHebrew + 2, 'b'}, 254);
  EXPECT_EQ(BuildBidiOrder(g_PageStore, 0, order_.get()), 259);
  EXPECT_EQ(order_->entries[255], 257);
  EXPECT_EQ(order_->entries[257], 255);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 255, order_.get())->code, kHebrew + 2);
}

}  // namespace
