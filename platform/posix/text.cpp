// Windows-1252 <-> UTF-16 by table. The five bytes 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value,
// as Windows maps them.
#include "platform/text.h"

namespace pf {
namespace {

// Indexed by byte minus 0x80. The values are all different, so the backward search in FromUnit
// finds one byte at most.
const char16_t k80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80 to 0x9F a byte equals its code point: 0xE9 stays U+00E9, while 0x80 becomes U+20AC.
char16_t ToUnit(unsigned char c) { return c >= 0x80 && c < 0xA0 ? k80To9F[c - 0x80] : c; }

// Tries the ranges that map to themselves, then searches the table: U+201A sits at index 2 and
// gives 0x82. A character with no 1252 byte becomes '?' and can't be recovered.
unsigned char FromUnit(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
  for (int i = 0; i < 32; ++i)
    if (k80To9F[i] == u) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

}  // namespace

wchar_t AnsiCharToWide(unsigned char c) { return static_cast<wchar_t>(ToUnit(c)); }

unsigned char WideCharToAnsi(wchar_t c) { return FromUnit(static_cast<char32_t>(c)); }

std::wstring AnsiToWide(const std::string& text) {
  std::wstring out(text.size(), L'\0');
  // Without the cast, bytes from 0x80 up would be negative where char is signed.
  for (size_t i = 0; i < text.size(); ++i) out[i] = AnsiCharToWide(static_cast<unsigned char>(text[i]));
  return out;
}

std::string WideToAnsi(const std::wstring& text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(WideCharToAnsi(text[i]));
  return out;
}

std::u16string AnsiToUtf16(const std::string& text) {
  std::u16string out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = ToUnit(static_cast<unsigned char>(text[i]));
  return out;
}

std::string Utf16ToAnsi(const std::u16string& text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(FromUnit(text[i]));
  return out;
}

}  // namespace pf
