/*
 * Tests variables whose text is put in place of special character codes on a page. A code is
 * allocated, then registered with a name, and its text comes either from a values file in the
 * default folder or from the page through the setting calls. Setting a value stores the text and
 * then looks for the cell holding the code, so that its line can be laid out and drawn again. The
 * slots, the file path and the page store are global, which is why the fixture resets them before
 * each test.
 */
#include "render/page/substitution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/profile.h"
#include "platform/text.h"
#include "render/frame/interface_state.h"
#include "render/page/error_list.h"
#include "support/page_files_fixture.h"
#include "support/page_store_fixture.h"

namespace {

using testing_support::PageStoreTest;
using testing_support::ScratchDrive;

class SubstitutionTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    // Cleared first so that a path left by an earlier test cannot pass for a newly built one.
    std::memset(&g_SubstitutionFilePath, 0, sizeof(g_SubstitutionFilePath));
    std::strcpy(g_DefaultDirectory, drive_.Folder().c_str());
    // Builds the file path from g_DefaultDirectory, so the folder has to be in place before this
    // call.
    InitSubstitutionVariables();
    ClearSubstitutionSlots();
  }
  // A cell holding a variable's code at a place.
  static void PlaceCode(uint16_t code, int row, int column) {
    TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, column);
    cell->face = 1;
    cell->code = code;
  }
  // Allocates and registers a page-sourced variable at the cursor.
  static uint16_t PageVariable(const char16_t* name) {
    // The name is registered after the slot exists, since the code is what identifies it.
    const uint16_t code = AllocateSubstitutionSlot(0, kSourcePage);
    RegisterSubstitutionVariable(code, 1, name);
    return code;
  }
  ScratchDrive drive_{"substitution"};
};

TEST_F(SubstitutionTest, FilePathIsBuiltFromTheDefaultFolder) {
  EXPECT_EQ(std::string(g_SubstitutionFilePath.narrow), drive_.Path("SUBSTITUTE.VAL"));
  EXPECT_EQ(std::wstring(g_SubstitutionFilePath.wide), pf::AnsiToWide(drive_.Path("SUBSTITUTE.VAL")));
  // A folder that leaves no room for the name leaves the file unnamed.
  std::memset(&g_SubstitutionFilePath, 0, sizeof(g_SubstitutionFilePath));
  // 250 characters plus the file name are too long for the path, and without a path no
  // substitutions are found.
  std::memset(g_DefaultDirectory, 'a', 250);
  g_DefaultDirectory[250] = 0;
  InitSubstitutionVariables();
  EXPECT_EQ(g_SubstitutionFilePath.narrow[0], 0);
  EXPECT_EQ(HasSubstitutions(), 0);
}

TEST_F(SubstitutionTest, FileValuesAreReadFromAnsiAndUtf16Files) {
  // The literal is split because C is a hexadecimal digit and would otherwise become part of the
  // \xB0 escape.
  pf::ProfileWriteString("SUBSTITUTIONS", "Temp", "21 \xB0" "C", drive_.Path("SUBSTITUTE.VAL").c_str());
  EXPECT_EQ(HasSubstitutions(), 1);
  EXPECT_EQ(HasLogoSubstitutions(), 0);
  uint16_t code = AllocateSubstitutionSlot(0, kSourceFile);
  // The key in the file is "Temp": names are matched without regard to case.
  RegisterSubstitutionVariable(code, 0, u"temp");
  EXPECT_EQ(std::u16string(GetSubstitutionText(code)), u"21 \u00B0C");

  // UTF-16 with a byte-order mark; a value past 99 characters is cut.
  std::u16string text = u"[SUBSTITUTIONS]\r\nCity=\u041C\u043E\u0441\u043A\u0432\u0430\r\nLong=" +
                        std::u16string(120, u'x') + u"\r\n";
  // The mark FF FE announces UTF-16 with the low byte first, and the loop writes each unit in that
  // order.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  drive_.Write("SUBSTITUTE.VAL", bytes);
  code = AllocateSubstitutionSlot(0, kSourceFile);
  RegisterSubstitutionVariable(code, 0, u"City");
  EXPECT_EQ(std::u16string(GetSubstitutionText(code)), u"\u041C\u043E\u0441\u043A\u0432\u0430");
  code = AllocateSubstitutionSlot(0, kSourceFile);
  RegisterSubstitutionVariable(code, 0, u"Long");
  EXPECT_EQ(std::u16string(GetSubstitutionText(code)), std::u16string(99, u'x'));
  code = AllocateSubstitutionSlot(0, kSourceFile);
  RegisterSubstitutionVariable(code, 0, u"Missing");
  EXPECT_EQ(std::u16string(GetSubstitutionText(code)), u"");
}

