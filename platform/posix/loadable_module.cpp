/*
 * Owns at most one dlopen handle, releasing the previous one before each load, and finds symbols
 * only while one is held.
 */
#include "platform/loadable_module.h"

#include <dlfcn.h>

namespace pf {

bool LoadableModule::Load(const std::string& path) {
  Unload();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void LoadableModule::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* LoadableModule::Find(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace pf
