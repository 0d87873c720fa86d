// A clock that tests set and advance by hand.
#pragma once
#include <cstdint>

#include "platform/clock.h"
#include "supervisor/clock_source.h"

namespace pv5bg::test {

// FILETIME of a calendar time (local or UTC alike).
inline FileTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                   int ms = 0) {
  uint64_t out = 0;
  pf::FieldsToFileTime(pf::LocalTime{year, month, 0, day, hour, minute, second, ms}, out);
  return static_cast<FileTime>(out);
}

class FakeClock final : public ClockSource {
 public:
  FakeClock() { SetClockSource(this); }
  ~FakeClock() override { SetClockSource(nullptr); }

  FileTime UtcNow() override { return utc; }
  FileTime LocalNow() override { return local; }
  uint32_t TickCount() override { return tick; }

  // Moves all three clocks forward together.
  void AdvanceMs(uint32_t ms) {
    utc += static_cast<FileTime>(ms) * kUnitsPerMs;
    local += static_cast<FileTime>(ms) * kUnitsPerMs;
    tick += ms;
  }

  FileTime utc = At(2011, 5, 3, 12, 7, 9, 45);
  FileTime local = At(2011, 5, 3, 14, 7, 9, 45);
  uint32_t tick = 1000;
};

}  // namespace pv5bg::test
