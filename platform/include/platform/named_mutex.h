// Named mutexes used as single-run guards: a name exists while any process
// holds a handle to it. The posix backend keeps a shared lock on a file per
// name under $PV_MUTEX_DIR (default /tmp/pv-mutexes), so it works across
// processes as well as within one.
#pragma once
#include <cstdint>
#include <string>

namespace pf {

class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Creates (not owned) or opens the mutex `name`; `existed` tells whether
  // another handle held it already. False when it cannot be created.
  bool Create(const std::string& name, bool& existed);
  bool IsOpen() const { return handle_ != 0; }
  void Close();

 private:
  uintptr_t handle_ = 0;
};

}  // namespace pf
