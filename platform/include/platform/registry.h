// Registry keys and values. The posix backend keeps an in-process registry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

enum class RegistryRoot { LocalMachine, CurrentUser };
enum class RegistryOpen { Failed, Created, Existed };
enum class RegistryType : uint32_t { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

// A key opened by creating it, with full access.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Creates the key when it is missing; tells whether it existed before.
  RegistryOpen Create(RegistryRoot root, const std::string& path);
  bool IsOpen() const { return handle_ != 0; }
  void Close();

  // A plain string value (RegistryType::String). The stored bytes end at
  // their first NUL or at their size, whichever comes first, so a value
  // stored without its terminating NUL is never read past its end.
  bool QueryString(const std::string& name, std::string& out) const;
  // The value's type, None when it is missing.
  RegistryType QueryType(const std::string& name) const;

  bool SetString(const std::string& name, const std::string& value);
  bool SetDword(const std::string& name, uint32_t value);
  // Raw bytes of any type, exactly as given (tests store strings without NUL).
  bool SetBytes(const std::string& name, RegistryType type, const std::vector<uint8_t>& bytes);
  bool DeleteValue(const std::string& name);

 private:
  uintptr_t handle_ = 0;
};

// Deletes a key that has no subkeys; true when it is gone.
bool DeleteRegistryKey(RegistryRoot root, const std::string& path);

// Posix test hook: opening keys with full access fails (as for a user
// without administrative rights). No effect on win32.
void SetRegistryAccessDenied(bool denied);

}  // namespace pf
