/*
 * Checks the block pool behind the page's cells: when blocks are allocated, what an unwritten cell
 * reads as, and how space is won back once the pool is full. A row names up to eight blocks of 32
 * cells and gets them on the first write; until then reads return one shared empty cell. The tests
 * allocate through the global store, change cells or line entries directly, and then have the
 * fixture verify the block lists. The last two tests copy attributes between cells and the current
 * prompts and colours, in both directions.
 */
#include "render/page/page_store.h"

#include <gtest/gtest.h>

#include "render/page/attribute_table.h"
#include "render/page/prompt_table.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;

TEST_F(PageStoreTest, WritingAColumnAllocatesZeroedBlocksUpToIt) {
  // Column 100 lies in the fourth block (100 / 32 = 3), and the blocks before it are allocated
  // too, so columns 0 to 127 are real cells while 200 is not.
  TextObject* cell = g_PageStore.GetOrAllocateTextObject(3, 100);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(BlocksOf(3), 4);
  for (int column = 0; column < 128; ++column) {
    const TextObject* c = g_PageStore.GetTextObject(3, column);
    EXPECT_FALSE(g_PageStore.IsSharedEmptyCell(c));
    EXPECT_EQ(c->face, 0);
  }
  EXPECT_TRUE(g_PageStore.IsSharedEmptyCell(g_PageStore.GetTextObject(3, 200)));
  // The last argument chooses what a read without a block returns: null for 0, the shared empty
  // cell for 1.
  EXPECT_EQ(g_PageStore.GetTextObject(4, 5, nullptr, 0), nullptr);
  EXPECT_TRUE(g_PageStore.IsSharedEmptyCell(g_PageStore.GetTextObject(4, 5, nullptr, 1)));
  ExpectSoundBlocks();
}

TEST_F(PageStoreTest, CellsOutsideThePageAreNull) {
  struct Case {
    int row, column;
  } cases[] = {{-1, 0}, {0, -1}, {1024, 0}, {0, 256}, {1023, 255 + 1}, {-5, -5}};
  for (const Case& c : cases) {
    EXPECT_EQ(g_PageStore.GetTextObject(c.row, c.column), nullptr) << c.row << "," << c.column;
    EXPECT_EQ(g_PageStore.GetOrAllocateTextObject(c.row, c.column), nullptr) << c.row << "," << c.column;
  }
  // Rows just outside either end are ignored. The loop over the whole page shows that no other row
  // was marked in their place.
  g_PageStore.MarkLineChanged(-1, 1);
  g_PageStore.MarkLineChanged(1024, 1);
  for (int row = 0; row < kPageRows; ++row) ASSERT_EQ(g_PageStore.ChangeMark(row), 0);
  ExpectSoundBlocks();
}

TEST_F(PageStoreTest, CrawlColumnsRunIntoLaterRows) {
  g_PageType = 5;
  // On page type 5 a column past 255 carries into the next rows: 300 = 256 + 44, so this is row 1,
  // column 44.
  TextObject* cell = g_PageStore.GetOrAllocateTextObject(0, 300);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell, g_PageStore.GetTextObject(1, 44));
  // Carried over, this would be row 256, which exists, so the limit is on the column itself. The
  // next case fails because row 1024 does not exist.
  EXPECT_EQ(g_PageStore.GetTextObject(0, 65536), nullptr);
  EXPECT_EQ(g_PageStore.GetTextObject(1023, 256), nullptr);
}

// Fills rows with one written cell at the last column: blocks compaction cannot take.
void FillRowsWithText(int first, int last) {
  for (int row = first; row <= last; ++row) {
    // Writing to the last column forces all eight blocks of the row into use.
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, 255);
    ASSERT_NE(cell, nullptr) << row;
    cell->code = 'x';
  }
}

TEST_F(PageStoreTest, FullPoolGivesNullAfterTheThirdWrapAndStaysSound) {
  FillRowsWithText(0, 254);  // 2040 blocks
  // Seven more blocks bring the total to 2047, and the next request finds none, be it for this row
  // or for a new one.
  for (int column = 0; column < 7 * 32; column += 32) {
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(255, column);
    ASSERT_NE(cell, nullptr);
    cell->code = 'y';
  }
  EXPECT_EQ(g_PageStore.GetOrAllocateTextObject(255, 255), nullptr);
  EXPECT_EQ(g_PageStore.GetOrAllocateTextObject(400, 0), nullptr);
  // A request that fails leaves no blocks behind on its row.
  EXPECT_EQ(BlocksOf(400), 0);
  ExpectSoundBlocks();
  // Room made by clearing is found again.
  g_PageStore.ClearLineFrom(0, 0);
  // Clearing row 0 gives back eight blocks; column 200 needs seven of them (200 / 32 = 6, plus
  // one).
  EXPECT_NE(g_PageStore.GetOrAllocateTextObject(400, 200), nullptr);
  EXPECT_EQ(BlocksOf(400), 7);
  ExpectSoundBlocks();
}

TEST_F(PageStoreTest, SecondWrapReclaimsEmptyTailsButNotTheLineInWork) {
  FillRowsWithText(0, 254);
  TextObject* one = g_PageStore.GetOrAllocateTextObject(255, 0);
  ASSERT_NE(one, nullptr);
  one->code = 'y';  // 2041 blocks in use, 6 free at the top of the pool
  g_PageStore.GetTextObject(0, 255)->code = 0;  // row 0 becomes wholly empty
  // Eight blocks are needed and six are free, so the missing two must come from row 0. The blocks
  // just given to row 300 are still empty as well and must not be reclaimed while the request is
  // running.
  TextObject* cell = g_PageStore.GetOrAllocateTextObject(300, 255);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(BlocksOf(300), 8);
  EXPECT_EQ(BlocksOf(0), 0);
  cell->code = 'z';
  EXPECT_EQ(g_PageStore.GetTextObject(300, 255)->code, 'z');
  ExpectSoundBlocks();
}

