// Fatal exit through a hook tests can catch, shared by both backends.
#include <mutex>

#include "platform/process_exit.h"
#include "backend.h"

namespace pf {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

FatalExitHook& Hook() {
  static FatalExitHook hook;
  return hook;
}

}  // namespace

void FatalExit(int code) {
  FatalExitHook hook;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    hook = Hook();
  }
  if (hook) {
    hook(code);
    return;
  }
  detail::NativeExit(code);
}

void SetFatalExitHook(FatalExitHook hook) {
  std::lock_guard<std::mutex> lock(HookMutex());
  Hook() = std::move(hook);
}

}  // namespace pf
