#include "supervisor/crash_logger.h"

namespace pv5bg {

void PumpDebugEvents() {}

}  // namespace pv5bg