TEST_F(PageStoreTest, FreeingABlockClearsTheLineThatNamedIt) {
  g_PageStore.GetOrAllocateTextObject(7, 40)->cacheEntry = 12;
  // Column 40 belongs to the second block, hence index 1.
  const int n = g_PageStore.GetLine(7)->blocks[1];
  g_PageStore.FreeBlock(n);
  EXPECT_EQ(g_PageStore.GetLine(7)->blocks[1], 0);
  EXPECT_EQ(calls().dropped_entries, std::vector<int>{12});
  // A line copied elsewhere (as line moves do) is found by the search.
  const int m = g_PageStore.GetLine(7)->blocks[0];
  *g_PageStore.GetLine(9) = *g_PageStore.GetLine(7);
  // Now only row 9 names the block, so freeing it has to find the entry there and not in the row
  // it was allocated for.
  g_PageStore.GetLine(7)->blocks[0] = 0;
  g_PageStore.FreeBlock(m);
  EXPECT_EQ(g_PageStore.GetLine(9)->blocks[0], 0);
  ExpectSoundBlocks();
}

TEST_F(PageStoreTest, WritesNeverReachTheSharedBlock) {
  // This one cell is what reads of unwritten columns return, so a single write to it would appear
  // all over the page. The four calls below must leave it alone.
  TextObject* shared = g_PageStore.GetTextObject(5, 5);
  ASSERT_TRUE(g_PageStore.IsSharedEmptyCell(shared));
  g_PageStore.SetObjectCode('A', shared);
  g_PageStore.ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, shared);
  g_PageStore.DeleteCharacter(5, 5);
  g_PageStore.ClearCell(shared);
  // A line naming a freed block gets a fresh block for writing.
  g_PageStore.GetOrAllocateTextObject(6, 0);
  const uint16_t n = g_PageStore.GetLine(6)->blocks[0];
  g_PageStore.FreeBlock(n);
  // The entry names a block that is no longer in use. Writing must not go into it but into a newly
  // allocated one.
  g_PageStore.GetLine(6)->blocks[0] = n;  // stale entry
  TextObject* fresh = g_PageStore.GetOrAllocateTextObject(6, 0);
  EXPECT_FALSE(g_PageStore.IsSharedEmptyCell(fresh));
  fresh->code = 'Q';
  ExpectSoundBlocks();
}

TEST_F(PageStoreTest, MarkOtherBlockLinesStopsAtTheFirstLineWithoutBlock) {
  for (int row = 0; row < 4; ++row) {
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = static_cast<int16_t>(row == 1 ? 2 : 1);
    // With y at 100, 120, 140 and 160 and extents of 5, the four rows lie wholly within 90 to 200.
    // Only the block number and the stop at row 2 can therefore decide which are marked.
    line->y = 100 + row * 20;
    line->extentAbove = 5;
    line->extentBelow = 5;
  }
  g_PageStore.GetLine(2)->blockId = -1;
  g_PageStore.MarkOtherBlockLines(2, 90, 200);
  EXPECT_EQ(g_PageStore.ChangeMark(0), 1);
  EXPECT_EQ(g_PageStore.ChangeMark(1), 0);  // its own block
  EXPECT_EQ(g_PageStore.ChangeMark(3), 0);  // after the stop
}

TEST_F(PageStoreTest, CurrentAttributesGoIntoCellsWithoutCode) {
  g_Prompts[0].value = 40;
  g_Prompts[2].value = -12;
  g_Prompts[7].value = 3;
  g_Prompts[81].value = -4;
  g_CurrentColors[0] = {0x112233, 200, 0};
  TextObject cell = {};
  cell.code = 'k';
  const uint32_t changed = g_PageStore.ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, &cell);
  EXPECT_EQ(cell.size, 40);
  EXPECT_EQ(cell.slant, -12);
  EXPECT_EQ(cell.face, 3);
  EXPECT_EQ(cell.attrF, -4);
  EXPECT_EQ(cell.code, 'k');
  EXPECT_EQ(uint32_t(cell.colors[0].color), 0x112233u);
  EXPECT_EQ(cell.colors[0].opacity, 200);
  // Masked, because bits for attributes not checked here may be set as well.
  EXPECT_EQ(changed & (kAttrSize | kAttrSlant | kAttrFace | kAttrByteF), kAttrSize | kAttrSlant | kAttrFace | kAttrByteF);
  EXPECT_EQ(changed & kAttrCode, 0u);
  // The cell already matches the current attributes, so the same call now reports no change.
  EXPECT_EQ(g_PageStore.ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, &cell), 0u);
}

TEST_F(PageStoreTest, ReportedAttributesSkipTheFaceOfLogos) {
  TextObject cell = {};
  // Face 30 counts as a logo, so prompt 7 keeps its 2 while size and colours are still reported.
  // Face 12 further down is an ordinary face and is passed on.
  cell.face = 30;
  cell.size = 77;
  cell.colors[4] = {0xABCDEF, 9, 2};
  g_Prompts[7].value = 2;
  g_PageStore.ReportAttributes(0xFFFFFFFF, 0xFFFF, &cell);
  EXPECT_EQ(g_Prompts[7].value, 2);
  EXPECT_EQ(g_Prompts[0].value, 77);
  EXPECT_EQ(uint32_t(g_CurrentColors[4].color), 0xABCDEFu);
  EXPECT_EQ(g_Prompts[47].value, -1);
  cell.face = 12;
  g_PageStore.ReportAttributes(kAttrFace, 0, &cell);
  EXPECT_EQ(g_Prompts[7].value, 12);
}

}  // namespace
