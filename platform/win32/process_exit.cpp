// Win32 fatal exit.
#include <windows.h>

#include <cstdio>

#include "../common/backend.h"

namespace pf::detail {

void NativeExit(int code) {
  std::fflush(nullptr);
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace pf::detail
