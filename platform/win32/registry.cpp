/*
 * Reads and writes the values of one open registry key, and deletes keys by path. A RegistryKey
 * owns a single handle: Create closes the old one before it opens another, and Close or the
 * destructor releases it. While no key is open, queries and writes fail without calling Windows.
 */
#include "platform/registry.h"

#include <windows.h>

namespace pf {
namespace {

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
HKEY AsKey(uintptr_t handle) { return reinterpret_cast<HKEY>(handle); }

}  // namespace

RegistryKey::~RegistryKey() { Close(); }

RegistryOpen RegistryKey::Create(RegistryRoot root, const std::string& path) {
  Close();
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Opens an existing key or creates it along with missing parents. Full access is requested, so
  // the call fails where the user may only read.
  if (RegCreateKeyExA(RootKey(root), path.c_str(), 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return RegistryOpen::Failed;
  }
  handle_ = reinterpret_cast<uintptr_t>(key);
  return disposition == REG_OPENED_EXISTING_KEY ? RegistryOpen::Existed : RegistryOpen::Created;
}

void RegistryKey::Close() {
  if (!handle_) return;
  RegCloseKey(AsKey(handle_));
  handle_ = 0;
}

bool RegistryKey::QueryString(const std::string& name, std::string& out) const {
  if (!handle_) return false;
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer the call yields just type and size. Only REG_SZ is accepted; REG_EXPAND_SZ
  // fails.
  if (RegQueryValueExA(AsKey(handle_), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  // One spare NUL past the stored bytes: a value stored without its own NUL ends there.
  std::string buffer(static_cast<size_t>(size) + 1, '\0');
  // The limit is the size first reported, not the buffer's, so the spare NUL survives. A value
  // that grew between the two calls fails instead of being cut.
  DWORD got = size;
  if (RegQueryValueExA(AsKey(handle_), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &got) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  // Stored as "ab" plus NUL, got is 3 and end is 2; stored without the NUL, both are 2. Either way
  // the result is "ab".
  const size_t end = buffer.find('\0');
  out = buffer.substr(0, end < got ? end : got);
  return true;
}

RegistryType RegistryKey::QueryType(const std::string& name) const {
  DWORD type = 0;
  if (!handle_ || RegQueryValueExA(AsKey(handle_), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
    return RegistryType::None;
  }
  // The enum carries the Windows type number unchanged, and SetBytes casts it back the same way.
  return static_cast<RegistryType>(type);
}

bool RegistryKey::SetBytes(const std::string& name, RegistryType type, const std::vector<uint8_t>& bytes) {
  return handle_ && RegSetValueExA(AsKey(handle_), name.c_str(), 0, static_cast<DWORD>(type),
                                   bytes.empty() ? nullptr : bytes.data(),
                                   static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::string& name) {
  return handle_ && RegDeleteValueA(AsKey(handle_), name.c_str()) == ERROR_SUCCESS;
}

// A key that is already absent counts as deleted. RegDeleteKeyA refuses a key that still has
// subkeys.
bool DeleteRegistryKey(RegistryRoot root, const std::string& path) {
  const LONG result = RegDeleteKeyA(RootKey(root), path.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

void SetRegistryAccessDenied(bool) {}

}  // namespace pf
