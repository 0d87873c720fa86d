/*
 * Fills the table through which the page reader calls functions that other parts register. The
 * defaults ignore their arguments or answer null, false or zero, so an image record finds no pool
 * and gives up. Finding the line of a block is the exception: it searches g_PageStore.
 */
#include "render/page/page_reader_links.h"

#include "render/page/page_store.h"

namespace {

void Nothing() {}
void NothingInt(int) {}
void NothingSlotText(int, const char*) {}
char* NoPath(int) { return nullptr; }
bool NoData(int) { return false; }
uint8_t* NoPool(int32_t* free_bytes) {
  *free_bytes = 0;
  return nullptr;
}
void NoCommit(int32_t) {}
void NoAdopt(int, uint8_t*, int32_t, bool) {}
int NoBoxes() { return 0; }
void NoBox(const PageBoxSpec&) {}
void NoWindow(const PageVideoWindowSpec&) {}
void NoWindowValues(const int16_t*) {}
void NoWindowColors(const TextColor&, const TextColor&) {}
void NoPalette(int, const TextColor&) {}
void NoBackground(const char*, int) {}

// First line of a text block, 0 when none.
int FirstLineOfBlock(int block_id) {
  for (int row = 0; row < kPageRows; ++row) {
    const TextLine* line = g_PageStore.GetLine(row);
    if (line->blockId == block_id) return row;
  }
  return 0;
}

}  // namespace

// The entries are positional and must follow the member order of PageReaderLinks; members after
// the last one listed start as null.
PageReaderLinks g_PageReaderLinks = {
    Nothing,   Nothing,     NothingInt, NoPath,     NoData,     NothingInt,     Nothing,   NothingSlotText,
    NothingInt, NoPool,     NoCommit,   NoAdopt,    Nothing,        NoBoxes,   NoBox,
    Nothing,   NoWindow,    NoWindowValues, NoWindowColors, NoPalette, NothingInt, Nothing,
    NoBackground, Nothing,  Nothing,    Nothing,    FirstLineOfBlock,
};
