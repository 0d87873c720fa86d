// Win32 text conversion through code page 1252. No best-fit mapping: a unit
// 1252 cannot hold becomes '?', as on the posix backend.
#include <windows.h>

#include "platform/text.h"

namespace pf {
namespace {

// A fixed page rather than CP_ACP, so results do not depend on the machine's locale.
constexpr UINT kAnsiCodePage = 1252;

std::wstring ToWide(const char* text, size_t size) {
  // The conversion calls treat a length of 0 as an error, so empty text returns early.
  if (size == 0) return std::wstring();
  // The call without a buffer returns the length needed, and the second one fills it. Passing an
  // explicit size keeps embedded NULs and adds no terminator.
  const int n = ::MultiByteToWideChar(kAnsiCodePage, 0, text, static_cast<int>(size), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(kAnsiCodePage, 0, text, static_cast<int>(size), &out[0], n);
  return out;
}

std::string ToAnsi(const wchar_t* text, size_t size) {
  if (size == 0) return std::string();
  // With best fit, U+0101 would turn into a plain 'a'; the flag makes it '?'.
  const int n = ::WideCharToMultiByte(kAnsiCodePage, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(size),
                                      nullptr, 0, "?", nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(kAnsiCodePage, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(size), &out[0], n,
                        "?", nullptr);
  return out;
}

}  // namespace

std::wstring AnsiToWide(const std::string& text) { return ToWide(text.data(), text.size()); }

std::string WideToAnsi(const std::wstring& text) { return ToAnsi(text.data(), text.size()); }

wchar_t AnsiCharToWide(unsigned char c) {
  const char ch = static_cast<char>(c);
  const std::wstring w = ToWide(&ch, 1);
  // A byte of a single-byte code page gives one unit; '?' covers a failed conversion.
  return w.size() == 1 ? w[0] : L'?';
}

unsigned char WideCharToAnsi(wchar_t c) {
  const std::string a = ToAnsi(&c, 1);
  return a.size() == 1 ? static_cast<unsigned char>(a[0]) : '?';
}

std::u16string AnsiToUtf16(const std::string& text) {
  const std::wstring w = AnsiToWide(text);
  // wchar_t has 16 bits on Windows, so copying unit by unit loses nothing.
  return std::u16string(w.begin(), w.end());
}

std::string Utf16ToAnsi(const std::u16string& text) {
  return WideToAnsi(std::wstring(text.begin(), text.end()));
}

}  // namespace pf
