// The scripted debug events and records shared by both debugger backends.
#pragma once
#include "platform/debugger.h"

namespace pf::detail {

bool TakeScriptedDebugEvent(DebugEvent& out);
bool FindScriptedExceptionRecord(uint64_t address, ExceptionInfo& out);
// True while the last event taken came from the script (it is continued there).
bool LastEventWasScripted();

}  // namespace pf::detail
