// Supervisor times: 64-bit FILETIME values (100 ns units since 1601-01-01)
// and durations or times of day on the same scale.
#pragma once
#include <cstdint>
#include <string>

namespace pv5bg {

using FileTime = int64_t;

constexpr FileTime kUnitsPerMs = 10000;
constexpr FileTime kUnitsPerSecond = 1000 * kUnitsPerMs;
constexpr FileTime kOneDay = 864000000000LL;

// Both compare as signed 64-bit numbers.
inline bool IsAtOrAfter(FileTime a, FileTime b) { return a >= b; }
inline bool IsBefore(FileTime a, FileTime b) { return a < b; }

// Writes `time` by a pattern of tokens ("yyyy", "MM", "dd", "HH", "mm", "ss",
// "lll", "ap", month and day names, ...); other text is copied as it stands.
std::string FormatFileTime(FileTime time, const std::string& pattern);
// "yyyy/MM/dd HH:mm:ss:lll"
std::string FormatLogStamp(FileTime time);

// "M/d/yyyy", "H:m:s", both, with "am"/"pm": a date gives its midnight, a time
// alone a duration from midnight, neither 0. A two-digit year takes the
// century of `current_year`. Fields that make no valid date give 0.
FileTime ParseDateTime(const std::string& text, int current_year);
FileTime ParseDateTime(const std::string& text);  // century of the system date

}  // namespace pv5bg
