// Case folding of UTF-16 text for matching names the way Windows does for
// the 1252 repertoire: ASCII, Latin-1 and the 1252 extras (S/Z caron, OE, Y
// diaeresis). Internal to the platform layer.
#pragma once
#include <string>

namespace pf::detail {

char16_t FoldCase(char16_t unit);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
// File-name wildcards: '*' any run, '?' one unit, without case; a trailing
// ".*" also matches a name without extension, so "*.*" matches every name.
bool WildcardMatch(const std::u16string& pattern, const std::u16string& name);

}  // namespace pf::detail
