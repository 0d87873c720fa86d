// No debugging on the stand-in: only scripted events and records.
#include "platform/debugger.h"

#include "../common/debug_script.h"

namespace pf {

bool DebugAttach(uint32_t) { return false; }
bool DebugDetach(uint32_t) { return false; }
bool WaitDebugEvent(DebugEvent& out, uint32_t) { return detail::TakeScriptedDebugEvent(out); }
bool ContinueDebugEvent(const DebugEvent&) { return detail::LastEventWasScripted(); }
bool ReadDebuggeeExceptionRecord(uint32_t, uint64_t address, ExceptionInfo& out) {
  return detail::FindScriptedExceptionRecord(address, out);
}
void CloseDebugFileHandle(uint64_t) {}

}  // namespace pf
