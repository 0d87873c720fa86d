/*
 * Checks copying a page selection to the clipboard and pasting it back. A copy offers 8-bit text,
 * Unicode text and a block of full cell records; a paste needs the 8-bit text, prefers the Unicode
 * text for character codes, and uses the cell records when the clipboard owner's title is the
 * expected one. The tests build rows in the global page store, set the global cursor and compare
 * clipboard blocks or cells. The fixture restores the owner title and the first logo path, since
 * both outlive a test.
 */
#include "render/page/clipboard_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "render/page/bidi_line_order.h"
#include "render/frame/video_format.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/logo_rendering.h"
#include "support/face_pool.h"
#include "support/page_store_fixture.h"
#include "support/picture_fixtures.h"

namespace {

constexpr uint8_t kLogoFace = 34;  // logo 1

class ClipboardTransferTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    // An empty title makes a paste ignore cell records. Tests that want them set kCellFormatOwner
    // themselves.
    pf::SetClipboardOwnerTitleForTest("");
    std::memcpy(saved_logo_path_, g_FaceSlots[kFirstLogoSlot].path, kFacePathChars);
  }
  void TearDown() override {
    std::memcpy(g_FaceSlots[kFirstLogoSlot].path, saved_logo_path_, kFacePathChars);
    pf::SetClipboardOwnerTitleForTest("");
    // The blocks are checked before the base class takes the page down, while the cells the test
    // left are still there.
    ExpectSoundBlocks();
    PageStoreTest::TearDown();
  }

  static TextObject* Put(int row, int column, uint16_t code, uint8_t face = 1) {
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, column);
    cell->face = face;
    cell->code = code;
    return cell;
  }
  static void PutText(int row, const std::string& text) {
    // The cast to an unsigned byte keeps characters above 127 from turning into codes like 0xFFE9.
    for (size_t i = 0; i < text.size(); ++i) Put(row, int(i), static_cast<uint8_t>(text[i]));
  }
  static std::string Text(int row) {
    // Codes are narrowed to their low byte, so this suits rows of 8-bit text; Unicode results are
    // compared cell by cell instead.
    std::string out;
    for (int c = 0, n = g_BidiLineLength(row); c < n; ++c)
      out += static_cast<char>(g_PageStore.GetTextObject(row, c)->code);
    return out;
  }
  static void Select(int row, int column, int end_row, int end_column) {
    g_TextCursor.row = row, g_TextCursor.column = column;
    g_TextCursor.selectionRow = end_row, g_TextCursor.selectionColumn = end_column;
  }
  static std::vector<uint8_t> Block(uint32_t format) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(pf::OpenClipboard());
    pf::GetClipboardData(format, out);
    pf::CloseClipboard();
    return out;
  }
  static void Offer(const std::vector<uint8_t>& text, const std::vector<uint8_t>* unicode,
                    const std::vector<uint8_t>* cells) {
    ASSERT_TRUE(pf::OpenClipboard());
    // Emptying first removes formats left by an earlier offer, so a paste sees just the blocks
    // given here.
    pf::EmptyClipboard();
    pf::SetClipboardData(pf::kClipboardText, text.data(), text.size());
    if (unicode) pf::SetClipboardData(pf::kClipboardUnicodeText, unicode->data(), unicode->size());
    if (cells) pf::SetClipboardData(pf::kClipboardDisplayText, cells->data(), cells->size());
    pf::CloseClipboard();
  }
  static std::vector<uint8_t> Bytes(const std::string& s) {
    std::vector<uint8_t> v(s.begin(), s.end());
    // The terminator is added here; a test that needs text without one builds its block by hand.
    v.push_back(0);
    return v;
  }

  char saved_logo_path_[kFacePathChars];
};

