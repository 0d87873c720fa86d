// Local time with milliseconds, a monotonic millisecond tick, sleep.
#pragma once
#include <cstdint>

namespace pf {

struct LocalTime {
  int year, month, day_of_week, day, hour, minute, second, millisecond;
};

LocalTime GetLocalTime();
LocalTime GetUtcTime();
uint64_t GetUtcFileTime();    // 100 ns since 1601-01-01 UTC
uint64_t GetLocalFileTime();  // the same scale, local time
bool FileTimeToFields(uint64_t filetime, LocalTime& out);
bool FieldsToFileTime(const LocalTime& fields, uint64_t& out);  // false for an invalid date
uint64_t TickMs();            // monotonic milliseconds
void SleepMs(uint32_t ms);

// Test hook, both backends: sleeps and ticks run `scale` times faster
// (scale 10 makes SleepMs(1000) sleep 100 ms and TickMs advance 10 per ms).
void SetTimeScale(uint32_t scale);
uint32_t TimeScale();

}  // namespace pf
