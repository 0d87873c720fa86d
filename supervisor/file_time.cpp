/*
 * Turns file times into text by letter patterns and reads typed dates back. FormatFileTime splits
 * the time into calendar fields and walks the pattern, replacing the nearest token by its field
 * and copying what lies between. ParseDateTime goes the other way: a FieldReader fills the same
 * fields from left to right over preset defaults, and the result is checked before it is
 * converted. Nothing is kept between calls.
 */
#include "supervisor/file_time.h"

#include <cctype>
#include <cstddef>
#include <string>

#include "platform/clock.h"

namespace pv5bg {
namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

enum class Field { AmPmLower, AmPmUpper, Year4, Year2, MonthName, MonthShort, Month2, Month1,
                   DayName, DayShort, WeekDay, Day2, Day1, Hour24_2, Hour24_1, Hour12_2, Hour12_1,
                   Minute2, Minute1, Second2, Second1, Milli3, Milli1 };

struct Token {
  const char* text;
  Field field;
};

// Priority order: on a tie the earlier token wins.
const Token kTokens[] = {
    {"ap", Field::AmPmLower},   {"AP", Field::AmPmUpper},   {"yyyy", Field::Year4},
    {"yy", Field::Year2},       {"MMMM", Field::MonthName}, {"MMM", Field::MonthShort},
    {"MM", Field::Month2},      {"M", Field::Month1},       {"wwww", Field::DayName},
    {"www", Field::DayShort},   {"w", Field::WeekDay},      {"dd", Field::Day2},
    {"d", Field::Day1},         {"HH", Field::Hour24_2},    {"H", Field::Hour24_1},
    {"hh", Field::Hour12_2},    {"h", Field::Hour12_1},     {"mm", Field::Minute2},
    {"m", Field::Minute1},      {"ss", Field::Second2},     {"s", Field::Second1},
    {"lll", Field::Milli3},     {"l", Field::Milli1},
};

void AppendNumber(std::string& out, int value, int width) {
  // The width is a minimum: 7 with width 2 gives "07", while 123 with width 2 stays whole. A sign
  // is dropped.
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

const char* NameOf(const char* const* names, int count, int index) {
  // An index outside the table gives an empty text instead of a read past its end.
  return index >= 0 && index < count ? names[index] : "";
}

void AppendField(std::string& out, Field field, const pf::LocalTime& t) {
  // Leaves 1 to 12 as they are and folds larger values back into that range; the day below works
  // the same way with 31.
  const int month = (t.month - 1) % 12 + 1;
  const int day = (t.day - 1) % 31 + 1;
  // Hour 0 gives 11 % 12 + 1 = 12, hour 12 gives 23 % 12 + 1 = 12 and hour 13 gives 24 % 12 + 1 =
  // 1.
  const int hour12 = (t.hour + 11) % 12 + 1;
  switch (field) {
    case Field::AmPmLower: out += t.hour < 12 ? "am" : "pm"; break;
    case Field::AmPmUpper: out += t.hour < 12 ? "AM" : "PM"; break;
    case Field::Year4: AppendNumber(out, t.year % 10000, 4); break;
    case Field::Year2: AppendNumber(out, t.year % 100, 2); break;
    case Field::MonthName: out += NameOf(kMonthNames, 12, t.month - 1); break;
    case Field::MonthShort: out += NameOf(kMonthShort, 12, t.month - 1); break;
    case Field::Month2: AppendNumber(out, month, 2); break;
    case Field::Month1: AppendNumber(out, month, 1); break;
    case Field::DayName: out += NameOf(kDayNames, 7, t.day_of_week); break;
    case Field::DayShort: out += NameOf(kDayShort, 7, t.day_of_week); break;
    case Field::WeekDay: AppendNumber(out, t.day_of_week % 7, 1); break;
    case Field::Day2: AppendNumber(out, day, 2); break;
    case Field::Day1: AppendNumber(out, day, 1); break;
    case Field::Hour24_2: AppendNumber(out, t.hour % 24, 2); break;
    case Field::Hour24_1: AppendNumber(out, t.hour % 24, 1); break;
    case Field::Hour12_2: AppendNumber(out, hour12, 2); break;
    case Field::Hour12_1: AppendNumber(out, hour12, 1); break;
    case Field::Minute2: AppendNumber(out, t.minute % 60, 2); break;
    case Field::Minute1: AppendNumber(out, t.minute % 60, 1); break;
    case Field::Second2: AppendNumber(out, t.second % 60, 2); break;
    case Field::Second1: AppendNumber(out, t.second % 60, 1); break;
    case Field::Milli3: AppendNumber(out, t.millisecond % 1000, 3); break;
    case Field::Milli1: AppendNumber(out, t.millisecond % 1000, 1); break;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads numbers the way stream extraction does: leading white space skipped,
// and once a read fails every later read fails too.
class FieldReader {
 public:
  // Keeps only a reference, so the text must outlive the reader.
  explicit FieldReader(const std::string& text) : text_(text) {}

  void ReadU16(int& field) {
    if (failed_) return;
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // A plus sign is accepted; a minus sign counts as no digit and makes the read fail.
    if (pos_ < text_.size() && text_[pos_] == '+') ++pos_;
    const size_t start = pos_;
    uint32_t value = 0;
    bool overflow = false;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text_[pos_] - '0');
      // Clamping on each digit keeps the sum far below the 32-bit limit, at most 655359. The
      // remaining digits are still consumed, the field gets 65535 and later reads are refused.
      if (value > 0xFFFF) {
        overflow = true;
        value = 0xFFFF;
      }
      ++pos_;
    }
    // Without a digit the field keeps its default, and so do the fields that would be read after
    // it.
    if (pos_ == start) {
      failed_ = true;
      return;
    }
    field = static_cast<int>(value);
    if (overflow) failed_ = true;
  }

  void SkipPast(char c) {
    if (failed_) return;
    const size_t found = text_.find(c, pos_);
    // A missing separator moves to the end of the text, so the next read fails: "5/3" sets month
    // and day and leaves the year at 1601.
    pos_ = found == std::string::npos ? text_.size() : found + 1;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool IsValidDate(const pf::LocalTime& t) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The years are the range that Windows system times allow. The time fields need no test for
  // negative values, since they come from digits or from defaults.
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return false;
  const int days = kDays[t.month - 1] + (t.month == 2 && IsLeapYear(t.year) ? 1 : 0);
  return t.day >= 1 && t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60;
}

}  // namespace

std::string FormatFileTime(FileTime time, const std::string& pattern) {
  pf::LocalTime t{};
  // A time that cannot be split is shown as the first day of the file time count, 1601/01/01, a
  // Monday.
  if (!pf::FileTimeToFields(static_cast<uint64_t>(time), t)) t = pf::LocalTime{1601, 1, 1, 1, 0, 0, 0, 0};
  std::string out;
  size_t p = 0;
  while (p < pattern.size()) {
    // Tokens consist of letters only, so any other character can be copied at once.
    if (!IsAsciiLetter(pattern[p])) {
      out += pattern[p++];
      continue;
    }
    size_t best = std::string::npos;
    const Token* found = nullptr;
    for (const Token& token : kTokens) {
      const size_t at = pattern.find(token.text, p);
      // A token that is not found yields npos, the largest value, and so never wins. The strict
      // comparison is what lets "yyyy" win over "yy" at the same place.
      if (at < best) {
        best = at;
        found = &token;
        // No later token can be nearer than the current position, and on a tie it would lose
        // anyway.
        if (at == p) break;
      }
    }
    if (!found) {
      out.append(pattern, p, std::string::npos);
      break;
    }
    // Letters before the nearest token are copied: "Tdd" on the 5th gives "T05". There is no
    // escape, so a letter such as d, h, m or s in literal text is replaced as well.
    out.append(pattern, p, best - p);
    AppendField(out, found->field, t);
    p = best + std::char_traits<char>::length(found->text);
  }
  return out;
}

// Fixed widths give stamps such as "2024/03/05 07:08:09:045", which sort as text in order of time.
std::string FormatLogStamp(FileTime time) { return FormatFileTime(time, "yyyy/MM/dd HH:mm:ss:lll"); }

// Reads month, day and year, then the time; either part may be missing and keeps its default of
// 1601/01/01 or midnight. The reader only moves forward, so the date must stand first. With 2025
// as the current year, "3/5/24 1:30 pm" gives 2024/03/05 13:30:00.
FileTime ParseDateTime(const std::string& text, int current_year) {
  pf::LocalTime t{1601, 1, 1, 1, 0, 0, 0, 0};
  FieldReader reader(text);
  if (text.find('/') != std::string::npos) {
    int year = t.year;
    reader.ReadU16(t.month);
    reader.SkipPast('/');
    reader.ReadU16(t.day);
    reader.SkipPast('/');
    reader.ReadU16(year);
    // A year below 100 goes into the current century: in 2025 the base is 2025 - 25 = 2000, so 24
    // becomes 2024 and 99 becomes 2099.
    if (year < 100) year += current_year - current_year % 100;
    t.year = year;
  }
  if (text.find(':') != std::string::npos) {
    reader.ReadU16(t.hour);
    reader.SkipPast(':');
    reader.ReadU16(t.minute);
    reader.SkipPast(':');
    reader.ReadU16(t.second);
    if (text.find("am") != std::string::npos || text.find("AM") != std::string::npos) {
      // The remainder makes 12 am hour 0; in the branch below 12 pm stays 12 and 1 pm becomes 13.
      t.hour %= 12;
    } else if (text.find("pm") != std::string::npos || text.find("PM") != std::string::npos) {
      t.hour = t.hour % 12 + 12;
    }
  }
  uint64_t out = 0;
  // Zero reports a text that gives no valid date, such as 2/30/2024, so callers must test for it
  // before using the time.
  if (!IsValidDate(t) || !pf::FieldsToFileTime(t, out)) return 0;
  return static_cast<FileTime>(out);
}

// Only the century of the current year matters here, and only for years typed with one or two
// digits.
FileTime ParseDateTime(const std::string& text) { return ParseDateTime(text, pf::GetUtcTime().year); }

}  // namespace pv5bg