TEST_F(ClipboardTransferTest, CopyWritesAllThreeFormatsAndLeavesThePage) {
  PutText(0, "ab");
  Put(0, 2, 'L', kLogoFace)->form = 9;
  Put(0, 3, 'c');
  Put(0, 4, 0x0101);  // low byte 1: a control in 8-bit text
  PutText(1, "de");
  std::strcpy(g_FaceSlots[kFirstLogoSlot].path, "C:\\LOGOS\\STAR.BMP");
  Select(1, 1, 0, 0);  // either order
  ASSERT_EQ(CopySelectionToClipboard(), kCopyDone);

  const std::vector<uint8_t> text = Block(pf::kClipboardText);
  // The text block has a fixed size, 8000 characters and a terminator, however short the selection
  // is. The Unicode block holds as many units of two bytes, hence 16002.
  ASSERT_EQ(text.size(), 8001u);
  // The logo cell becomes a space and 0x0101 a question mark, while the Unicode block keeps 0x0101
  // as it is.
  EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), "ab c?\r\nde");
  const std::vector<uint8_t> unicode = Block(pf::kClipboardUnicodeText);
  ASSERT_GE(unicode.size(), 16002u);
  uint16_t units[10];
  std::memcpy(units, unicode.data(), sizeof units);
  EXPECT_EQ(units[2], ' ');
  EXPECT_EQ(units[4], 0x0101);
  EXPECT_EQ(units[9], 0);

  const std::vector<uint8_t> cells = Block(pf::kClipboardDisplayText);
  // The size allows one record for each of the nine text characters, CR and LF included, and one
  // path for the single logo.
  ASSERT_EQ(cells.size(), 9 * sizeof(TextObject) + kLogoPathBytes);
  TextObject logo;
  std::memcpy(&logo, cells.data() + 2 * sizeof(TextObject), sizeof logo);
  EXPECT_EQ(logo.face, kLogoFace);
  EXPECT_STREQ(reinterpret_cast<const char*>(cells.data() + 3 * sizeof(TextObject)),
               "C:\\LOGOS\\STAR.BMP");
  TextObject d;
  // A logo's path directly follows its record and shifts what comes after. Row 0 has five records
  // and one path, and 'd' comes right behind them, so the line break has no record in between.
  std::memcpy(&d, cells.data() + 5 * sizeof(TextObject) + kLogoPathBytes, sizeof d);
  EXPECT_EQ(d.code, 'd');

  const TextObject* page_logo = g_PageStore.GetTextObject(0, 2);
  EXPECT_EQ(page_logo->code, 'L') << "copying leaves the logo cell as it was";
  EXPECT_EQ(page_logo->form, 9);
}

TEST_F(ClipboardTransferTest, CopyLongerThanTheTextBlockIsRefused) {
  Offer(Bytes("before"), nullptr, nullptr);
  // 40 rows of 220 characters make 8800, more than the 8000 the text block holds. The refusal must
  // come before the clipboard is emptied, so the earlier text is still there.
  for (int row = 0; row < 40; ++row) PutText(row, std::string(220, 'w'));
  Select(0, 0, 39, 255);
  EXPECT_EQ(CopySelectionToClipboard(), kCopyTooLong);
  EXPECT_STREQ(reinterpret_cast<const char*>(Block(pf::kClipboardText).data()), "before");
}

