/*
 * Turns on this process's shutdown privilege and asks Windows for a planned restart. RequestReboot
 * does not enable the privilege itself, so EnableShutdownPrivilege comes first; a hook can answer
 * the request before Windows is asked.
 */
#include "platform/reboot.h"

#include <windows.h>

#include "../common/reboot_hook.h"

namespace pf {

bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges{};
  bool ok = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid) != 0;
  if (ok) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges returns nonzero even when the token lacks the privilege; only the last
    // error shows that, so both are checked.
    ok = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) != 0 &&
         GetLastError() == ERROR_SUCCESS;
  }
  CloseHandle(token);
  return ok;
}

bool RequestReboot(RebootMethod method) {
  bool answer = false;
  if (detail::TakeRebootByHook(method, answer)) return answer;
  const DWORD kPlanned = 0x80000000;  // SHTDN_REASON_FLAG_PLANNED
  if (method == RebootMethod::ExitWindows) return ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, kPlanned) == 1;
  return InitiateSystemShutdownExA(nullptr, nullptr, 0, TRUE, TRUE, kPlanned) == 1;
}

}  // namespace pf
