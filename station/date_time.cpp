/*
 * Keeps a calendar date with a time of day, reads and writes both as text, and moves or compares
 * them. The time is held twice, as minutes and as hour and minute: setters of the hour fields call
 * JoinMinutes, while AddMinutes and SubtractMinutes change minutes alone and FormatTime calls
 * SplitMinutes before printing. The walks by day and the before and after tests require valid to
 * be set. Order of date parts, separators and names come from the shared settings behind DateText,
 * so a change there affects every object.
 */
#include "station/date_time.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace zeph {
namespace {

DateTextSettings g_date_text;

// Days since 1 March of year 0 of the first of (month, year), proleptic Gregorian.
int64_t DayNumber(int month, int64_t year) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. From February to March 2000 the result grows from 730456 to
  // 730485, the 29 days of a leap February.
  if (month <= 2) {
    month += 12;
    --year;
  }
  return 365 * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5;
}

// Days from the first of (month, year) to the first of (to_month, to_year),
// as counted month by month; 0 when the target is not later. Months are 1..12.
int64_t DaysOfMonthsUntil(int month, int64_t year, int to_month, int64_t to_year) {
  if (to_year < year || (to_year == year && to_month <= month)) return 0;
  return DayNumber(to_month, to_year) - DayNumber(month, year);
}

int ClampToInt(int64_t v) {
  return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Copies at most 20 characters of `text`, mapping separators to blanks and
// dropping `drop` characters. Digits and blanks are kept; false for anything else.
bool CleanNumberText(const char* text, const char* separators, const char* drop, char* out,
                     int* marks, bool time) {
  // out needs 21 bytes. Dropped characters are tested first, so with " mM" dropped "am" leaves
  // just its a mark. The marks are bits, 1 for a and 2 for p, and text with both ends up as 3.
  size_t n = 0;
  for (size_t i = 0; i < 20 && text[i] != '\0'; ++i) {
    char c = text[i];
    if (std::strchr(drop, c)) continue;
    if (time && (c == 'a' || c == 'A')) { *marks |= 1; continue; }
    if (time && (c == 'p' || c == 'P')) { *marks |= 2; continue; }
    if (std::strchr(separators, c)) { out[n++] = ' '; continue; }
    if (c >= '0' && c <= '9') { out[n++] = c; continue; }
    return false;
  }
  out[n] = '\0';
  return true;
}

}  // namespace

DateTextSettings& DateText() { return g_date_text; }

void DateTime::Clear() {
  minutes = 0;
  hour = minute = second = 0;
  month = day = year = 0;
  valid = 0;
}

// Clear leaves millisecond alone, so it is reset here.
void DateTime::ConstructDate(int16_t m, int16_t d, int16_t y) {
  Clear();
  millisecond = 0;
  SetDate(m, d, y);
}

// Sets valid without checking ranges; the flag says that a date was given, not that it exists.
void DateTime::SetDate(int16_t m, int16_t d, int16_t y) {
  month = m;
  day = d;
  year = y;
  valid = 1;
}

void DateTime::SetFromLocalClock() {
  pf::LocalTime now = pf::GetLocalTime();
  year = now.year;
  month = now.month;
  day = now.day;
  hour = now.hour;
  minute = now.minute;
  second = now.second;
  millisecond = now.millisecond;
  JoinMinutes();
  valid = 1;
}

// The year fills the upper 16 bits, then month and day take a byte each: 17 May 2003 is
// 0x07D30511.
void DateTime::SetFromKey(int32_t key) {
  year = key >> 16;
  month = (key >> 8) & 0xFF;
  day = key & 0xFF;
  valid = 1;
}

int32_t DateTime::ToKey() const { return (year << 16) | ((month & 0xFF) << 8) | (day & 0xFF); }

// The added 0.5 rounds to the nearest minute: 6.26 hours gives 15.6 + 0.5, so 6:16.
void DateTime::SetFromHours(double hours) {
  hour = static_cast<int32_t>(hours);
  minute = static_cast<int32_t>((hours - hour) * 60.0 + 0.5);
  second = 0;
  JoinMinutes();
}

// Parts that the text leaves out keep the object's present values, so "5/17" in month-first order
// retains the year. valid is cleared at the start because a failure may come after some fields
// have been overwritten.
int DateTime::ParseDate(const char* text) {
  valid = 0;
  const char seps[] = {g_date_text.date_separator, '-', '/', '.', '\0'};
  char clean[24];
  int marks = 0;
  if (!CleanNumberText(text, seps, " ", clean, &marks, false)) return -1;
  int32_t* order[3] = {&month, &day, &year};
  if (g_date_text.date_order == 1) {
    order[0] = &day; order[1] = &month;
  } else if (g_date_text.date_order != 0) {
    order[0] = &year; order[1] = &month; order[2] = &day;
  }
  int v[3];
  int got = std::sscanf(clean, "%d %d %d", &v[0], &v[1], &v[2]);
  for (int i = 0; i < got && i < 3; ++i) *order[i] = v[i];
  // Years 0 to 80 become 2000 to 2080 and 81 to 99 become 1981 to 1999. This precedes the day
  // check because the length of February depends on the full year.
  if (year < 100) year += year <= 80 ? 2000 : 1900;
  // Month 0 is refused too: the calendar walks never reach it.
  if (month < 1 || month > 12) return -1;
  if (day < 1 || day > DaysInMonth()) return -1;
  valid = 1;
  return 0;
}

