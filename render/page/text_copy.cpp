/*
 * Copies texts into fixed-size fields, either zero-padding the whole field or writing just the
 * text and a terminator. CopyFaceName uses the padding form, so a name that fills its field ends
 * without a terminator.
 */
#include "render/page/text_copy.h"

#include <cstdint>
#include <cstring>

void CopyText(char* destination, const char* source, size_t n) {
  size_t i = 0;
  if (source) {
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  }
  for (; i < n; ++i) destination[i] = '\0';
}

bool CopyTextTerminated(char* destination, const char* source, size_t size) {
  if (size == 0) return false;
  // "hello" with size 5 measures 5, so "hell" is stored and the result is false.
  size_t n = source ? strnlen(source, size) : 0;
  bool fits = n < size;
  if (!fits) n = size - 1;
  std::memcpy(destination, source ? source : "", n);
  destination[n] = '\0';
  return fits;
}

// The destination needs room for 260 characters.
void CopyFaceName(char* destination, const unsigned char* header) {
  uint32_t long_name_words = static_cast<uint32_t>(header[32]) | (static_cast<uint32_t>(header[33]) << 8) |
                             (static_cast<uint32_t>(header[34]) << 16) |
                             (static_cast<uint32_t>(header[35]) << 24);
  if (long_name_words != 0) {
    CopyText(destination, reinterpret_cast<const char*>(header + 2 * static_cast<size_t>(long_name_words)), 260);
  } else {
    CopyText(destination, reinterpret_cast<const char*>(header), 16);
  }
}
