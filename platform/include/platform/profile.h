// Profile (INI) files with the Win32 semantics: section and key names matched
// without case, values trimmed and surrounding quotes removed, defaults,
// truncation to the caller's buffer, double-NUL lists, whole-section reads,
// writes that create the file, section and key; ANSI and UTF-16LE (BOM) files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pf {

// As GetPrivateProfileStringA. section == nullptr lists section names,
// key == nullptr lists the section's keys (double-NUL terminated; when there
// are none, the default is copied instead). Returns the number of characters
// copied, not counting the terminating NUL; on truncation size - 1 (value) or
// size - 2 (lists; a list that fits with no unit to spare also counts as cut).
// def == nullptr means "", and trailing spaces of def are dropped. A path
// without a folder is taken from the Windows folder on win32 and from the
// current folder on posix: callers pass full paths.
uint32_t ProfileGetString(const char* section, const char* key, const char* def,
                          char* out, uint32_t size, const char* path);
uint32_t ProfileGetStringW(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                           wchar_t* out, uint32_t size, const wchar_t* path);
// As GetPrivateProfileIntA: def when the key is missing or empty, else the
// value's leading number (optional sign; decimal, or 0x/0o/0b prefixed), 0
// when it does not start with one; wraps to 32 bits.
uint32_t ProfileGetInt(const char* section, const char* key, int def, const char* path);
// As GetPrivateProfileSectionA: "key=value\0...\0\0". Returns characters copied
// (size - 2 on truncation).
uint32_t ProfileGetSection(const char* section, char* out, uint32_t size, const char* path);
// As WritePrivateProfileStringA: value == nullptr deletes the key, key == nullptr
// deletes the section.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path);
bool ProfileWriteStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                         const wchar_t* path);

}  // namespace pf
