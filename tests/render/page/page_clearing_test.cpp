/*
 * Exercises how the page store empties cells, line tails, the rest of a page and a whole page, and
 * how deleting a character moves the cells behind it. A test writes rows through the global store,
 * makes a clearing call, then reads back the cells, the row's block count or the calls the fixture
 * recorded. A full row holds eight blocks of 32 cells, so the expected counts follow from the
 * column divided by 32. Prompts, page type and cursor are globals too and are set before the call
 * that depends on them.
 */
#include <gtest/gtest.h>

#include "render/page/page_store.h"
#include "render/page/prompt_table.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;

class PageClearingTest : public PageStoreTest {
 protected:
  // Writes code 'a' + column % 26 into columns 0..last of a row.
  static void WriteRow(int row, int last) {
    for (int column = 0; column <= last; ++column) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, column);
      // A fatal assertion leaves only this helper, so after a failed allocation the calling test
      // still runs on.
      ASSERT_NE(cell, nullptr);
      cell->face = 1;
      cell->code = static_cast<uint16_t>('a' + column % 26);
    }
  }
};

TEST_F(PageClearingTest, ClearLineFromKeepsTheCellsBeforeTheColumn) {
  struct Case {
    int column;
    // Whole blocks behind the column are freed. Column 40 lies in the second block, so two stay;
    // 64 is the first cell of the third, so again two stay; 255 keeps all eight.
    int blocks_left;
  } cases[] = {{40, 2}, {64, 2}, {0, 0}, {255, 8}};
  for (const Case& c : cases) {
    // The row is filled again for each case, because the case before has removed its tail.
    WriteRow(2, 255);
    g_PageStore.GetLine(2)->ascent = 99;
    g_PageStore.GetLine(2)->y = 321;
    g_PageStore.ClearLineFrom(2, c.column);
    EXPECT_EQ(BlocksOf(2), c.blocks_left) << c.column;
    for (int column = 0; column < 256; ++column) {
      const TextObject* cell = g_PageStore.GetTextObject(2, column);
      EXPECT_EQ(cell->code != 0, column < c.column) << c.column << ":" << column;
    }
    // Only a clear from column 0 puts the ascent back to 17; a partial clear keeps it, and y
    // survives both.
    EXPECT_EQ(g_PageStore.GetLine(2)->ascent, c.column == 0 ? 17 : 99);
    EXPECT_EQ(g_PageStore.GetLine(2)->y, 321);
    ExpectSoundBlocks();
  }
}

TEST_F(PageClearingTest, ClearCellReleasesRenderingAndLogo) {
  TextObject* cell = g_PageStore.GetOrAllocateTextObject(0, 3);
  cell->face = 36;
  cell->cacheEntry = 7;
  cell->code = 255;
  g_PageStore.ClearCell(cell);
  EXPECT_EQ(calls().dropped_entries, std::vector<int>{7});
  EXPECT_EQ(calls().released_logos, std::vector<int>{3});
  EXPECT_EQ(cell->face, 0);
  EXPECT_EQ(cell->code, 0);
}

TEST_F(PageClearingTest, SetObjectCodeGivesEmptyCellsTheCurrentAttributes) {
  g_Prompts[0].value = 55;
  g_Prompts[7].value = 4;
  TextObject* empty = g_PageStore.GetOrAllocateTextObject(1, 0);
  g_PageStore.SetObjectCode('E', empty);
  EXPECT_EQ(empty->face, 4);
  EXPECT_EQ(empty->size, 55);
  EXPECT_EQ(empty->code, 'E');

  // A cell that already has a face keeps its own face and size. Only what was derived from the old
  // character goes: the cache entry, the change bits and the form.
  TextObject* character = g_PageStore.GetOrAllocateTextObject(1, 1);
  character->face = 2;
  character->size = 20;
  character->cacheEntry = 9;
  character->changeBits = 5;
  character->form = 3;
  g_PageStore.SetObjectCode('C', character);
  EXPECT_EQ(character->face, 2);
  EXPECT_EQ(character->size, 20);
  EXPECT_EQ(character->cacheEntry, 0);
  EXPECT_EQ(character->changeBits, 0u);
  EXPECT_EQ(character->form, 0);
  EXPECT_EQ(calls().dropped_entries, std::vector<int>{9});
}

TEST_F(PageClearingTest, DeleteCharacterClosesTheGapAcrossBlocks) {
  WriteRow(4, 255);
  g_PageStore.DeleteCharacter(4, 250);
  for (int column = 250; column < 255; ++column) {
    EXPECT_EQ(g_PageStore.GetTextObject(4, column)->code, 'a' + (column + 1) % 26) << column;
  }
  EXPECT_EQ(g_PageStore.GetTextObject(4, 255)->face, 0);
  g_PageStore.DeleteCharacter(4, 30);
  // Column 31 is the last cell of the first block, so its new code, 'g' (32 % 26 = 6), has to come
  // from the second block.
  EXPECT_EQ(g_PageStore.GetTextObject(4, 31)->code, 'a' + 32 % 26);
  EXPECT_EQ(g_PageStore.GetTextObject(4, 30)->code, 'a' + 31 % 26);
  // The first deletion left column 255 empty, and this one pulls that empty cell into column 254.
  EXPECT_EQ(g_PageStore.GetTextObject(4, 254)->face, 0);
  g_PageStore.DeleteCharacter(9, 10);  // no block: nothing moves
  ExpectSoundBlocks();
}

TEST_F(PageClearingTest, DeleteCharacterOnCrawlPagesPullsFromTheNextRow) {
  g_PageType = 5;
  WriteRow(0, 255);
  WriteRow(1, 3);
  // On page type 5 the gap at the end of row 0 is filled with the 'a' that began row 1, and row 1
  // closes up in turn.
  g_PageStore.DeleteCharacter(0, 255);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 255)->code, 'a');
  EXPECT_EQ(g_PageStore.GetTextObject(1, 0)->code, 'b');
}

TEST_F(PageClearingTest, ClearTextFromEmptiesTheRestOfThePage) {
  WriteRow(0, 10);
  WriteRow(1, 100);
  WriteRow(700, 5);
  g_PageStore.ClearTextFrom(0, 5);
  EXPECT_EQ(RowText(0), u"abcde");
  EXPECT_EQ(BlocksOf(1), 0);
  EXPECT_EQ(BlocksOf(700), 0);
  EXPECT_EQ(g_PageStore.ChangeMark(0) & 1, 1);  // rows invalidated from the row on
  ExpectSoundBlocks();
}

TEST_F(PageClearingTest, ClearPageTakesTheSetupsSavedValues) {
  WriteRow(3, 40);
  CPageFile& file = g_PageStore.PageFile();
  // The saved setup values differ from one another, so each prompt shows which field it was filled
  // from.
  file.setupPageType = 4;
  file.setupPrompt8 = 33;
  file.setupPrompt9 = 444;
  g_TextCursor.row = 9;
  g_PageStore.ClearPage();
  EXPECT_EQ(g_PageType, 4);
  EXPECT_EQ(g_Prompts[10].value, 4);
  EXPECT_EQ(g_Prompts[8].value, 33);
  EXPECT_EQ(file.pagePrompt8, 33);
  EXPECT_EQ(g_Prompts[9].value, 444);
  EXPECT_EQ(g_TextCursor.row, 0);
  EXPECT_EQ(g_PageStore.GetLine(0)->blockId, 0);
  EXPECT_EQ(BlocksOf(3), 0);
  ExpectSoundBlocks();
}

}  // namespace
