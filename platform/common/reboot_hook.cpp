// Request counting and the test hook, shared by both reboot backends.
#include "reboot_hook.h"

namespace pf {
namespace detail {
namespace {
RebootHook g_hook;
uint32_t g_requests = 0;
}  // namespace

bool TakeRebootByHook(RebootMethod method, bool& answer) {
  if (!g_hook) return false;
  ++g_requests;
  answer = g_hook(method);
  return true;
}

void CountRebootRequest() { ++g_requests; }

}  // namespace detail

void SetRebootHook(RebootHook hook) { detail::g_hook = std::move(hook); }
uint32_t RebootRequestCount() { return detail::g_requests; }

}  // namespace pf
