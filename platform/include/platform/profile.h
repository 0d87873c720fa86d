// Profile (INI) files with the Win32 semantics: section and key names matched
// without case, values trimmed and surrounding quotes removed, defaults,
// truncation to the caller's buffer, double-NUL lists, whole-section reads,
// writes that create the file, section and key; ANSI and UTF-16LE (BOM) files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pf {

// As GetPrivateProfileStringA. section == nullptr lists section names,
// key == nullptr lists the section's keys (double-NUL terminated). Returns the
// number of characters copied, not counting the terminating NUL; on truncation
// size - 1 (value) or size - 2 (lists). def == nullptr means "".
uint32_t ProfileGetString(const char* section, const char* key, const char* def,
                          char* out, uint32_t size, const char* path);
uint32_t ProfileGetStringW(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                           wchar_t* out, uint32_t size, const wchar_t* path);
// As GetPrivateProfileIntA: leading decimal number of the value, else def.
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