// A text with an hour alone keeps the current minute. With a mark, 12a becomes hour 0, 12p stays
// 12 and 7p becomes 19. The fields are assigned after the last check, so a refused text leaves the
// time unchanged.
int DateTime::ParseTime(const char* text) {
  const char seps[] = {g_date_text.time_separator, ':', '.', '\0'};
  char clean[24];
  int marks = 0;
  if (!CleanNumberText(text, seps, " mM", clean, &marks, true)) return -1;
  if (marks == 3 || clean[0] == '\0') return -1;
  int h = 0, m = minute;
  int got = std::sscanf(clean, "%d %d", &h, &m);
  if (got < 1) return -1;  // no hour in the text
  if (marks == 1 && h == 12) h = 0;
  if (marks == 2 && h != 12) h += 12;
  if (h < 0 || h > 23 || m < 0 || m > 60) return -1;
  hour = h;
  minute = m;
  JoinMinutes();
  return 0;
}

char* DateTime::FormatDate(char* out, size_t size) const {
  if (!valid) {
    std::snprintf(out, size, "-----");
    return out;
  }
  char sep = g_date_text.date_separator;
  int a = month, b = day, c = year % 100;
  if (g_date_text.date_order == 1) {
    a = day; b = month;
  } else if (g_date_text.date_order != 0) {
    a = year % 100; b = month; c = day;
  }
  std::snprintf(out, size, "%02d%c%02d%c%02d", a, sep, b, sep, c);
  return out;
}

char* DateTime::FormatWeekdayDate(char* out, size_t size) const {
  int written = std::snprintf(out, size, "%s ", WeekdayName(nullptr));
  // snprintf returns the length it wanted, so the date is appended only if the weekday fitted;
  // otherwise out + written would lie past the buffer.
  if (written >= 0 && static_cast<size_t>(written) < size) FormatDate(out + written, size - written);
  return out;
}

char* DateTime::FormatLongDate(char* out, size_t size, int* weekday) const {
  const char* wd = WeekdayName(weekday);
  if (g_date_text.date_order == 0)
    std::snprintf(out, size, "%s %s %d, %d", wd, MonthName(), day, year);
  else if (g_date_text.date_order == 1)
    std::snprintf(out, size, "%s %d %s %d", wd, day, MonthName(), year);
  else
    std::snprintf(out, size, "%s %d %s %d", wd, year, MonthName(), day);
  return out;
}

char* DateTime::FormatWeekdayMonthDay(char* out, size_t size) const {
  if (g_date_text.date_order == 1)
    std::snprintf(out, size, "%s %d %s", WeekdayName(nullptr), day, MonthName());
  else
    std::snprintf(out, size, "%s %s %d", WeekdayName(nullptr), MonthName(), day);
  return out;
}

// A minutes value of -1 means no time. Hour 24, the midnight that ends a day, prints as 12 with an
// m and must be tested before the afternoon case, which would also match it.
char* DateTime::FormatTime(char* out, size_t size) {
  if (minutes == -1) {
    std::snprintf(out, size, "----");
    return out;
  }
  SplitMinutes();
  char sep = g_date_text.time_separator;
  if (g_date_text.use_24_hour)
    std::snprintf(out, size, "%2d%c%02d", hour, sep, minute);
  else if (hour == 0)
    std::snprintf(out, size, "12%c%02da", sep, minute);
  else if (hour == 24)
    std::snprintf(out, size, "12%c%02dm", sep, minute);
  else if (hour >= 12)
    std::snprintf(out, size, "%2d%c%02dp", hour == 12 ? 12 : hour - 12, sep, minute);
  else
    std::snprintf(out, size, "%2d%c%02da", hour, sep, minute);
  return out;
}

char* DateTime::FormatTimeMs(char* out, size_t size) const {
  if (g_date_text.use_24_hour)
    std::snprintf(out, size, "%2d:%02d:%02d.%03d", hour, minute, second, millisecond);
  else if (hour >= 12)
    std::snprintf(out, size, "%2d:%02d:%02d.%03dp", hour == 12 ? 12 : hour - 12, minute, second,
                  millisecond);
  else
    std::snprintf(out, size, "%2d:%02d:%02d.%03da", hour, minute, second, millisecond);
  return out;
}

// A higher day number counts as one day later: from 23:50 on the 4th to 0:10 on the 5th is 1450 -
// 1430 = 20.
int DateTime::MinutesSince(const DateTime& other) const {
  int h = hour + (other.day < day ? 24 : 0);
  return h * 60 + minute - (other.hour * 60 + other.minute);
}

