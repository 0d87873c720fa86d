/*
 * Keeps at most one DLL loaded per object: loading first releases the previous one, and lookups
 * answer null while nothing is loaded.
 */
#include "platform/loadable_module.h"

#include <windows.h>

namespace pf {

bool LoadableModule::Load(const std::string& path) {
  Unload();
  std::string native = path;
  // A path such as /opt/a.dll becomes Z:\opt\a.dll.
  if (!native.empty() && native[0] == '/') native = "Z:" + native;  // wine's view of the host
  for (char& c : native)
    if (c == '/') c = '\\';
  handle_ = LoadLibraryA(native.c_str());
  return handle_ != nullptr;
}

void LoadableModule::Unload() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

void* LoadableModule::Find(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

}  // namespace pf
