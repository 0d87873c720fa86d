/*
 * Gives DateTime texts and field values and checks what parsing, formatting, calendar arithmetic
 * and comparison make of them. Time of day is held as minutes since midnight beside the date, so
 * adding minutes can carry into the day. A date that is out of range stays invalid, and the
 * calendar methods answer with a fixed value instead of computing with it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "station/date_time.h"

namespace zeph {
namespace {

DateTime Date(int m, int d, int y) {
  DateTime v;
  v.SetDate(static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(y));
  return v;
}

TEST(DateTimeParse, TimeTexts) {
  // 7:05p is 19 * 60 + 5 = 1145, and 12:30a is 30 since hour 12 counts as 0 before noon. A 24-hour
  // value takes no suffix, so 13:00p is refused.
  struct Case { const char* text; int result; int minutes; } cases[] = {
      {"7:05p", 0, 1145},  {"12:30a", 0, 30},  {"12:30p", 0, 750}, {"12:60", 0, 780},
      {"6:30 pm", 0, 1110}, {"7.15A", 0, 435}, {"23:59", 0, 1439}, {"13:00p", -1, -1},
      {"1:00ap", -1, -1},  {"pm", -1, -1},     {"7x", -1, -1},     {"24:00", -1, -1},
      {":", -1, -1},       {"", -1, -1}};
  for (const Case& c : cases) {
    DateTime t;
    t.minutes = -1;
    EXPECT_EQ(t.ParseTime(c.text), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(t.minutes, c.minutes) << c.text;
    }
  }
}

TEST(DateTimeParse, MissingMinuteKeepsTheOldOne) {
  DateTime t;
  ASSERT_EQ(t.ParseTime("6:30p"), 0);
  ASSERT_EQ(t.ParseTime("7p"), 0);
  EXPECT_EQ(t.minutes, 19 * 60 + 30);  // the value's own minute stays
  DateTime fresh;
  ASSERT_EQ(fresh.ParseTime("7p"), 0);
  EXPECT_EQ(fresh.minutes, 19 * 60);
}

TEST(DateTimeParse, DateTexts) {
  // Two-digit years split between 80 and 81: 80 means 2080 and 81 means 1981.
  struct Case { const char* text; int result; int m, d, y; } cases[] = {
      {"12/31/99", 0, 12, 31, 1999}, {"1-2-03", 0, 1, 2, 2003},  {"2/29/2000", 0, 2, 29, 2000},
      {"6.9.80", 0, 6, 9, 2080},     {"6.9.81", 0, 6, 9, 1981},  {"2/29/2001", -1, 0, 0, 0},
      {"13/1/2000", -1, 0, 0, 0},    {"4/31/2000", -1, 0, 0, 0}, {"1/0/2000", -1, 0, 0, 0},
      {"00/15/2000", -1, 0, 0, 0} /* month 0 is refused */,      {"1/2/x3", -1, 0, 0, 0}};
  for (const Case& c : cases) {
    DateTime v;
    EXPECT_EQ(v.ParseDate(c.text), c.result) << c.text;
    EXPECT_EQ(v.valid, c.result == 0 ? 1 : 0) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(v.month, c.m) << c.text;
      EXPECT_EQ(v.day, c.d) << c.text;
      EXPECT_EQ(v.year, c.y) << c.text;
    }
  }
}

TEST(DateTimeFormat, TimesAndDates) {
  // 1440 is the midnight that ends a day and prints with an m, apart from 0, which starts it.
  struct Case { int minutes; const char* want; } times[] = {
      {0, "12:00a"}, {750, "12:30p"}, {1145, " 7:05p"}, {1440, "12:00m"}, {-1, "----"}, {545, " 9:05a"}};
  for (const Case& c : times) {
    DateTime t;
    t.minutes = static_cast<int16_t>(c.minutes);
    char buf[16];
    EXPECT_STREQ(t.FormatTime(buf, sizeof buf), c.want) << c.minutes;
  }
  char buf[40];
  EXPECT_STREQ(Date(3, 5, 2009).FormatDate(buf, sizeof buf), "03-05-09");
  EXPECT_STREQ(DateTime().FormatDate(buf, sizeof buf), "-----");
  int weekday = -1;
  // The weekday number comes back through the pointer, with Sunday as 0.
  EXPECT_STREQ(Date(3, 5, 2009).FormatLongDate(buf, sizeof buf, &weekday), "  5, 2009");
  EXPECT_EQ(weekday, 4);  // a Thursday
  DateTime ms = Date(1, 1, 2000);
  // The text with milliseconds is built from these four fields, not from minutes.
  ms.hour = 13; ms.minute = 4; ms.second = 5; ms.millisecond = 7;
  EXPECT_STREQ(ms.FormatTimeMs(buf, sizeof buf), " 1:04:05.007p");
}

