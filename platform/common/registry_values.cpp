// Typed value writers over RegistryKey::SetBytes, shared by both backends.
#include "platform/registry.h"

namespace pf {

bool RegistryKey::SetString(const std::string& name, const std::string& value) {
  std::vector<uint8_t> bytes(value.begin(), value.end());
  bytes.push_back(0);
  return SetBytes(name, RegistryType::String, bytes);
}

bool RegistryKey::SetDword(const std::string& name, uint32_t value) {
  std::vector<uint8_t> bytes(4);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return SetBytes(name, RegistryType::Dword, bytes);
}

}  // namespace pf
