// Win32 clock: GetLocalTime/GetSystemTime, QueryPerformanceCounter ticks, Sleep.
#include <windows.h>

#include "platform/clock.h"
#include "../common/backend.h"

namespace pf {
namespace {

LocalTime FromSystemTime(const SYSTEMTIME& st) {
  LocalTime t{};
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day_of_week = st.wDayOfWeek;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return t;
}

// Joins the two 32-bit halves: high 1 and low 2 give 0x100000002.
uint64_t FromFileTime(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

LocalTime GetLocalTime() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return FromSystemTime(st);
}

LocalTime GetUtcTime() {
  SYSTEMTIME st;
  ::GetSystemTime(&st);
  return FromSystemTime(st);
}

uint64_t GetUtcFileTime() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  return FromFileTime(ft);
}

uint64_t GetLocalFileTime() {
  // Goes through SYSTEMTIME, so the result has whole milliseconds only.
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  FILETIME ft;
  if (!::SystemTimeToFileTime(&st, &ft)) return GetUtcFileTime();
  return FromFileTime(ft);
}

namespace detail {

uint64_t RawTickUs() {
  // Asked for once and kept. The value 0 means there is no usable counter, and the tick count in
  // milliseconds is scaled up instead.
  static const uint64_t frequency = [] {
    LARGE_INTEGER f;
    return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 0;
  }();
  if (frequency == 0) return ::GetTickCount64() * 1000;
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  const uint64_t count = static_cast<uint64_t>(now.QuadPart);
  // Whole seconds and the rest are scaled apart, because count * 1000000 could overflow 64 bits.
  // With frequency 10000000, a count of 25000000 gives 2000000 + 500000 microseconds.
  return count / frequency * 1000000 + count % frequency * 1000000 / frequency;
}

// Sleep has millisecond steps; a partial millisecond rounds up so a scaled
// sleep never turns into a busy loop.
void RawSleepUs(uint64_t us) {
  // 1001 microseconds become 2 ms. The cap below stays under 0xFFFFFFFF, which Sleep takes as
  // forever.
  const uint64_t ms = (us + 999) / 1000;
  ::Sleep(ms > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<DWORD>(ms));
}

}  // namespace detail
}  // namespace pf
