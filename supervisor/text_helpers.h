// Path parts, trimming, case and number reading for settings texts.
#pragma once
#include <cstdint>
#include <string>

namespace pv5bg {

// Text after the last backslash, or the whole path when it has none.
std::string GetFileNamePart(const std::string& path);
// Text before the last backslash, or the whole path when it has none.
std::string GetFolderPart(const std::string& path);

std::string TrimBlanks(const std::string& text);  // blank, tab, line feed
std::string TrimChars(const std::string& text, const std::string& set);
std::string ToLowerCopy(const std::string& text);  // ASCII rules, byte by byte

// One number as stream extraction reads it: leading white space skipped,
// reading stops at the first character that cannot continue the number.
// False when no number could be read (out is then 0) or it does not fit.
bool ReadUnsigned(const std::string& text, uint32_t& out);
bool ReadInt(const std::string& text, int32_t& out);
uint32_t TextToUnsigned(const std::string& text);
int32_t TextToInt(const std::string& text);

}  // namespace pv5bg
