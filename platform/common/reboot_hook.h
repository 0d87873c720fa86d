#pragma once
#include "platform/reboot.h"

namespace pf::detail {

// True when the hook took the request; its answer in `answer`.
bool TakeRebootByHook(RebootMethod method, bool& answer);
void CountRebootRequest();

}  // namespace pf::detail
