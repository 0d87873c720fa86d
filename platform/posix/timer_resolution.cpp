// Linux timers need no raised resolution; the requests are only counted.
#include "platform/timer_resolution.h"

#include "../common/timer_period_count.h"

namespace pf {

bool BeginTimerPeriod(uint32_t ms) {
  if (ms == 0) return false;
  ++detail::TimerPeriodCount();
  return true;
}

bool EndTimerPeriod(uint32_t ms) {
  if (ms == 0 || detail::TimerPeriodCount() == 0) return false;
  --detail::TimerPeriodCount();
  return true;
}

uint32_t TimerPeriodRequests() { return detail::TimerPeriodCount(); }

}  // namespace pf
