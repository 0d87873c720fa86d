// Win32 profile files: the GetPrivateProfileString family itself.
#include <windows.h>

#include "platform/profile.h"

namespace pf {

// A null section or key asks for a list of names, each ended by a NUL, with one more NUL after the
// last. The count leaves out the terminator; a single value that does not fit is cut and gives
// size - 1.
uint32_t ProfileGetString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* path) {
  return ::GetPrivateProfileStringA(section, key, def, out, size, path);
}

uint32_t ProfileGetStringW(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                           wchar_t* out, uint32_t size, const wchar_t* path) {
  return ::GetPrivateProfileStringW(section, key, def, out, size, path);
}

// The result is unsigned, so a def of -1 comes back as 4294967295 when the key is missing.
uint32_t ProfileGetInt(const char* section, const char* key, int def, const char* path) {
  return ::GetPrivateProfileIntA(section, key, def, path);
}

uint32_t ProfileGetSection(const char* section, char* out, uint32_t size, const char* path) {
  return ::GetPrivateProfileSectionA(section, out, size, path);
}

// A null value deletes the key, and a null key deletes the whole section.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path) {
  return ::WritePrivateProfileStringA(section, key, value, path) != FALSE;
}

bool ProfileWriteStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                         const wchar_t* path) {
  return ::WritePrivateProfileStringW(section, key, value, path) != FALSE;
}

}  // namespace pf
