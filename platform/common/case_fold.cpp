/*
 * Compares UTF-16 names unit by unit after folding both sides to upper case, so equality and
 * wildcard matching treat case alike.
 */
#include "case_fold.h"

namespace pf::detail {

char16_t FoldCase(char16_t u) {
  if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - 32);
  // 0xF7 is the division sign; subtracting 32 would make it equal to the multiplication sign,
  // 0xD7.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 32);
  switch (u) {
    case 0xFF: return 0x178;
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    default: return u;
  }
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

namespace {
bool Match(const std::u16string& pat, size_t pi, const std::u16string& name, size_t ni) {
  while (pi < pat.size()) {
    const char16_t c = pat[pi];
    if (c == u'*') {
      while (pi < pat.size() && pat[pi] == u'*') ++pi;
      if (pi == pat.size()) return true;
      for (size_t k = ni; k <= name.size(); ++k)
        if (Match(pat, pi, name, k)) return true;
      return false;
    }
    // With the name used up, only a literal ".*" may remain: "*.*" matches "readme" once the star
    // has taken all six letters.
    if (ni == name.size()) return pat.compare(pi, std::u16string::npos, u".*") == 0;
    if (c != u'?' && FoldCase(c) != FoldCase(name[ni])) return false;
    ++pi;
    ++ni;
  }
  return ni == name.size();
}
}  // namespace

bool WildcardMatch(const std::u16string& pattern, const std::u16string& name) {
  return Match(pattern, 0, name, 0);
}

}  // namespace pf::detail
