// The crash logger: debug events of the player while attached as its debugger.
#pragma once
#include <string>

#include "platform/debugger.h"

namespace pv5bg {

// Takes up to 100 pending debug events, logs each as a block and continues
// it (exceptions as not handled); 100 ms timer.
void PumpDebugEvents();
// One exception record and its chain, read from the player through the
// debug interface, each line prefixed by `indent` blanks.
void LogExceptionRecord(uint32_t process_id, const pf::ExceptionInfo& record, int indent);
std::string ExceptionTypeText(uint32_t code);

}  // namespace pv5bg
