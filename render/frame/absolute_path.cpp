/*
 * Builds the path in a string and copies it out only if it fits with its NUL. With size 0, nothing
 * is written.
 */
#include <cstring>
#include <string>

#include "render/frame/absolute_path.h"

bool MakeAbsolutePath(const char* path, const char* directory, char* out, size_t size) {
  if (size == 0) return false;
  std::string p = path ? path : "";
  std::string d = directory ? directory : "";
  std::string result;
  if (p.size() >= 2 && p[1] == ':') {
    // Skips a backslash after the colon, so "C:\x" and "C:x" both give "C:\x".
    size_t rest = p.size() > 2 && p[2] == '\\' ? 3 : 2;
    result = p.substr(0, 1) + ":\\" + p.substr(rest);
  } else if (!p.empty() && p[0] == '\\') {
    result = (d.empty() ? std::string() : d.substr(0, 1) + ":") + p;
  } else {
    result = p.empty() ? d : d + "\\" + p;
  }
  // Joined paths must fit the caller's buffer; an overflow is a failure.
  if (result.size() >= size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}