// Wraps at most once, so n should not exceed a day. From 1430, adding 20 gives 1450, which becomes
// 10 on the next day. hour and minute keep their old values until SplitMinutes runs.
void DateTime::AddMinutes(int16_t n) {
  if (n < 0) {
    SubtractMinutes(static_cast<int16_t>(-n));
    return;
  }
  minutes = static_cast<int16_t>(minutes + n);
  if (minutes >= 1440) {
    minutes = static_cast<int16_t>(minutes - 1440);
    NextDay();
  }
}

void DateTime::SubtractMinutes(int16_t n) {
  if (n < 0) {
    AddMinutes(static_cast<int16_t>(-n));
    return;
  }
  minutes = static_cast<int16_t>(minutes - n);
  if (minutes < 0) {
    minutes = static_cast<int16_t>(minutes + 1440);
    PreviousDay();
  }
}

int DateTime::DaysIn(int month, int year) {
  switch (month) {
    case 2: return IsLeap(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

// Index 0 is Sunday. For 1 January 1980 the count is 1 - 30 + 31 + 1 - 1 = 2, a Tuesday.
int DateTime::DayOfWeek() const {
  if (!MonthInRange()) return 0;
  // Counted from Sunday 30 December 1979.
  int64_t count = 1 - 30 + DaysOfMonthsUntil(12, 1979, month, year) + day - 1;
  return static_cast<int>(count % 7);
}

const char* DateTime::WeekdayName(int* weekday) const {
  int w = DayOfWeek();
  if (w < 0 || w > 6) w = 0;
  if (weekday) *weekday = w;
  return g_date_text.weekday_names[w];
}

// Names are indexed by month number, so the table also needs an entry 0 for a cleared date.
const char* DateTime::MonthName() const {
  return (month >= 0 && month <= 12) ? g_date_text.month_names[month] : "";
}

void DateTime::NextMonth() {
  if (++month > 12) { month = 1; ++year; }
}

void DateTime::PreviousMonth() {
  if (--month < 1) { month = 12; --year; }
}

void DateTime::NextDay() {
  if (!valid || !MonthInRange()) return;
  bool last;
  if (month == 2)
    last = day >= 29 || (day == 28 && !IsLeap(year));
  else
    last = day >= DaysIn(month, year);
  if (!last) {
    ++day;
    return;
  }
  day = 1;
  NextMonth();
}

void DateTime::PreviousDay() {
  if (!valid || !MonthInRange()) return;
  if (day > 1) {
    --day;
    return;
  }
  // The month moves first because the new day is the length of the month arrived at: 1 March 2004
  // goes to 29 February.
  PreviousMonth();
  day = DaysIn(month, year);
}

void DateTime::AddDays(int16_t n) {
  for (int16_t i = 0; i < n && valid; ++i) NextDay();
}

void DateTime::SubtractDays(int16_t n) {
  for (int16_t i = 0; i < n && valid; ++i) PreviousDay();
}

// Positive when this date is the later one. From 30 January to 2 March 2004 the months give 31 +
// 29 = 60, and 1 - 30 + 60 + 2 - 1 = 32.
int DateTime::DaysBetween(const DateTime& other) const {
  if (!MonthInRange() || !other.MonthInRange()) return 0;
  auto forward = [](const DateTime& from, const DateTime& to) {
    return ClampToInt(1 - from.day + DaysOfMonthsUntil(from.month, from.year, to.month, to.year) + to.day - 1);
  };
  if (IsAfter(other)) return forward(other, *this);
  if (IsBefore(other)) return -forward(*this, other);
  return 0;
}

// The minute difference may be negative and then shortens the day count: from 18:00 on the 5th to
// 6:00 on the 7th is 2 - 720 / 1440 = 1.5.
double DateTime::FractionalDaysBetween(const DateTime& other) const {
  if (!valid || !other.valid || Compare(other) == 0) return 0.0;
  return DaysBetween(other) + (minutes - other.minutes) / 1440.0;
}

// Looks at neither valid nor the seconds; callers that need a set date test valid themselves.
int DateTime::Compare(const DateTime& o) const {
  if (year != o.year) return year < o.year ? -1 : 1;
  if (month != o.month) return month < o.month ? -1 : 1;
  if (day != o.day) return day < o.day ? -1 : 1;
  if (minutes != o.minutes) return minutes < o.minutes ? -1 : 1;
  return 0;
}

bool DateTime::IsBefore(const DateTime& o) const { return valid && o.valid && Compare(o) < 0; }
bool DateTime::IsNotAfter(const DateTime& o) const { return valid && o.valid && Compare(o) <= 0; }

bool DateTime::SameDate(const DateTime& o) const {
  return valid && o.valid && year == o.year && month == o.month && day == o.day;
}

// Not the negation of SameDate: with an unset date on either side both return false.
bool DateTime::DateDiffers(const DateTime& o) const {
  return valid && o.valid && !(year == o.year && month == o.month && day == o.day);
}

}  // namespace zeph
