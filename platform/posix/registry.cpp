// An in-process registry: keys by lower-cased path, values by lower-cased name.
#include "platform/registry.h"

#include <map>
#include <mutex>

namespace pf {
namespace {

struct Value {
  RegistryType type;
  std::vector<uint8_t> bytes;
};

struct Key {
  std::map<std::string, Value> values;
};

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The lock guards everything here. Open handles map to a key's name rather than to the Key, so a
// key deleted while open is simply not found instead of leaving a dangling pointer.
struct Store {
  std::mutex lock;
  std::map<std::string, Key> keys;  // "hklm\\software\\..." lower case
  std::map<uintptr_t, std::string> open;
  uintptr_t next_handle = 1;
  bool denied = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

// Joins root and path into one map key: LocalMachine with "Software\Demo\" gives
// "hklm\software\demo", so case and trailing backslashes make no difference.
std::string KeyName(RegistryRoot root, const std::string& path) {
  std::string name = root == RegistryRoot::LocalMachine ? "hklm" : "hkcu";
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
  return name + "\\" + Lower(trimmed);
}

// Needs the lock held. Handle 0 finds nothing, because handles are numbered from 1, so methods on
// a closed RegistryKey fail here.
Key* Find(Store& store, uintptr_t handle) {
  auto open = store.open.find(handle);
  if (open == store.open.end()) return nullptr;
  auto key = store.keys.find(open->second);
  return key == store.keys.end() ? nullptr : &key->second;
}

}  // namespace

RegistryKey::~RegistryKey() { Close(); }

RegistryOpen RegistryKey::Create(RegistryRoot root, const std::string& path) {
  // Must come before the lock is taken, since Close locks the same non-recursive mutex. A refused
  // Create therefore still leaves this object closed.
  Close();
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  if (store.denied) return RegistryOpen::Failed;
  const std::string name = KeyName(root, path);
  const bool existed = store.keys.count(name) != 0;
  // Adds an empty key if there was none and leaves existing values alone. Parent keys are not
  // added.
  store.keys[name];
  handle_ = store.next_handle++;
  store.open[handle_] = name;
  return existed ? RegistryOpen::Existed : RegistryOpen::Created;
}

void RegistryKey::Close() {
  if (!handle_) return;
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  // Only the handle goes; the key and its values stay for the next Create.
  store.open.erase(handle_);
  handle_ = 0;
}

bool RegistryKey::QueryString(const std::string& name, std::string& out) const {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  Key* key = Find(store, handle_);
  if (!key) return false;
  auto value = key->values.find(Lower(name));
  if (value == key->values.end() || value->second.type != RegistryType::String) return false;
  const std::vector<uint8_t>& bytes = value->second.bytes;
  // Stops at the first NUL, so a stored terminator is not returned; bytes without one are taken
  // whole.
  size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
  return true;
}

RegistryType RegistryKey::QueryType(const std::string& name) const {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  Key* key = Find(store, handle_);
  if (!key) return RegistryType::None;
  auto value = key->values.find(Lower(name));
  return value == key->values.end() ? RegistryType::None : value->second.type;
}

bool RegistryKey::SetBytes(const std::string& name, RegistryType type, const std::vector<uint8_t>& bytes) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  Key* key = Find(store, handle_);
  if (!key) return false;
  key->values[Lower(name)] = Value{type, bytes};
  return true;
}

bool RegistryKey::DeleteValue(const std::string& name) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  Key* key = Find(store, handle_);
  return key && key->values.erase(Lower(name)) == 1;
}

bool DeleteRegistryKey(RegistryRoot root, const std::string& path) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  const std::string name = KeyName(root, path);
  for (const auto& entry : store.keys) {
    // A key with subkeys is not deleted. Comparing with the backslash included keeps "hklm\ab"
    // from counting as a subkey of "hklm\a".
    if (entry.first.size() > name.size() && entry.first.compare(0, name.size() + 1, name + "\\") == 0) return false;
  }
  // A key that was not there also counts as deleted. Handles still open on the name find nothing
  // until it is created again.
  store.keys.erase(name);
  return true;
}

void SetRegistryAccessDenied(bool denied) {
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  // Consulted only by Create, so keys that are already open keep working.
  store.denied = denied;
}

}  // namespace pf
