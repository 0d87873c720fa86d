#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

// 0x80-0x9F of Windows-1252; the five undefined bytes map to the C1 control
// of the same value, as Windows maps them.
const char16_t k80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t Expected(int byte) { return byte >= 0x80 && byte < 0xA0 ? k80To9F[byte - 0x80] : static_cast<char16_t>(byte); }

TEST(Text, EveryByteMapsAndMapsBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const wchar_t w = pf::AnsiCharToWide(static_cast<unsigned char>(b));
    EXPECT_EQ(static_cast<char16_t>(w), Expected(b)) << "byte " << b;
    EXPECT_EQ(pf::WideCharToAnsi(w), b) << "byte " << b;
    all += static_cast<char>(b);
  }
  const std::wstring wide = pf::AnsiToWide(all);
  ASSERT_EQ(wide.size(), 256u);  // the NUL at 0 is kept
  for (int b = 0; b < 256; ++b) EXPECT_EQ(static_cast<char16_t>(wide[b]), Expected(b));
  EXPECT_EQ(pf::WideToAnsi(wide), all);
  const std::u16string utf16 = pf::AnsiToUtf16(all);
  ASSERT_EQ(utf16.size(), 256u);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(utf16[b], Expected(b));
  EXPECT_EQ(pf::Utf16ToAnsi(utf16), all);
}

TEST(Text, UnitsOutside1252BecomeQuestionMarks) {
  // No best fit: U+0100 (A macron) would otherwise come out as 'A'.
  const char16_t outside[] = {0x0100, 0x0416, 0x20AD, 0x00A0 + 0x7F00, 0xFFFD, 0x3000};
  for (char16_t u : outside) {
    EXPECT_EQ(pf::WideCharToAnsi(static_cast<wchar_t>(u)), '?') << std::hex << u;
    EXPECT_EQ(pf::Utf16ToAnsi(std::u16string(1, u) + u"x"), "?x") << std::hex << u;
  }
  EXPECT_EQ(pf::WideToAnsi(L"caf\u00E9 \u20AC \u0416"), "caf\xE9 \x80 ?");
  EXPECT_EQ(pf::AnsiToWide("caf\xE9 \x80"), L"caf\u00E9 \u20AC");
  EXPECT_EQ(pf::AnsiToWide(""), L"");
  EXPECT_EQ(pf::WideToAnsi(L""), "");
}

}  // namespace
