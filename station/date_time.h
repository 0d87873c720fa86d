// Calendar date and time of day as the station library keeps them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zeph {

// Text settings read by parsing and formatting. The library keeps the
// defaults: month-day-year, 12-hour clock with a/p, '-' and ':', empty names.
struct DateTextSettings {
  int date_order = 0;  // 0 month-day-year, 1 day-month-year, other year-month-day
  int use_24_hour = 0;
  char date_separator = '-';
  char time_separator = ':';
  char weekday_names[7][4] = {};
  char month_names[13][4] = {};
};
DateTextSettings& DateText();

class DateTime {
 public:
  DateTime() { Clear(); }
  void Clear();
  void ConstructDate(int16_t month, int16_t day, int16_t year);
  void SetDate(int16_t month, int16_t day, int16_t year);
  void SetFromLocalClock();
  void SetFromKey(int32_t key);
  int32_t ToKey() const;
  void JoinMinutes() { minutes = static_cast<int16_t>(hour * 60 + minute); }
  void SplitMinutes() { hour = minutes / 60; minute = minutes % 60; }
  void SetFromHours(double hours);

  int ParseDate(const char* text);  // 0 or -1
  int ParseTime(const char* text);  // 0 or -1

  char* FormatDate(char* out, size_t size) const;
  char* FormatWeekdayDate(char* out, size_t size) const;
  char* FormatLongDate(char* out, size_t size, int* weekday) const;
  char* FormatWeekdayMonthDay(char* out, size_t size) const;
  char* FormatTime(char* out, size_t size);  // splits the minutes of the day first
  char* FormatTimeMs(char* out, size_t size) const;

  int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
  int MinutesSince(const DateTime& other) const;
  void AddMinutes(int16_t n);
  void SubtractMinutes(int16_t n);

  int DayOfWeek() const;  // 0 Sunday; 0 for a month outside 1..12
  const char* WeekdayName(int* weekday) const;
  const char* MonthName() const;
  int DaysInMonth() const { return DaysIn(month, year); }
  static int DaysIn(int month, int year);
  static bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
  bool IsLeapYear() const { return IsLeap(year); }

  void NextMonth();
  void PreviousMonth();
  void NextYear() { ++year; }
  void PreviousYear() { --year; }
  void NextDay();
  void PreviousDay();
  void AddDays(int16_t n);
  void SubtractDays(int16_t n);
  int DaysBetween(const DateTime& other) const;
  double FractionalDaysBetween(const DateTime& other) const;

  bool IsBefore(const DateTime& other) const;
  bool IsAfter(const DateTime& other) const { return other.IsBefore(*this); }
  bool IsNotAfter(const DateTime& other) const;
  bool IsNotBefore(const DateTime& other) const { return other.IsNotAfter(*this); }
  bool SameDate(const DateTime& other) const;
  bool DateDiffers(const DateTime& other) const;

  int16_t minutes;  // hour x 60 + minute; -1 marks a missing time
  int32_t hour, minute, second, millisecond;
  int32_t month, day, year;
  uint8_t valid;

 private:
  bool MonthInRange() const { return month >= 1 && month <= 12; }
  int Compare(const DateTime& other) const;
};

}  // namespace zeph
