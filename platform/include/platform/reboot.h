// Forced reboot of the machine with the shutdown privilege. The posix
// backend records each request and never reboots; on both backends a test
// hook takes every request instead of the system.
#pragma once
#include <cstdint>
#include <functional>

namespace pf {

enum class RebootMethod {
  ExitWindows,     // reboot, forcing hung applications to close
  SystemShutdown,  // shutdown of the local machine with reboot, applications forced closed
};

// Enables the shutdown privilege in the process token; false when it cannot.
bool EnableShutdownPrivilege();
// Asks for a reboot with the planned-shutdown reason; true when accepted.
bool RequestReboot(RebootMethod method);

// Test hook: when set, RequestReboot returns its answer and calls no system.
using RebootHook = std::function<bool(RebootMethod)>;
void SetRebootHook(RebootHook hook);
// Requests seen by the posix backend (or by the hook on either backend).
uint32_t RebootRequestCount();

}  // namespace pf
