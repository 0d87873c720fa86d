// Pages and setups written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "render/frame/color_spread.h"
#include "render/frame/interface_state.h"
#include "render/frame/page_palette.h"
#include "render/frame/video_format.h"
#include "render/page/attribute_table.h"
#include "render/page/error_list.h"
#include "render/page/page_margins.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_stream_writer.h"
#include "support/page_files_fixture.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;
using testing_support::ScratchDrive;

// Fixture for writing pages and setups to a scratch folder and reading them back. WritePage takes
// its target from g_WorkingPath with the extension, while ReadCurrentPage takes g_PagePath without
// it, so a test writes OUT.PAG and reads OUT. A test that sets g_PagePath empties it again itself;
// TearDown here clears only g_WorkingPath.
class PageWriterTest : public PageStoreTest {
 protected:
  void SetUp() override {
    // The base runs first, so the frame values below replace whatever it set. The byte tests
    // depend on them: 576 lines, 720 columns and ratio 12 go into record 72.
    PageStoreTest::SetUp();
    g_ScreenLines = 576;
    g_ScreenColumns = 720;
    g_PixelWidth = 16;
    g_ScreenRatio = 12;
    g_PageMargins = PageMargins();
    std::strcpy(g_DefaultDirectory, drive_.Folder().c_str());
  }
  void TearDown() override {
    g_WorkingPath[0] = 0;
    PageStoreTest::TearDown();
  }
  // Puts one UTF-16 unit in each cell from column 0, with no translation, so control codes and
  // substitution codes reach the store raw. Size 40 is what the read-back test expects.
  static void Write(int row, const std::u16string& text, uint8_t face = 1) {
    for (size_t i = 0; i < text.size(); ++i) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, static_cast<int>(i));
      cell->face = face;
      cell->code = text[i];
      cell->size = 40;
      cell->aspect = 100;
    }
  }
  ScratchDrive drive_{"writer"};
};

TEST_F(PageWriterTest, CharactersEscapeCodesThatWouldReadAsControls) {
  // A code that is not written as a single byte becomes three: 128, the high byte, the low byte.
  // 0x0410 gives 128, 4, 16, and 128 itself must be escaped too, or it would look like the start
  // of such a triple.
  struct Case {
    uint16_t code;
    std::vector<uint8_t> bytes;
  } cases[] = {{'A', {'A'}}, {128, {128, 0, 128}}, {0x0410, {128, 4, 16}}, {13, {128, 0, 13}},
               {26, {128, 0, 26}}, {255, {128, 0, 255}}, {9, {9}}};
  for (const Case& c : cases) {
    // Only the length is compared here; PageBytes checks escaped bytes in a real file.
    EXPECT_EQ(PageStreamWriter::EncodedLength(c.code), static_cast<int>(c.bytes.size())) << c.code;
  }
}

TEST_F(PageWriterTest, APageReadsBackToTheSameCells) {
  g_PageType = 6;
  g_PageStore.GetLine(0)->y = 100;
  g_PageStore.GetLine(1)->y = 140;
  // Mixes plain letters with 13, 26, 128 and 255, which need the escape, and a Cyrillic letter
  // with a non-zero high byte.
  const std::u16string first = {u'H', 13, 26, 1, 255, 254, 128, u'\u0416', u'!'};
  Write(0, first);
  // The other face on row 1 shows that the face is kept per cell and not taken over from row 0.
  Write(1, u"\u0645\u0631\u062d\u0628\u0627 world", 2);
  g_PageStore.GetTextObject(0, 0)->colors[0] = {0x00FF8040, 200, 0};
  g_PageStore.GetTextObject(0, 0)->extent[0] = 7;  // bits above the low two
  std::strcpy(g_WorkingPath, drive_.Path("OUT.PAG").c_str());
  ASSERT_EQ(g_PageStore.WritePage(), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(g_WorkingPath, bytes));
  // The start of record 70: the 6 counts the payload bytes that follow, as the full records in
  // PageBytes show.
  const uint8_t block_record[] = {1, 70, 6};
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), block_record, block_record + 3), bytes.end())
      << "every line in block 0: no record 70";

  // Drop the written lines before reading, so that the checks below look at what the file
  // supplied.
  g_PageStore.ResetAllLines();
  std::strcpy(g_PagePath, drive_.Path("OUT").c_str());
  ASSERT_EQ(g_PageStore.ReadCurrentPage(0, 0), 0);
  EXPECT_EQ(RowText(0), first);
  EXPECT_EQ(RowText(1), u"\u0645\u0631\u062d\u0628\u0627 world");
  const TextObject* cell = g_PageStore.GetTextObject(0, 0);
  EXPECT_EQ(cell->size, 40);
  EXPECT_EQ(uint32_t(cell->colors[0].color), 0x00FF8040u);
  EXPECT_EQ(cell->colors[0].opacity, 200);
  EXPECT_EQ(g_PageStore.GetTextObject(1, 0)->face, 2);
  g_PagePath[0] = 0;
}

