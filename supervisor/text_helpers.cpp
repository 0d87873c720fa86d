/*
 * Splits Windows paths, trims and lower-cases text, and reads numbers out of settings text. Both
 * typed readers end in one stream-based template that writes 0 on failure, and the two TextTo
 * functions wrap them for callers that need no success flag.
 */
#include "supervisor/text_helpers.h"

#include <sstream>

namespace pv5bg {

std::string GetFileNamePart(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFolderPart(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string TrimChars(const std::string& text, const std::string& set) {
  const size_t first = text.find_first_not_of(set);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

std::string TrimBlanks(const std::string& text) { return TrimChars(text, " \t\n"); }

std::string ToLowerCopy(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

template <typename T>
bool ReadNumber(const std::string& text, T& out) {
  std::istringstream in(text);
  // The classic locale has no digit grouping, so "1,000" reads as 1 whatever the global locale is.
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  if (in.fail()) {
    // A number that does not fit also fails the stream, which leaves the nearest limit in value;
    // out gets 0 instead.
    out = 0;
    return false;
  }
  out = value;
  return true;
}

}  // namespace

bool ReadUnsigned(const std::string& text, uint32_t& out) {
  // Extraction into an unsigned type would accept "-1" as its wrapped value.
  const size_t first = text.find_first_not_of(" \f\n\r\t\v");
  if (first != std::string::npos && text[first] == '-') {
    out = 0;
    return false;
  }
  return ReadNumber(text, out);
}

bool ReadInt(const std::string& text, int32_t& out) { return ReadNumber(text, out); }

uint32_t TextToUnsigned(const std::string& text) {
  uint32_t value = 0;
  // The result can be ignored because a failed read leaves 0, so "abc" and "0" look alike here.
  ReadUnsigned(text, value);
  return value;
}

int32_t TextToInt(const std::string& text) {
  int32_t value = 0;
  ReadInt(text, value);
  return value;
}

}  // namespace pv5bg
