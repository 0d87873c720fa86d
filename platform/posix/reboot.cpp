// Never reboots: a request is only counted and refused.
#include "platform/reboot.h"

#include "../common/reboot_hook.h"

namespace pf {

bool EnableShutdownPrivilege() { return true; }

bool RequestReboot(RebootMethod method) {
  bool answer = false;
  if (detail::TakeRebootByHook(method, answer)) return answer;
  detail::CountRebootRequest();
  return false;
}

}  // namespace pf