TEST_F(PageWriterTest, ACrawlLineLongerThanOneRowReadsBackWhole) {
  g_PageType = 5;
  g_PageStore.GetLine(0)->y = 100;
  std::u16string text;
  // The alphabet repeats every 26 cells, so text that came back shifted by any other distance
  // would not match.
  for (int i = 0; i < 300; ++i) text += static_cast<char16_t>(u'a' + i % 26);
  Write(0, text);
  // Confirms that the store took all 300 cells before the writer is tried, which separates a
  // storage failure from a file failure.
  ASSERT_EQ(g_PageStore.GetLineLength(0, 0), 300);
  std::strcpy(g_WorkingPath, drive_.Path("CRAWL.PAG").c_str());
  ASSERT_EQ(g_PageStore.WritePage(), 0);
  g_PageStore.ResetAllLines();
  std::strcpy(g_PagePath, drive_.Path("CRAWL").c_str());
  ASSERT_EQ(g_PageStore.ReadCurrentPage(0, 0), 0);
  // Emptied before the remaining checks, because a failing ASSERT returns from the test at once
  // and would skip a later reset.
  g_PagePath[0] = 0;
  EXPECT_EQ(g_PageType, 5);
  ASSERT_EQ(g_PageStore.GetLineLength(0, 0), 300);
  // Stops at the first differing cell, so one lost character does not report every cell after it.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(g_PageStore.GetTextObject(0, i)->code, text[static_cast<size_t>(i)]) << i;
}

TEST_F(PageWriterTest, VariablesAreWrittenAsRecordsWithinTheirWindow) {
  g_PageType = 6;
  // The returned code is both the key of the slot and the character that stands for the variable
  // in a cell, as the Write call below uses it.
  const uint16_t code = AllocateSubstitutionSlot(0, kSourcePage);
  // Name and value are far too long for one record on purpose: the name alone would take 100 times
  // 3 bytes once escaped.
  RegisterSubstitutionVariable(code, 1, std::u16string(100, u'\u0416').c_str());
  CopySubstitutionText(GetSubstitutionSlot(code)->value, std::u16string(100, u'v').c_str(), 100);
  Write(0, std::u16string(1, static_cast<char16_t>(code)));
  std::strcpy(g_WorkingPath, drive_.Path("VAR.PAG").c_str());
  ASSERT_EQ(g_PageStore.WritePage(), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(g_WorkingPath, bytes));
  const uint8_t record[] = {13, 1, 75};
  auto at = std::search(bytes.begin(), bytes.end(), record, record + 3);
  // Must stop the test here, since at[3] would otherwise read past the end of the buffer.
  ASSERT_NE(at, bytes.end());
  EXPECT_LE(at[3], 101);  // the length byte: kind, name and value within 100 bytes
  g_PageStore.ResetAllLines();
  std::strcpy(g_PagePath, drive_.Path("VAR").c_str());
  ASSERT_EQ(g_PageStore.ReadCurrentPage(0, kParseKeepVariables), 0);
  // Only 33 of the 100 characters return. Each is written as 128, 4, 22, so 33 take 99 bytes,
  // which with the kind byte fills the window of 100; a 34th would not fit.
  EXPECT_EQ(std::u16string(GetSubstitutionSlot(kFirstSubstitutionCode)->name), std::u16string(33, u'\u0416'));
  g_PagePath[0] = 0;
}

TEST_F(PageWriterTest, ASetupReadsBackItsSettings) {
  g_Prompts[17].value = 2;
  std::strcpy(g_Prompts[12].text, "C:\\PAGES");
  g_PageStore.TabStops()[0] = 100;
  g_PageStore.TabStops()[1] = 300;
  g_PageMargins.left = 150;
  const std::string path = drive_.Path("ROUND.SET");
  ASSERT_EQ(g_PageStore.WriteSetup(path.c_str()), 0);
  // The prompts and margins are changed after writing, so that 2, C:\PAGES and 150 have to come
  // from the file.
  g_Prompts[17].value = 0;
  g_Prompts[12].text[0] = 0;
  g_PageStore.TabStops()[0] = 0;
  g_PageMargins = PageMargins();
  ASSERT_EQ(g_PageStore.ReadSetup(path.c_str(), 0), 0);
  EXPECT_EQ(g_Prompts[17].value, 2);
  EXPECT_STREQ(g_Prompts[12].text, "C:\\PAGES");
  EXPECT_EQ(g_PageStore.TabStops()[1], 300);
  EXPECT_EQ(g_PageMargins.left, 150);
}