TEST_F(ClipboardTransferTest, PastePlainAndUnicodeText) {
  PutText(0, "[]");
  // The cursor stands at column 1, between the brackets, so the paste has to split the row and
  // carry the closing bracket to the next one.
  g_TextCursor = TextCursor{0, 0, 1, 0, 1, 0};
  Offer(Bytes("xy\r\nz\x01"), nullptr, nullptr);
  ASSERT_TRUE(PasteFromClipboard());
  EXPECT_EQ(Text(0), "[xy");
  // The control character 1 is left out, and the cursor ends behind the 'z'.
  EXPECT_EQ(Text(1), "z]");
  EXPECT_EQ(g_TextCursor.row, 1);
  EXPECT_EQ(g_TextCursor.column, 1);
  EXPECT_EQ(g_TextCursor.selectionColumn, 1);

  const std::vector<uint16_t> hebrew = {0x05D0, 0x05D1, 0};
  std::vector<uint8_t> wide(6);
  std::memcpy(wide.data(), hebrew.data(), 6);
  g_TextCursor = TextCursor{0, 5, 0, 5, 0, 0};
  // The 8-bit text holds just question marks, so finding the Hebrew codes proves that the Unicode
  // block was used.
  Offer(Bytes("??"), &wide, nullptr);
  ASSERT_TRUE(PasteFromClipboard());
  EXPECT_EQ(g_PageStore.GetTextObject(5, 0)->code, 0x05D0);
  EXPECT_EQ(g_PageStore.GetTextObject(5, 1)->code, 0x05D1);

  ASSERT_TRUE(pf::OpenClipboard());
  pf::EmptyClipboard();
  pf::CloseClipboard();
  EXPECT_FALSE(PasteFromClipboard()) << "nothing without 8-bit text";
}

TEST_F(ClipboardTransferTest, LongLinesBreakAtTheLastSpaceThatFits) {
  std::string text;
  while (text.size() < 300) text += "word ";
  Offer(Bytes(text), nullptr, nullptr);
  g_TextCursor = TextCursor{};
  ASSERT_TRUE(PasteFromClipboard());
  const std::string first = Text(0);
  EXPECT_LE(first.size(), 256u);
  // Each word with its space takes 5 characters, so a line ending on a whole word has a length of
  // 4 modulo 5. The longest that fits in 256 is 254. The space at the break goes to neither line,
  // as the next one starts with "word".
  EXPECT_EQ(first.size() % 5, 4u) << "ends with a whole word";
  EXPECT_EQ(Text(1).substr(0, 4), "word");
}

TEST_F(ClipboardTransferTest, CellsRoundTripOnlyFromTheAuthoringProgram) {
  TextObject* a = Put(0, 0, 'A');
  a->size = 44;
  a->colors[0] = TextColor{0x123456, 200, 0};
  Put(0, 1, 'B')->size = 55;
  Select(0, 0, 0, 1);
  ASSERT_EQ(CopySelectionToClipboard(), kCopyDone);

  g_TextCursor = TextCursor{0, 3, 0, 3, 0, 0};
  ASSERT_TRUE(PasteFromClipboard());  // no owner title: text only
  EXPECT_EQ(Text(3), "AB");
  EXPECT_NE(g_PageStore.GetTextObject(3, 0)->size, 44);

  pf::SetClipboardOwnerTitleForTest(kCellFormatOwner);
  g_TextCursor = TextCursor{0, 4, 0, 4, 0, 0};
  ASSERT_TRUE(PasteFromClipboard());
  const TextObject* pasted = g_PageStore.GetTextObject(4, 0);
  EXPECT_EQ(pasted->size, 44);
  EXPECT_EQ(pasted->colors[0].color, 0x123456u);
  // A pasted cell starts without a cache entry; a copied number would refer to a rendering that
  // belongs to another cell.
  EXPECT_EQ(pasted->cacheEntry, 0);
  EXPECT_EQ(g_PageStore.GetTextObject(4, 1)->size, 55);
}

