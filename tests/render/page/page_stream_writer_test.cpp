// Pages and setups written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "render/frame/interface_state.h"
#include "render/frame/video_format.h"
#include "render/page/attribute_table.h"
#include "render/page/error_list.h"
#include "render/page/page_margins.h"
#include "render/page/page_stream_writer.h"
#include "support/page_files_fixture.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;
using testing_support::ScratchDrive;

class PageWriterTest : public PageStoreTest {
 protected:
  void SetUp() override {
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
  struct Case {
    uint16_t code;
    std::vector<uint8_t> bytes;
  } cases[] = {{'A', {'A'}}, {128, {128, 0, 128}}, {0x0410, {128, 4, 16}}, {13, {128, 0, 13}},
               {26, {128, 0, 26}}, {255, {128, 0, 255}}, {9, {9}}};
  for (const Case& c : cases) {
    EXPECT_EQ(PageStreamWriter::EncodedLength(c.code), static_cast<int>(c.bytes.size())) << c.code;
  }
}

TEST_F(PageWriterTest, APageReadsBackToTheSameCells) {
  g_PageType = 6;
  g_PageStore.GetLine(0)->y = 100;
  g_PageStore.GetLine(1)->y = 140;
  const std::u16string first = {u'H', 13, 26, 1, 255, 254, 128, u'\u0416', u'!'};
  Write(0, first);
  Write(1, u"\u0645\u0631\u062d\u0628\u0627 world", 2);
  g_PageStore.GetTextObject(0, 0)->colors[0] = {0x00FF8040, 200, 0};
  g_PageStore.GetTextObject(0, 0)->extent[0] = 7;  // bits above the low two
  std::strcpy(g_WorkingPath, drive_.Path("OUT.PAG").c_str());
  ASSERT_EQ(g_PageStore.WritePage(), 0);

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

TEST_F(PageWriterTest, VariablesAreWrittenAsRecordsWithinTheirWindow) {
  g_PageType = 6;
  const uint16_t code = AllocateSubstitutionSlot(0, kSourcePage);
  RegisterSubstitutionVariable(code, 1, std::u16string(100, u'\u0416').c_str());
  CopySubstitutionText(GetSubstitutionSlot(code)->value, std::u16string(100, u'v').c_str(), 100);
  Write(0, std::u16string(1, static_cast<char16_t>(code)));
  std::strcpy(g_WorkingPath, drive_.Path("VAR.PAG").c_str());
  ASSERT_EQ(g_PageStore.WritePage(), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(g_WorkingPath, bytes));
  const uint8_t record[] = {13, 1, 75};
  auto at = std::search(bytes.begin(), bytes.end(), record, record + 3);
  ASSERT_NE(at, bytes.end());
  EXPECT_LE(at[3], 101);  // the length byte: kind, name and value within 100 bytes
  g_PageStore.ResetAllLines();
  std::strcpy(g_PagePath, drive_.Path("VAR").c_str());
  ASSERT_EQ(g_PageStore.ReadCurrentPage(0, kParseKeepVariables), 0);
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

TEST_F(PageWriterTest, AFailingWriteIsReported) {
  const std::string path = drive_.Path("FAIL.SET");
  pf::InjectWriteFailure(100, 28 /* ENOSPC */);
  const int before = g_ErrorMessageCount;
  EXPECT_NE(g_PageStore.WriteSetup(path.c_str()), 0);
  pf::InjectWriteFailure(-1, 0);
  EXPECT_GT(g_ErrorMessageCount, before);
}

}  // namespace
