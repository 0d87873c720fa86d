/*
 * Pins down the platform clock: conversion between calendar fields and file times, refusal of
 * impossible dates, agreement of the wall-clock calls, and the tick with its sleep and scale. File
 * times count 100-nanosecond units from the start of 1601, so a millisecond is 10000 units and a
 * second 10000000. The tests on the live clock allow tolerances, as time passes between two
 * readings.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"

namespace {

struct CalendarCase {
  pf::LocalTime fields;  // year, month, day_of_week, day, hour, minute, second, ms
  uint64_t filetime;
};

TEST(Clock, ConvertsFileTimesAndCalendarFields) {
  // Weekdays count from Sunday as 0: 1 January 1601 was a Monday (1) and 1 January 1970 a Thursday
  // (4).
  const CalendarCase cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
      {{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000ull},
      {{2100, 3, 1, 1, 0, 0, 0, 0}, 157520160000000000ull},  // 2100 is no leap year
  };
  for (const CalendarCase& c : cases) {
    // Begins at 1, so that the first row, whose answer is 0, shows that the result was written.
    uint64_t ft = 1;
    ASSERT_TRUE(pf::FieldsToFileTime(c.fields, ft)) << c.fields.year;
    EXPECT_EQ(ft, c.filetime) << c.fields.year;
    pf::LocalTime back{};
    ASSERT_TRUE(pf::FileTimeToFields(c.filetime + 9999, back));  // sub-millisecond part dropped
    EXPECT_EQ(back.year, c.fields.year);
    EXPECT_EQ(back.month, c.fields.month);
    EXPECT_EQ(back.day, c.fields.day);
    EXPECT_EQ(back.day_of_week, c.fields.day_of_week) << c.fields.year;
    EXPECT_EQ(back.hour, c.fields.hour);
    EXPECT_EQ(back.minute, c.fields.minute);
    EXPECT_EQ(back.second, c.fields.second);
    EXPECT_EQ(back.millisecond, c.fields.millisecond);
  }
}

TEST(Clock, RefusesImpossibleDates) {
  // Each row breaks a single rule, so a check missing from the conversion fails its own row. The
  // last one lies a day before the first file time.
  const pf::LocalTime bad[] = {
      {2023, 2, 0, 29, 0, 0, 0, 0}, {2100, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
      {2024, 4, 0, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0},
      {2024, 1, 0, 1, 0, 60, 0, 0}, {2024, 1, 0, 1, 0, 0, 60, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
      {1600, 12, 0, 31, 0, 0, 0, 0},
  };
  for (const pf::LocalTime& t : bad) {
    uint64_t ft = 0;
    EXPECT_FALSE(pf::FieldsToFileTime(t, ft)) << t.year << "-" << t.month << "-" << t.day;
  }
  pf::LocalTime t{};
  // With the top bit set the value would be negative as a signed 64-bit number, and it must be
  // refused.
  EXPECT_FALSE(pf::FileTimeToFields(0x8000000000000000ull, t));
  pf::LocalTime leap{2024, 2, 0, 29, 0, 0, 0, 0};
  uint64_t ft = 0;
  EXPECT_TRUE(pf::FieldsToFileTime(leap, ft));
}

// The smaller value is subtracted from the larger, since an unsigned difference below 0 would wrap
// to a huge gap.
uint64_t Gap(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

TEST(Clock, WallClockFieldsAgreeWithFileTimes) {
  const uint64_t two_seconds = 20000000;
  uint64_t ft = 0;
  const pf::LocalTime local = pf::GetLocalTime();
  ASSERT_TRUE(pf::FieldsToFileTime(local, ft));
  EXPECT_LT(Gap(ft, pf::GetLocalFileTime()), two_seconds);
  const pf::LocalTime utc = pf::GetUtcTime();
  ASSERT_TRUE(pf::FieldsToFileTime(utc, ft));
  EXPECT_LT(Gap(ft, pf::GetUtcFileTime()), two_seconds);
  EXPECT_GE(utc.year, 2020);
  // Local time is UTC moved by at most 14 hours.
  EXPECT_LE(Gap(pf::GetLocalFileTime(), pf::GetUtcFileTime()), 14ull * 3600 * 10000000 + two_seconds);
  pf::LocalTime fields{};
  // ft still holds the converted UTC fields, so the weekday worked out from it is compared with
  // the one the clock reported.
  ASSERT_TRUE(pf::FileTimeToFields(ft, fields));
  EXPECT_EQ(fields.day_of_week, utc.day_of_week);
}

TEST(Clock, TickIsMonotonicAndSleepWaits) {
  uint64_t last = pf::TickMs();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = pf::TickMs();
    ASSERT_GE(now, last);
    last = now;
  }
  const uint64_t before = pf::TickMs();
  pf::SleepMs(30);
  // One millisecond of slack allows for ticks being whole milliseconds.
  EXPECT_GE(pf::TickMs() - before, 29u);
}

TEST(Clock, TimeScaleSpeedsUpSleepAndTick) {
  pf::SetTimeScale(10);
  EXPECT_EQ(pf::TimeScale(), 10u);
  // steady_clock ignores the scale: 1000 scaled milliseconds at scale 10 should take about 100
  // real ones.
  const auto real_start = std::chrono::steady_clock::now();
  const uint64_t before = pf::TickMs();
  pf::SleepMs(1000);
  const uint64_t scaled = pf::TickMs() - before;
  const auto real_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - real_start).count();
  // Put back before the checks, because the scale would otherwise speed up later tests too.
  pf::SetTimeScale(1);
  EXPECT_GE(scaled, 990u);
  EXPECT_LT(real_ms, 800);  // a tenth of a second asked; generous for a loaded machine
  // Changing the scale never moves the tick back.
  const uint64_t after_reset = pf::TickMs();
  EXPECT_GE(after_reset, before + scaled);
  pf::SetTimeScale(0);  // treated as 1
  EXPECT_EQ(pf::TimeScale(), 1u);
}

}  // namespace
