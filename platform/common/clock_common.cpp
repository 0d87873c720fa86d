// Calendar conversions and the test time scale, shared by both backends.
#include <mutex>

#include "platform/clock.h"
#include "backend.h"

namespace pf {
namespace {

constexpr uint64_t kTicksPerMs = 10000;      // FILETIME units per millisecond
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date (civil-from-days inverse).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count towards the previous year, so a leap day is the last day of the
  // shifted year.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years: -1 gives era -1, not
  // 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months run from March as 0, so 1 April gives (153 + 2) / 5 = 31 days before it.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing: day 1460, a 29 February, gives 1459 / 365
  // = 3 and stays in year 3.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Scaled time is the scaled anchor plus the raw time since the raw anchor times the scale; the
// mutex keeps the three values consistent.
struct TimeScaleState {
  std::mutex mutex;
  uint32_t scale = 1;
  uint64_t anchor_raw_us = 0;     // raw tick when the scale last changed
  uint64_t anchor_scaled_us = 0;  // scaled tick at that moment
};

TimeScaleState& Scale() {
  static TimeScaleState state;
  return state;
}

}  // namespace

bool FileTimeToFields(uint64_t filetime, LocalTime& out) {
  if (filetime >= 0x8000000000000000ull) return false;
  const int64_t ms = static_cast<int64_t>(filetime / kTicksPerMs);
  const int64_t days = ms / kMsPerDay;
  const int64_t rest = ms % kMsPerDay;
  CivilFromDays(days - kDays1601To1970, out.year, out.month, out.day);
  out.day_of_week = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.hour = static_cast<int>(rest / 3600000);
  out.minute = static_cast<int>(rest / 60000 % 60);
  out.second = static_cast<int>(rest / 1000 % 60);
  out.millisecond = static_cast<int>(rest % 1000);
  return true;
}

bool FieldsToFileTime(const LocalTime& f, uint64_t& out) {
  // The month is checked before DaysInMonth uses it as an index, and the 1601 floor keeps the day
  // count from being negative at the unsigned cast.
  if (f.year < 1601 || f.year > 30827 || f.month < 1 || f.month > 12) return false;
  if (f.day < 1 || f.day > DaysInMonth(f.year, f.month)) return false;
  if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 ||
      f.second > 59 || f.millisecond < 0 || f.millisecond > 999)
    return false;
  const int64_t days = DaysFromCivil(f.year, f.month, f.day) + kDays1601To1970;
  const int64_t ms = ((days * 24 + f.hour) * 60 + f.minute) * 60000 + f.second * 1000 + f.millisecond;
  out = static_cast<uint64_t>(ms) * kTicksPerMs;
  return true;
}

uint64_t TickMs() {
  TimeScaleState& s = Scale();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Read under the lock, so that no anchor set in the meantime can exceed it and wrap the unsigned
  // difference.
  const uint64_t now = detail::RawTickUs();
  return (s.anchor_scaled_us + (now - s.anchor_raw_us) * s.scale) / 1000;
}

void SleepMs(uint32_t ms) {
  // At scale 10 a sleep of 1000 ms waits 100,000 raw microseconds; the divisor is at least 1
  // because SetTimeScale turns 0 into 1.
  detail::RawSleepUs(static_cast<uint64_t>(ms) * 1000 / TimeScale());
}

void SetTimeScale(uint32_t scale) {
  TimeScaleState& s = Scale();
  std::lock_guard<std::mutex> lock(s.mutex);
  const uint64_t now = detail::RawTickUs();
  // Time so far is banked at the old scale before the new one applies; otherwise TickMs would jump
  // by rescaling the past.
  s.anchor_scaled_us += (now - s.anchor_raw_us) * s.scale;
  s.anchor_raw_us = now;
  s.scale = scale == 0 ? 1 : scale;
}

uint32_t TimeScale() {
  TimeScaleState& s = Scale();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.scale;
}

}  // namespace pf
