// Posix fatal exit: flush what was written, then end without running
// destructors (as ExitProcess leaves C++ statics alone).
#include <unistd.h>

#include <cstdio>

#include "../common/backend.h"

namespace pf::detail {

void NativeExit(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace pf::detail
