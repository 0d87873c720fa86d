/*
 * Owns one handle to a named mutex and reports whether the name already existed.
 */
#include "platform/named_mutex.h"

#include <windows.h>

namespace pf {

NamedMutex::~NamedMutex() { Close(); }

bool NamedMutex::Create(const std::string& name, bool& existed) {
  Close();
  // CreateMutexA also succeeds for an existing name and only the last error tells, so a stale one
  // is cleared first.
  SetLastError(ERROR_SUCCESS);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!mutex) return false;
  handle_ = reinterpret_cast<uintptr_t>(mutex);
  return true;
}

void NamedMutex::Close() {
  if (!handle_) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = 0;
}

}  // namespace pf