TEST_F(ClipboardTransferTest, HostileBlocksAreReadWithinTheirSize) {
  pf::SetClipboardOwnerTitleForTest(kCellFormatOwner);
  // Text without a terminator; cells for less than the text; a record with
  // values out of range, then a logo record whose path runs to the end.
  std::vector<uint8_t> text(120, 'q');
  TextObject wild;
  // The fill gives each field not set below the value 0xEE in all its bytes, far outside normal
  // ranges.
  std::memset(&wild, 0xEE, sizeof wild);
  wild.face = 200;
  wild.size = 30000;
  wild.colors[3].fill = 250;
  TextObject logo{};
  logo.face = kLogoFace;
  // Behind the two records there are just 100 bytes of 'p' with no terminator, so reading the path
  // must stop at the end of the block.
  std::vector<uint8_t> cells(2 * sizeof(TextObject) + 100, 'p');
  std::memcpy(cells.data(), &wild, sizeof wild);
  std::memcpy(cells.data() + sizeof wild, &logo, sizeof logo);
  std::vector<uint8_t> odd_unicode(5, 0x41);  // not a whole number of units
  Offer(text, &odd_unicode, &cells);
  g_TextCursor = TextCursor{};
  ASSERT_TRUE(PasteFromClipboard());
  // The system clipboard may end a text block with a terminator of its own.
  EXPECT_GE(Text(0).size(), 119u);
  EXPECT_LE(Text(0).size(), 120u);
  const TextObject* first = g_PageStore.GetTextObject(0, 0);
  // Face 200 and fill 250 fall back to 0, while the size of 30000 is cut to 600.
  EXPECT_EQ(first->face, 0);
  EXPECT_EQ(first->size, 600);
  EXPECT_EQ(first->colors[3].fill, 0);
  EXPECT_EQ(first->cacheEntry, 0);
  EXPECT_LE(first->aspect, 500);
  const TextObject* second = g_PageStore.GetTextObject(0, 1);
  EXPECT_FALSE(IsLogoFace(second->face)) << "a logo that does not load stays a character";
  // The records cover two cells; from the third on the paste goes by the text alone.
  EXPECT_EQ(g_PageStore.GetTextObject(0, 2)->code, 'q');
}

// A logo cell copied and pasted back from the authoring program: its picture
// is loaded again from the path that came with it.
TEST_F(ClipboardTransferTest, APastedLogoCellLoadsItsPictureAgain) {
  testing_support::FacePoolGuard pool(4);
  const int32_t saved_pixel_width = g_PixelWidth;
  g_PixelWidth = 16;
  g_GlyphRasteriser.Reset();
  // The logo renderer both encodes the picture at loading and supplies the renderings, so it is
  // set for both before the logo is loaded.
  SetFacePictureEncoder(&g_LogoRenderer);
  SetLogoRenderings(&g_LogoRenderer);
  fixtures::BmpSpec bmp;
  bmp.width = bmp.height = 4;
  bmp.pixels.assign(16, fixtures::Rgb(10, 200, 30));
  const std::string path = testing_support::LibraryPath(testing_support::WriteFixture("paste_logo.bmp", fixtures::MakeBmp(bmp)));
  const int face = g_FaceMemory.LoadLogoImage(path.c_str(), 0);
  ASSERT_TRUE(IsLogoFace(face));

  PutText(0, "A B");
  Put(0, 1, 255, uint8_t(face));
  Select(0, 0, 0, 2);
  ASSERT_EQ(CopySelectionToClipboard(), kCopyDone);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 1)->face, face) << "the page keeps its logo";
  // The cell leaves the page and the logo its slot, so the picture can come back only through the
  // path in the clipboard.
  g_PageStore.ClearLineFrom(0, 0);
  g_FaceMemory.UnloadLogos();

  pf::SetClipboardOwnerTitleForTest(kCellFormatOwner);
  g_TextCursor = TextCursor{0, 2, 0, 2, 0, 0};
  ASSERT_TRUE(PasteFromClipboard());
  const TextObject* logo = g_PageStore.GetTextObject(2, 1);
  ASSERT_TRUE(IsLogoFace(logo->face));
  EXPECT_EQ(logo->code, 255);
  EXPECT_EQ(logo->form, 0);
  EXPECT_STREQ(g_FaceMemory.GetLogoPath(LogoNumberOfFace(logo->face)), path.c_str());
  EXPECT_EQ(g_PageStore.GetTextObject(2, 2)->code, 'B');
  // The pasted row is removed before the local pool guard ends, so no cell still refers to a logo
  // in that pool.
  g_PageStore.ClearLineFrom(2, 0);
  g_PixelWidth = saved_pixel_width;
}

}  // namespace