// Horizontal values of a page and a setup read back unchanged at the pixel
// width they were written at.
TEST_F(PageWriterTest, HorizontalValuesRoundTripAtPixelWidths16And17) {
  // A conversion by pixel width that dropped a remainder would show up: 150, 301 and 33 divide
  // evenly by neither 16 nor 17.
  for (int width : {16, 17}) {
    SCOPED_TRACE(width);
    g_PixelWidth = width;
    // Both passes share the globals and the file names W.PAG and W.SET, so each starts by clearing
    // what the one before left.
    g_PageStore.ResetAllLines();
    g_PageMargins = PageMargins();
    g_PageMargins.left = 150;
    g_PageMargins.right = 40;
    g_PageStore.TabStops()[0] = 100;
    g_PageStore.TabStops()[1] = 301;
    g_PageType = 6;
    TextLine* line = g_PageStore.GetLine(0);
    line->y = 100;
    // x counts from the frame and includes the left margin: 150 + 33 = 183.
    line->x = 150 + 33;
    line->tracking = 64;
    Write(0, u"ab");
    g_PageStore.GetTextObject(0, 1)->kern = 7;
    std::strcpy(g_WorkingPath, drive_.Path("W.PAG").c_str());
    ASSERT_EQ(g_PageStore.WritePage(), 0);
    const std::string setup = drive_.Path("W.SET");
    ASSERT_EQ(g_PageStore.WriteSetup(setup.c_str()), 0);

    g_PageStore.ResetAllLines();
    g_PageMargins = PageMargins();
    g_PageStore.TabStops()[0] = g_PageStore.TabStops()[1] = 0;
    std::strcpy(g_PagePath, drive_.Path("W").c_str());
    ASSERT_EQ(g_PageStore.ReadCurrentPage(0, 0), 0);
    g_PagePath[0] = 0;
    EXPECT_EQ(g_PageMargins.left, 150);
    EXPECT_EQ(g_PageMargins.right, 40);
    EXPECT_EQ(g_PageStore.TabStops()[1], 301);
    EXPECT_EQ(g_PageStore.GetLine(0)->x, 150 + 33);
    EXPECT_EQ(g_PageStore.GetLine(0)->tracking, 64);
    EXPECT_EQ(g_PageStore.GetTextObject(0, 1)->kern, 7);

    // Cleared a second time, because the page just read has restored the same margins and tab
    // stops and would hide a setup that lacked them.
    g_PageMargins = PageMargins();
    g_PageStore.TabStops()[0] = g_PageStore.TabStops()[1] = 0;
    ASSERT_EQ(g_PageStore.ReadSetup(setup.c_str(), 0), 0);
    EXPECT_EQ(g_PageMargins.left, 150);
    EXPECT_EQ(g_PageMargins.right, 40);
    EXPECT_EQ(g_PageStore.TabStops()[0], 100);
    EXPECT_EQ(g_PageStore.TabStops()[1], 301);
  }
  g_PixelWidth = 16;
}

using ByteString = std::vector<uint8_t>;

// Counts overlapping matches, as the search resumes one byte after each hit: {1, 1} is found twice
// in {1, 1, 1}.
int Occurrences(const ByteString& file, const ByteString& piece) {
  int n = 0;
  for (auto at = file.begin(); (at = std::search(at, file.end(), piece.begin(), piece.end())) != file.end(); ++at) ++n;
  return n;
}

