// Process exit for fatal errors, through a hook tests can catch.
#pragma once
#include <functional>

namespace pf {

// Ends the process with `code` unless a hook is set; the hook may throw to
// unwind a test. Does not return when no hook is set.
void FatalExit(int code);
using FatalExitHook = std::function<void(int code)>;
void SetFatalExitHook(FatalExitHook hook);

}  // namespace pf
