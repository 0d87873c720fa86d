// The supervisor's clock: system time, local time and the millisecond tick,
// read through one replaceable source so that tests can drive timelines.
#pragma once
#include <cstdint>

#include "supervisor/file_time.h"

namespace pv5bg {

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual FileTime UtcNow() = 0;
  virtual FileTime LocalNow() = 0;
  virtual uint32_t TickCount() = 0;  // milliseconds, wraps at 2^32
};

FileTime GetUtcNow();
FileTime GetLocalNow();
uint32_t GetTickCountMs();

// nullptr restores the system clock. The source must outlive its use.
void SetClockSource(ClockSource* source);

// A 1 ms system timer resolution for the program's life: the main loop's
// 10 ms pause and the polls rely on it.
void RaiseTimerResolution();
void RestoreTimerResolution();

}  // namespace pv5bg
