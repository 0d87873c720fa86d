// Path text helpers shared by both backends.
#include "platform/files.h"

namespace pf {
namespace {
size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }
}  // namespace

// The separator itself is dropped: "C:\a\b.txt" gives "C:\a", but "C:\x" gives "C:".
std::string PathFolder(const std::string& path) {
  size_t sep = LastSeparator(path);
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string PathFileName(const std::string& path) {
  size_t sep = LastSeparator(path);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Searches the file name only, so the dot in "a.b\c" does not count. The result includes the dot.
std::string PathExtension(const std::string& path) {
  std::string name = PathFileName(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string PathJoin(const std::string& folder, const std::string& name) {
  // back() needs a non-empty string, and a leading separator would change a relative name into a
  // rooted path.
  if (folder.empty()) return name;
  char last = folder.back();
  if (last == '\\' || last == '/') return folder + name;
  return folder + "\\" + name;
}

}  // namespace pf