ByteString FileBytes(const std::string& path) {
  ByteString bytes;
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed read the
  // caller still gets a vector, so it must check the size before indexing.
  EXPECT_TRUE(pf::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// Pins the bytes in the file itself. The round-trip tests would still pass if writer and reader
// changed in the same way; this one would not.
TEST_F(PageWriterTest, PageBytes) {
  g_PageType = 6;
  g_PageMargins.top = 20, g_PageMargins.bottom = 500, g_PageMargins.left = 30, g_PageMargins.right = 600;
  for (int row : {0, 1, 2}) {
    g_PageStore.GetLine(row)->y = 100 + 40 * row;
    g_PageStore.GetLine(row)->x = 30;
    // Rows 0 and 1 are in block 3 and row 2 in block 0, so the block changes twice and each change
    // writes a record 70.
    g_PageStore.GetLine(row)->blockId = row < 2 ? 3 : 0;
  }
  g_PageStore.GetLine(3)->y = 700;  // the first line below the frame ends the body
  Write(0, std::u16string{u'A', 128, 0x0410});
  std::strcpy(g_WorkingPath, drive_.Path("G.PAG").c_str());
  ASSERT_EQ(g_PageStore.WritePage(), 0);
  const ByteString b = FileBytes(g_WorkingPath);
  ASSERT_GE(b.size(), 5u);
  EXPECT_EQ(ByteString(b.begin(), b.begin() + 5), (ByteString{13, 1, 39, 20, 10}));
  // 26 closes the file, whereas a 26 inside the text is written as 128, 0, 26.
  EXPECT_EQ(b.back(), 26);
  // Record 72 holds seven 16-bit values, high byte first, hence its length of 14. The bottom
  // margin 500 is 1, 244 (256 + 244), and the last value is 2359296 / 8640 = 273, written 1, 17.
  const struct { const char* what; ByteString piece; int count; } cases[] = {
      // text area: margins, 576 lines, 720 columns, 576 * 4096 / (720 * 12)
      {"72", {13, 1, 72, 14, 0, 20, 1, 244, 0, 30, 2, 88, 2, 64, 2, 208, 1, 17, 10}, 1},
      {"body marker", {12, 'P', 'i', 'c', 't', 'a', 'v', 'i', 'a', ' ', 10}, 1},
      {"cells", {'A', 128, 0, 128, 128, 4, 16, 13, 10}, 1},
      // lines 0 and 1 share block 3: one record 70 for them, one back to block 0
      {"block 3", {1, 70, 6, 0, 3, 0, 0, 0, 100}, 1},
      {"block 0", {1, 70, 6, 0, 0, 0, 0, 0, 180}, 1},
      {"line", {1, 63, 63, 0, 0}, 3},
      {"no typeface", {13, 1, 57, 0, 1, 10, 10}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Occurrences(b, c.piece), c.count) << c.what;
}

TEST_F(PageWriterTest, SetupBytes) {
  TextObject* style = g_PageReaderLinks.style_object(1);
  ASSERT_NE(style, nullptr);
  const TextObject saved_style = *style;
  // The two colours differ, so style 1 needs a record 60 for each. Colours go low byte first,
  // unlike the page values above: 0x11223344 becomes 44 33 22 11, followed by the opacity.
  style->colors[0] = {0x11223344, 255, 0};
  style->colors[1] = {0x55667788, 128, 0};
  const ColorSpread saved_spreads[2] = {g_ColorSpreads[0], g_ColorSpreads[1]};
  g_ColorSpreads[0] = ColorSpread{};
  g_ColorSpreads[0].kind = kSpreadFourCorners;  // without flags bit 1: not written
  // Spread 1 is a copy of spread 0 apart from its flags, so the flag alone decides which of them
  // is written.
  g_ColorSpreads[1] = g_ColorSpreads[0];
  g_ColorSpreads[1].flags = 2;
  const std::string path = drive_.Path("G.SET");
  ASSERT_EQ(g_PageStore.WriteSetup(path.c_str()), 0);
  *style = saved_style;
  // The file is complete by now, so the shared spreads go back before the bytes are examined.
  g_ColorSpreads[0] = saved_spreads[0];
  g_ColorSpreads[1] = saved_spreads[1];

  const ByteString b = FileBytes(path);
  const struct { const char* what; ByteString piece; int count; } cases[] = {
      {"style 1 face", {1, 60, 0xE3, 0x01, 0x44, 0x33, 0x22, 0x11, 255, 0}, 1},
      {"style 1 second", {1, 60, 0xE0, 0xC1, 0x88, 0x77, 0x66, 0x55, 128, 0}, 1},
      {"equal pairs", {1, 60, 0xE0, 0x01}, 60},  // the other 59 styles and the defaults
      {"style 1 mark", {1, 67, 2, 0, 1}, 1},
      {"spread 0", {13, 1, 196, 0, 0, 22, 0x80, 0x00}, 0},
      {"spread 1", {13, 1, 196, 0, 0, 22, 0x80, 0x01}, 1},
      {"no typeface", {13, 1, 57, 0, 1, 10, 10}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Occurrences(b, c.piece), c.count) << c.what;
}

// What a setup keeps besides margins and tab stops: the marker and folder
// prompts, the fit mode, styles, palette and colour spreads.
TEST_F(PageWriterTest, ASetupKeepsItsPromptsStylesPaletteAndSpreads) {
  const ColorSpread saved_spread = g_ColorSpreads[2];
  const TextColor saved_palette = g_PagePalette[5];
  TextObject* style = g_PageReaderLinks.style_object(3);
  ASSERT_NE(style, nullptr);
  const TextObject saved_style = *style;

  g_PageType = 4;  // a plain page would set prompt 9 to 150 after the read
  g_Prompts[19].value = 1;
  g_Prompts[20].value = 1;
  // 700 differs from both the 600 set before the read and the 150 a plain page would force, so
  // neither can pass for the stored value.
  g_Prompts[9].value = 700;
  g_Prompts[37].value = 5;
  std::strcpy(g_Prompts[13].text, "C:\\TYPE");
  std::strcpy(g_Prompts[31].text, "C:\\PICS");
  g_PagePalette[5] = {0x80402010, 200, 0};
  style->size = 77;
  // A negative slant checks that the sign survives the file.
  style->slant = -12;
  style->colors[0] = {0x10203040, 255, 0};
  g_ColorSpreads[2] = ColorSpread{};
  g_ColorSpreads[2].kind = kSpreadFourCorners;
  g_ColorSpreads[2].flags = 2;
  // The first four numbers and the opacity all differ, so a red or opacity read from a
  // neighbouring field would be noticed.
  g_ColorSpreads[2].topRight = SpreadColor{9, 8, 7, 255, 200, 0};
  const std::string path = drive_.Path("KEEP.SET");
  ASSERT_EQ(g_PageStore.WriteSetup(path.c_str()), 0);

  g_Prompts[19].value = g_Prompts[20].value = 0;
  g_Prompts[9].value = 600;
  g_Prompts[37].value = 0;
  g_Prompts[13].text[0] = g_Prompts[31].text[0] = 0;
  g_PagePalette[5] = {};
  *style = saved_style;
  g_ColorSpreads[2] = ColorSpread{};
  ASSERT_EQ(g_PageStore.ReadSetup(path.c_str(), 0), 0);
  EXPECT_EQ(g_Prompts[19].value, 1);
  EXPECT_EQ(g_Prompts[20].value, 1);
  EXPECT_EQ(g_Prompts[9].value, 700);
  EXPECT_EQ(g_Prompts[37].value, 5);
  EXPECT_STREQ(g_Prompts[13].text, "C:\\TYPE");
  EXPECT_STREQ(g_Prompts[31].text, "C:\\PICS");
  EXPECT_EQ(uint32_t(g_PagePalette[5].color), 0x80402010u);
  EXPECT_EQ(g_PagePalette[5].opacity, 200);
  EXPECT_EQ(style->size, 77);
  EXPECT_EQ(style->slant, -12);
  EXPECT_EQ(uint32_t(style->colors[0].color), 0x10203040u);
  EXPECT_EQ(g_ColorSpreads[2].kind, kSpreadFourCorners);
  EXPECT_EQ(g_ColorSpreads[2].topRight.r, 9);
  EXPECT_EQ(g_ColorSpreads[2].topRight.opacity, 200);

  *style = saved_style;
  // The read has brought the test's values back into the shared tables, so the saved copies must
  // go in after it.
  g_ColorSpreads[2] = saved_spread;
  g_PagePalette[5] = saved_palette;
}

TEST_F(PageWriterTest, AFailingWriteIsReported) {
  const std::string path = drive_.Path("FAIL.SET");
  pf::InjectWriteFailure(100, 28 /* ENOSPC */);
  const int before = g_ErrorMessageCount;
  // EXPECT lets the test go on to the next line, which switches the injected failure off before
  // any ASSERT can end the test.
  EXPECT_NE(g_PageStore.WriteSetup(path.c_str()), 0);
  pf::InjectWriteFailure(-1, 0);
  // Also guards the index below: the newest message is at count - 1, and it must name the file.
  ASSERT_GT(g_ErrorMessageCount, before);
  EXPECT_NE(std::string(ErrorListEntry(g_ErrorMessageCount - 1)).find("FAIL.SET"), std::string::npos);
}

}  // namespace
