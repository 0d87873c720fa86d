/*
 * Checks the conversion between file times and text, and the comparison of file times. Formatting
 * replaces pattern tokens with fields of the time. Parsing goes the other way: a bare time of day
 * gives a duration from midnight, a date gives a point in time, and text that fits neither gives
 * 0. Most cases pass the current year explicitly so that two-digit years do not depend on the day
 * of the run.
 */
#include "supervisor/file_time.h"

#include <gtest/gtest.h>

#include "supervisor/fake_clock.h"

namespace pv5bg {
namespace {

using test::At;

struct FormatCase {
  FileTime time;
  const char* pattern;
  const char* expected;
};

// The longest token wins: "MMMMM" is read as "MMMM" and "M", hence "December12". Without quoting,
// letters inside words are replaced as well, so at 14:07 in May "month" turns into "7ont2", with
// "h" giving the twelve-hour 2.
TEST(FormatFileTime, TokensAndLiterals) {
  const FormatCase cases[] = {
      {At(2011, 5, 3, 14, 7, 9, 45), "yyyy/MM/dd HH:mm:ss:lll", "2011/05/03 14:07:09:045"},
      {At(2012, 1, 1, 0, 0, 0, 5), "yyyy/MM/dd HH:mm:ss:lll", "2012/01/01 00:00:00:005"},
      {At(2011, 5, 3, 0, 30), "hh:mm ap", "12:30 am"},
      {At(2011, 5, 3, 13, 5), "h:m AP", "1:5 PM"},
      {At(2011, 5, 3), "d MMMM yyyy", "3 May 2011"},
      {At(2011, 5, 3), "www, MMM d yy", "Tue, May 3 11"},
      {At(2011, 5, 1), "wwww w", "Sunday 0"},
      {At(2011, 9, 8, 7, 6, 5, 4), "M/d H s l", "9/8 7 5 4"},
      // Tokens count inside words too; "MM" is month, "mm" minute.
      {At(2011, 5, 3, 14, 7), "Time: HH.mm, month MM", "Ti7e: 14.07, 7ont2 05"},
      {At(2011, 5, 3), "Qz", "Qz"},
      {At(2011, 5, 3), "", ""},
      {At(2011, 12, 25), "MMMMM", "December12"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatFileTime(c.time, c.pattern), c.expected) << c.pattern;
  }
}

TEST(FormatFileTime, LogStampIsZeroPadded) {
  EXPECT_EQ(FormatLogStamp(At(2026, 12, 9, 3, 4, 5, 60)), "2026/12/09 03:04:05:060");
}

struct ParseCase {
  const char* text;
  FileTime expected;
};

TEST(ParseDateTime, TimesGiveDurationsFromMidnight) {
  // One hour is 36000000000 units, so a second has ten million. "12:15:00 am" is a quarter of an
  // hour after midnight, hence hour / 4.
  const FileTime hour = 3600 * kUnitsPerSecond;
  const ParseCase cases[] = {
      {"00:00:00", 0},
      {"01:00:00", 36000000000LL},
      {"12:15:00 am", hour / 4},
      {"1:30:00 pm", 13 * hour + 30 * 60 * kUnitsPerSecond},
      {"12:00:00 PM", 12 * hour},
      {"00:10:00", 600 * kUnitsPerSecond},
      {" 3:04:05", 3 * hour + 4 * 60 * kUnitsPerSecond + 5 * kUnitsPerSecond},
      {"23:59:59", 86399 * kUnitsPerSecond},
      {"5:", 5 * hour},  // later fields keep their zero
      {"false", 0},
      {"", 0},
      {"infinite", 0},
      {"25:00:00", 0},  // no valid time of day
      {"10:61:00", 0},
      {"x:10:00", 0},
  };
  for (const ParseCase& c : cases) {
    // Unusable text gives the same 0 as "00:00:00", so a caller cannot tell the two apart.
    EXPECT_EQ(ParseDateTime(c.text, 2026), c.expected) << c.text;
  }
}

TEST(ParseDateTime, DatesGiveTheirMidnightOrTheTimeGiven) {
  EXPECT_EQ(ParseDateTime("5/3/2011", 2026), At(2011, 5, 3));
  EXPECT_EQ(ParseDateTime("5/3/11", 2011), At(2011, 5, 3));
  // A short year takes the century of the year passed in, not the nearest match: 99 with 2026
  // becomes 2099.
  EXPECT_EQ(ParseDateTime("12/31/99 11:30:15 pm", 2026), At(2099, 12, 31, 23, 30, 15));
  EXPECT_EQ(ParseDateTime("2/29/2012 01:02:03", 2026), At(2012, 2, 29, 1, 2, 3));
  EXPECT_EQ(ParseDateTime("13/1/2011", 2026), 0);
  EXPECT_EQ(ParseDateTime("2/29/2011", 2026), 0);
  EXPECT_EQ(ParseDateTime("5/3/70000", 2026), 0);
}

TEST(ParseDateTime, SystemCenturyIsUsedForShortYears) {
  const FileTime parsed = ParseDateTime("1/2/11");
  // Without a year argument the century comes from the system clock, so only a lower bound and the
  // two-digit year are checked.
  EXPECT_GE(parsed, At(2000, 1, 1));
  EXPECT_EQ(FormatFileTime(parsed, "MM/dd yy"), "01/02 11");
}

TEST(FileTimeCompare, SignedSixtyFourBit) {
  EXPECT_TRUE(IsAtOrAfter(5, 5));
  EXPECT_FALSE(IsBefore(5, 5));
  EXPECT_TRUE(IsBefore(-1, 0));
  // The low 32 bits alone would give the opposite answer, 0 against 0xFFFFFFFF, so the high half
  // has to decide.
  EXPECT_TRUE(IsAtOrAfter(0x100000000LL, 0xFFFFFFFFLL));
  EXPECT_TRUE(IsBefore(-0x100000000LL, 1));
}

}  // namespace
}  // namespace pv5bg