TEST_F(SubstitutionTest, SettingAValueMarksTheVariablesLine) {
  // Registering takes the variable's place from the cursor, so it is put where the cell will be.
  g_TextCursor = {0, 5, 7, 5, 7, 0};
  const uint16_t code = PageVariable(u"Score");
  PlaceCode(code, 5, 7);
  g_PageStore.GetTextObject(5, 7)->cacheEntry = 44;
  EXPECT_EQ(SetSubstitutionValue(u"Score", u"3:1"), 1);
  EXPECT_EQ(std::u16string(GetSubstitutionText(code)), u"3:1");
  EXPECT_EQ(g_PageStore.ChangeMark(5) & 1, 1);
  // New text can change the line's width, so the line waits for a new alignment.
  EXPECT_EQ(g_PageStore.GetLine(5)->pendingAlign, 1);
  // The cached drawing shows the old text; the cell lets go of it and the entry is dropped from
  // the cache.
  EXPECT_EQ(g_PageStore.GetTextObject(5, 7)->cacheEntry, 0);
  EXPECT_EQ(calls().dropped_entries, std::vector<int>{44});
}

TEST_F(SubstitutionTest, AMovedCellIsFoundAgain) {
  const uint16_t code = PageVariable(u"Clock");
  // The code is far from the place that was registered, so setting the value has to search the
  // page and then correct the slot's row and column.
  PlaceCode(code, 300, 200);
  EXPECT_EQ(SetSubstitutionValue(u"Clock", u"12:00"), 1);
  EXPECT_EQ(GetSubstitutionSlot(code)->row, 300);
  EXPECT_EQ(GetSubstitutionSlot(code)->column, 200);
}

TEST_F(SubstitutionTest, ValuesAreStoredWithoutACellAndRefusedOnRollsAndCrawls) {
  const uint16_t code = PageVariable(u"Gone");
  // The result is 0 because no cell holds the code, yet the text is stored, cut to 100 characters.
  EXPECT_EQ(SetSubstitutionValue(u"Gone", std::u16string(150, u'v').c_str()), 0);
  EXPECT_EQ(std::u16string(GetSubstitutionText(code)), std::u16string(100, u'v'));
  EXPECT_EQ(SetSubstitutionValue(u"Nobody", u"x"), 0);
  for (int type : {4, 5, 128, 135}) {
    g_PageType = static_cast<int16_t>(type);
    EXPECT_EQ(SetSubstitutionValue(u"Gone", u"new"), 0) << type;
    // Refused and stored without a cell both return 0, so only the old text shows that nothing was
    // written.
    EXPECT_EQ(GetSubstitutionText(code)[0], u'v');
  }
}

TEST_F(SubstitutionTest, APageSourcedVariableWithoutValueShowsItsName) {
  const uint16_t page = PageVariable(u"Name");
  // The name stands in until a value is set; a file variable without an entry gives empty text
  // instead.
  EXPECT_EQ(std::u16string(GetSubstitutionText(page)), u"Name");
  const uint16_t file = AllocateSubstitutionSlot(0, kSourceFile);
  RegisterSubstitutionVariable(file, 0, u"Absent");
  EXPECT_EQ(std::u16string(GetSubstitutionText(file)), u"");
  // A code outside the slots gives null, which differs from a variable whose text is empty.
  EXPECT_EQ(GetSubstitutionText(0xEB20), nullptr);
  EXPECT_EQ(GetSubstitutionKind(0x41), -1);
  EXPECT_EQ(GetSubstitutionSource(page), kSourcePage);
  ClearSubstitutionSlots();
  EXPECT_EQ(GetSubstitutionSource(page), -1);
}

TEST_F(SubstitutionTest, A33rdVariableReusesSlotsWhoseCodesLeftThePage) {
  for (int n = 0; n < kSubstitutionSlots; ++n) {
    const uint16_t code = AllocateSubstitutionSlot(0, kSourcePage);
    ASSERT_EQ(code, kFirstSubstitutionCode + n);
    // Each code is put on the page, because a slot whose code no cell holds could be taken again.
    PlaceCode(code, n, 0);
  }
  const int messages = g_ErrorMessageCount;
  EXPECT_EQ(AllocateSubstitutionSlot(0, kSourcePage), 0);
  EXPECT_EQ(g_ErrorMessageCount, messages + 1);
  EXPECT_STREQ(g_ErrorMessages[messages], "Too Many Substitution Variables are used on the page");
  EXPECT_EQ(AllocateSubstitutionSlot(1, kSourcePage), 0);  // retried: no search, no message
  g_PageStore.GetTextObject(9, 0)->code = 'x';
  // With its code gone from row 9, that slot is free for reuse and the same code is handed out
  // again.
  EXPECT_EQ(AllocateSubstitutionSlot(0, kSourcePage), kFirstSubstitutionCode + 9);
}

TEST_F(SubstitutionTest, SetByCodeMarksTheCellChanged) {
  const uint16_t code = PageVariable(u"V");
  PlaceCode(code, 2, 2);
  // Success returns the code itself, and a code that belongs to no slot returns 0.
  EXPECT_EQ(SetSubstitutionValueByCode(code, u"val"), code);
  // Every change bit is set, so each attribute of the cell counts as changed.
  EXPECT_EQ(g_PageStore.GetTextObject(2, 2)->changeBits, 0xFFFFFFFFu);
  EXPECT_EQ(g_PageStore.ChangeMark(2) & 1, 1);
  EXPECT_EQ(SetSubstitutionValueByCode(0xEAFF, u"val"), 0);
}

}  // namespace
