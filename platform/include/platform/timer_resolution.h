// The system timer resolution, raised for the life of a program so that
// short sleeps and polls keep their length.
#pragma once
#include <cstdint>

namespace pf {

// Asks for a timer resolution of `ms` milliseconds; false when refused
// (0 is always refused). Every granted request is ended by EndTimerPeriod.
bool BeginTimerPeriod(uint32_t ms);
bool EndTimerPeriod(uint32_t ms);
// Requests granted and not yet ended by this process.
uint32_t TimerPeriodRequests();

}  // namespace pf
