// Loading a shared library (DLL or .so) by path and finding its exports by name,
// as the player loads the libraries.
#pragma once
#include <string>

namespace pf {

class LoadableModule {
 public:
  LoadableModule() = default;
  explicit LoadableModule(const std::string& path) { Load(path); }
  ~LoadableModule() { Unload(); }
  LoadableModule(const LoadableModule&) = delete;
  LoadableModule& operator=(const LoadableModule&) = delete;

  // Path as the host names it (a host path on posix; on win32 a host absolute path
  // "/x/y" is taken through drive Z:, as wine maps the host). False when it fails.
  bool Load(const std::string& path);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  // Address of an exported symbol, null when missing.
  void* Find(const char* name) const;
  template <typename F>
  F FindFunction(const char* name) const {
    return reinterpret_cast<F>(Find(name));
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace pf