TEST(DateTimeCalendar, WeekdaysAndDayArithmetic) {
  EXPECT_EQ(Date(3, 5, 1980).DayOfWeek(), 3);
  EXPECT_EQ(Date(12, 30, 1979).DayOfWeek(), 0);
  EXPECT_EQ(Date(1, 1, 2000).DayOfWeek(), 6);
  EXPECT_EQ(Date(6, 9, 2011).DayOfWeek(), 4);
  EXPECT_EQ(Date(13, 1, 2011).DayOfWeek(), 0);  // refused, no endless walk
  EXPECT_EQ(Date(1, 1, 2400).DayOfWeek(), 6);   // the 400-year cycle
  DateTime far;
  ASSERT_EQ(far.ParseDate("1/1/2000000000"), 0);  // counted, not walked month by month
  EXPECT_GE(far.DayOfWeek(), 0);
  // Two billion years are about 730 billion days, more than 32 bits hold, so the result stops at
  // the largest value.
  EXPECT_EQ(far.DaysBetween(Date(1, 1, 2000)), INT32_MAX);
  EXPECT_EQ(Date(1, 1, 2010).DaysBetween(Date(12, 1, 2009)), 31);
  EXPECT_EQ(Date(12, 1, 2009).DaysBetween(Date(1, 1, 2010)), -31);
  EXPECT_EQ(Date(3, 1, 2001).DaysBetween(Date(3, 1, 2000)), 365);
  // 0 also stands for a date that is not valid, so it does not prove that two dates are equal.
  EXPECT_EQ(Date(0, 1, 2010).DaysBetween(Date(12, 1, 2009)), 0);
  EXPECT_EQ(Date(12, 1, 2009).DaysBetween(Date(13, 1, 2009)), 0);

  DateTime d = Date(2, 28, 2000);
  d.NextDay();
  EXPECT_EQ(d.day, 29);
  d = Date(2, 28, 2001);
  d.NextDay();
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  d = Date(3, 1, 2004);
  d.PreviousDay();
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  d = Date(12, 31, 2010);
  d.NextDay();
  EXPECT_EQ(d.ToKey(), (2011 << 16) | (1 << 8) | 1);
  // 365 days lead back to January 1, 2010 and one more to December 31, 2009.
  d.SubtractDays(366);
  EXPECT_EQ(d.ToKey(), (2009 << 16) | (12 << 8) | 31);

  DateTime late = Date(6, 9, 2011);
  late.minutes = 1430;
  // 1430 + 30 = 1460, which is 1440 for the next day and 20 left over.
  late.AddMinutes(30);
  EXPECT_EQ(late.minutes, 20);
  EXPECT_EQ(late.day, 10);
  late.SubtractMinutes(30);
  EXPECT_EQ(late.minutes, 1430);
  EXPECT_EQ(late.day, 9);
}

TEST(DateTimeCalendar, ComparisonsNeedValidValues) {
  DateTime a = Date(6, 9, 2011), b = Date(6, 9, 2011), none;
  b.minutes = 5;
  EXPECT_TRUE(a.IsBefore(b));
  EXPECT_TRUE(b.IsAfter(a));
  EXPECT_TRUE(a.IsNotAfter(a));
  EXPECT_TRUE(a.SameDate(b));
  EXPECT_FALSE(a.DateDiffers(b));
  EXPECT_FALSE(a.IsBefore(none));
  EXPECT_FALSE(none.IsNotAfter(a));
  EXPECT_FALSE(a.SameDate(none));
  // DateDiffers is not the opposite of SameDate: both are false when either date is not valid.
  EXPECT_FALSE(a.DateDiffers(none));
  EXPECT_NEAR(b.FractionalDaysBetween(Date(6, 8, 2011)), 1.0 + 5 / 1440.0, 1e-12);
  EXPECT_EQ(DateTime::DaysIn(2, 1900), 28);
  EXPECT_EQ(DateTime::DaysIn(2, 2000), 29);
  EXPECT_EQ(DateTime::DaysIn(13, 2000), 31);
}

}  // namespace
}  // namespace zeph
