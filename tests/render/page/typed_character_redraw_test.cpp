// The quick redraw of a typed cell into the allocated frame, with a
// hand-made rendering in the character cache standing for the typed glyph.
#include "render/page/typed_character_redraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"
#include "support/face_pool.h"
#include "support/page_store_fixture.h"
#include "support/run_list_objects.h"

namespace {

// Matches the byte order of a frame pixel, blue first, so opaque red is {0, 0, 255, 255}.
struct Px {
  uint8_t b, g, r, a;
  bool operator==(const Px& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

class TypedCharacterRedrawTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_TRUE(g_OutputFrameBuffer.Allocate());
    // Moves the lines far below the rows checked, so that only a line placed by TypedLine can draw
    // there.
    for (int row = 0; row < kPageRows; ++row) g_PageStore.GetLine(row)->y = 5000;
  }
  void TearDown() override {
    ExpectSoundBlocks();
    // The rows are released while their entries still hold values; only then are the entries
    // zeroed for the next test.
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    PageStoreTest::TearDown();
  }
  // "ab" at x 100, baseline 100; cell 1 has a rendering of three red pixels on row 99.
  void TypedLine(int row, int next_block) {
    for (int c = 0; c < 2; ++c) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, c);
      cell->face = 1, cell->code = uint16_t('a' + c);
      cell->colors[0] = {0xFF0000FFu, 255, 0};
      cell->colors[1] = cell->colors[0];
    }
    TextLine* line = g_PageStore.GetLine(row);
    line->blockId = 0, line->x = 100, line->y = 100, line->ascent = 20, line->descent = 5;
    // The block of the following line decides the outcome: in the same block the quick redraw goes
    // ahead, in another it holds back.
    g_PageStore.GetLine(row + 1)->blockId = int16_t(next_block);
    const std::vector<uint8_t> object = testing_support::RunListObject(0, 3, 1, 0, {227, 144, 145});
    uint8_t* at = g_FaceMemory.GetFree(nullptr);
    std::memcpy(at, object.data(), object.size());
    auto* r = reinterpret_cast<RenderedCharacter*>(at);
    // The length counts 16-bit words rounded up, so 41 bytes make 21. It and the advance are
    // written after the copy, which would otherwise overwrite them.
    r->length_words = uint32_t((object.size() + 1) / 2);
    r->advance_x = 32;
    // The cache is given cell 1 as it stands, so its face, code and colors have to be set before
    // this.
    g_CharacterCache.Add(*g_PageStore.GetTextObject(row, 1), kVariantFace, r);
  }
  static Px At(int row, int column) {
    // The frame is stored bottom row first: row 99 starts g_ScreenLines - 100 rows into the
    // buffer. The 64-bit cast keeps the offset from being computed in int.
    const uint8_t* p = g_OutputFrameBuffer.GetBits() + (int64_t(g_ScreenLines) - row - 1) * g_ScreenColumns * 4 + column * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  testing_support::FacePoolGuard pool_;
};

TEST_F(TypedCharacterRedrawTest, TheTypedCellIsDrawnAndComposedAtOnce) {
  TypedLine(3, 0);
  RedrawTypedCharacter(3, 1);
  // Cell 0 advances 32 from x 100, so the three pixels of cell 1 fall on columns 132 to 134.
  for (int column = 132; column < 135; ++column) EXPECT_EQ(At(99, column), (Px{0, 0, 255, 255})) << column;
  EXPECT_EQ(At(99, 135), (Px{0, 0, 0, 0}));
  // The pixels are on row 99, one above the baseline at 100.
  EXPECT_EQ(g_PageStore.GetLine(3)->extentAbove, 1) << "measured again";
  EXPECT_EQ(g_PageStore.GetLine(3)->y, 100) << "the line kept its place";
  RedrawTypedCharacter(3, 7);  // an empty cell past the line: nothing to draw
  EXPECT_EQ(At(99, 132 + 5 * 32), (Px{0, 0, 0, 0}));
}

TEST_F(TypedCharacterRedrawTest, ALineThatMayMoveOthersWaitsForTheFullRender) {
  TypedLine(3, 5);  // the next line starts another block
  RedrawTypedCharacter(3, 1);
  // The rendering is in the cache as before, so a pixel that stays clear shows that the redraw was
  // held back.
  EXPECT_EQ(At(99, 132), (Px{0, 0, 0, 0}));
  // kPageRows is one past the last row; the call has to return without touching a line.
  RedrawTypedCharacter(kPageRows, 0);
}

}  // namespace
