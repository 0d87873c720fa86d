// Bookkeeping shared by both timer-resolution backends.
#pragma once
#include <cstdint>

namespace pf::detail {

inline uint32_t& TimerPeriodCount() {
  static uint32_t count = 0;
  return count;
}

}  // namespace pf::detail
