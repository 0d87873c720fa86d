/*
 * Raises and restores the timer resolution while counting the requests still open. Each successful
 * BeginTimerPeriod needs an EndTimerPeriod with the same ms; the count does not remember the
 * values.
 */
#include "platform/timer_resolution.h"

#include <windows.h>
#include <mmsystem.h>

#include "../common/timer_period_count.h"

namespace pf {

bool BeginTimerPeriod(uint32_t ms) {
  if (ms == 0 || timeBeginPeriod(ms) != TIMERR_NOERROR) return false;
  ++detail::TimerPeriodCount();
  return true;
}

bool EndTimerPeriod(uint32_t ms) {
  if (ms == 0 || detail::TimerPeriodCount() == 0) return false;
  if (timeEndPeriod(ms) != TIMERR_NOERROR) return false;
  --detail::TimerPeriodCount();
  return true;
}

uint32_t TimerPeriodRequests() { return detail::TimerPeriodCount(); }

}  // namespace pf
