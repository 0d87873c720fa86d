// Text conversion between the ANSI code page (Windows-1252) and UTF-16.
#pragma once
#include <string>

namespace pf {

std::wstring AnsiToWide(const std::string& text);   // wchar_t holds UTF-16 units
std::string WideToAnsi(const std::wstring& text);    // unmappable units become '?'
// Single characters (1252 <-> UTF-16 code unit); unmappable gives '?'.
wchar_t AnsiCharToWide(unsigned char c);
unsigned char WideCharToAnsi(wchar_t c);
// UTF-16 held in a u16string, for formats that store 16-bit units whatever wchar_t is.
std::u16string AnsiToUtf16(const std::string& text);
std::string Utf16ToAnsi(const std::u16string& text);

}  // namespace pf
