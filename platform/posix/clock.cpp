// Posix clock: wall time from CLOCK_REALTIME, ticks from CLOCK_MONOTONIC.
#include <time.h>

#include <cerrno>

#include "platform/clock.h"
#include "../common/backend.h"

namespace pf {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

timespec Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts;
}

// struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
// 2024, month 1.
LocalTime FromTm(const tm& t, long nsec) {
  LocalTime out{};
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day_of_week = t.tm_wday;
  out.day = t.tm_mday;
  out.hour = t.tm_hour;
  out.minute = t.tm_min;
  out.second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second reads as :59
  out.millisecond = static_cast<int>(nsec / 1000000);
  return out;
}

// File times count 100 ns units from 1601, so 1 s and 500 ns after the Unix epoch is 10000000 + 5
// on top of the constant.
uint64_t ToFileTime(const timespec& ts) {
  return static_cast<uint64_t>(ts.tv_sec) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100 +
         kUnixEpochAsFileTime;
}

}  // namespace

LocalTime GetLocalTime() {
  const timespec ts = Now(CLOCK_REALTIME);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  return FromTm(t, ts.tv_nsec);
}

LocalTime GetUtcTime() {
  const timespec ts = Now(CLOCK_REALTIME);
  tm t{};
  gmtime_r(&ts.tv_sec, &t);
  return FromTm(t, ts.tv_nsec);
}

uint64_t GetUtcFileTime() { return ToFileTime(Now(CLOCK_REALTIME)); }

uint64_t GetLocalFileTime() {
  const timespec ts = Now(CLOCK_REALTIME);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  // tm_gmtoff is negative west of Greenwich. The product is taken signed, and its unsigned cast
  // wraps, so adding it subtracts: -3600 s moves the result back by 36000000000 units.
  return ToFileTime(ts) + static_cast<uint64_t>(static_cast<int64_t>(t.tm_gmtoff) * 10000000);
}

namespace detail {

uint64_t RawTickUs() {
  const timespec ts = Now(CLOCK_MONOTONIC);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000ull + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

void RawSleepUs(uint64_t us) {
  timespec left{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  // When a signal interrupts the sleep, nanosleep leaves the remaining time in left, so the loop
  // sleeps only the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace detail
}  // namespace pf
