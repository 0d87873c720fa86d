// The crash logger: debug events of the player while attached as its debugger.
#pragma once

namespace pv5bg {

// Takes the pending debug events and logs them (100 ms timer).
void PumpDebugEvents();

}  // namespace pv5bg
