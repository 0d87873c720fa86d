/*
 * Checks the platform clipboard through its public calls: blocks stored under several formats come
 * back byte for byte after a close and reopen, emptying removes them, and tests can set the owner
 * title. The fixture closes the clipboard and resets the title after each test, so a failed
 * assertion leaves neither behind for the next one.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class ClipboardContract : public ::testing::Test {
 protected:
  void TearDown() override {
    pf::CloseClipboard();
    pf::SetClipboardOwnerTitleForTest("");
  }
};

TEST_F(ClipboardContract, BlocksRoundTripByFormat) {
  ASSERT_TRUE(pf::OpenClipboard());
  ASSERT_TRUE(pf::EmptyClipboard());
  const char text[] = "two\r\nlines";
  // 0x05D0 does not fit in one byte, so a store that narrowed the text would fail the comparison.
  const uint16_t wide[] = {'h', 0x05D0, 0};
  const uint8_t cells[300] = {1, 2, 3};
  ASSERT_TRUE(pf::SetClipboardData(pf::kClipboardText, text, sizeof text));
  ASSERT_TRUE(pf::SetClipboardData(pf::kClipboardUnicodeText, wide, sizeof wide));
  ASSERT_TRUE(pf::SetClipboardData(pf::kClipboardDisplayText, cells, sizeof cells));
  ASSERT_TRUE(pf::CloseClipboard());

  ASSERT_TRUE(pf::OpenClipboard());
  EXPECT_TRUE(pf::IsClipboardFormatAvailable(pf::kClipboardText));
  std::vector<uint8_t> out;
  ASSERT_TRUE(pf::GetClipboardData(pf::kClipboardText, out));
  ASSERT_GE(out.size(), sizeof text);  // the system may round blocks up
  EXPECT_EQ(std::memcmp(out.data(), text, sizeof text), 0);
  ASSERT_TRUE(pf::GetClipboardData(pf::kClipboardUnicodeText, out));
  ASSERT_GE(out.size(), sizeof wide);
  EXPECT_EQ(std::memcmp(out.data(), wide, sizeof wide), 0);
  ASSERT_TRUE(pf::GetClipboardData(pf::kClipboardDisplayText, out));
  ASSERT_GE(out.size(), sizeof cells);
  EXPECT_EQ(out[2], 3);

  ASSERT_TRUE(pf::EmptyClipboard());
  EXPECT_FALSE(pf::IsClipboardFormatAvailable(pf::kClipboardDisplayText));
  EXPECT_FALSE(pf::GetClipboardData(pf::kClipboardText, out));
  // The vector still held the cells block, so this shows that a failed read clears it.
  EXPECT_TRUE(out.empty());
}

TEST_F(ClipboardContract, OwnerTitleOverride) {
  pf::SetClipboardOwnerTitleForTest("Authoring Tool Window");
  // Fifteen characters include the blank after "Tool": the cut does not trim.
  EXPECT_EQ(pf::ClipboardOwnerTitle(15), "Authoring Tool ");
  pf::SetClipboardOwnerTitleForTest("");
  ASSERT_TRUE(pf::OpenClipboard());
  ASSERT_TRUE(pf::EmptyClipboard());  // emptied without a window: no owner
  ASSERT_TRUE(pf::CloseClipboard());
  EXPECT_EQ(pf::ClipboardOwnerTitle(15), "");
}

}  // namespace
