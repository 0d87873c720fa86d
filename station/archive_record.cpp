/*
 * Turns raw console records into stored ones and stored ones into numbers and text for display.
 * RecordFromConsole unpacks the bytes and adds dew point and wind chill; the getters then convert
 * to the units chosen in one shared setting, and most of the text functions build on the getters.
 * Stored values keep fixed units whatever is displayed: tenths of a degree Fahrenheit, thousandths
 * of an inch of mercury, miles per hour and rain clicks with their type. A change of units
 * therefore affects records already in memory at their next use.
 */
#include "station/archive_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "station/date_time.h"
#include "station/units.h"
#include "station/wire.h"

namespace zeph {
namespace {

RecordUnits g_units;
// The degree sign is a literal of its own because F and C are hex digits and would otherwise be
// read as part of the escape.
UnitLabels g_labels = {"\xB0" "F", "lb/cu.ft", "in", "mph", "Mph", "in", "ft"};

// Sixteen steps of 22.5 degrees from north, so index 4 is east.
const char* const kCompass[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                  "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

// Code 1 is knots, 2 km/h and 3 m/s; any other stays in mph. 10 mph gives 16.09 km/h.
double WindInUnits(double mph) {
  switch (g_units.wind) {
    case 1: return mph / 1.15;
    case 2: return mph * 1.609344;
    case 3: return mph * 0.44704;
    default: return mph;
  }
}

// Both ends of the 16-bit range count as no reading and are folded into one marker, which the
// conversions below test for.
int16_t NoneIfOutOfScale(int16_t v) { return (v == -32768 || v == 32767) ? static_cast<int16_t>(-32768) : v; }

// 0, 128 and 255 become 0, and readings above 100 are held at 100.
uint8_t Humidity(uint8_t h) {
  if (h == 0 || h == 128 || h == 255) return 0;
  return h > 100 ? 100 : h;
}

// The marker is tested before scaling, since ten times kNoValue would no longer be recognised.
// 54.26 is stored as 543.
int16_t StoreTenths(double derived) {
  return derived == kNoValue ? static_cast<int16_t>(-32768) : static_cast<int16_t>(RoundHalfAway(derived * 10.0));
}

// Cuts text that does not fit and still terminates it. The "%s" keeps percent signs in the text
// from acting as formats.
void Copy(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

}  // namespace

// A writable reference: storing a unit through it changes the conversions at once but leaves the
// labels alone, unlike the setters below.
RecordUnits& RecordDisplayUnits() { return g_units; }
const UnitLabels& Labels() { return g_labels; }

void SetTemperatureLabel(int unit) {
  g_units.temperature = static_cast<uint8_t>(unit);
  Copy(g_labels.temperature, sizeof g_labels.temperature, unit == 1 ? "\xB0" "C" : "\xB0" "F");
  Copy(g_labels.density, sizeof g_labels.density, "lb/cu.ft");
}

// 0, 1 and 2 pick their own names and any other value reads hPa. Millibar and hectopascal are the
// same size, so codes 2 and 3 share their factors in the conversions.
void SetBarometerLabel(int unit) {
  g_units.barometer = static_cast<uint8_t>(unit);
  static const char* const kNames[] = {"in", "mm", "mb", "hPa"};
  Copy(g_labels.barometer, sizeof g_labels.barometer, unit >= 0 && unit < 3 ? kNames[unit] : kNames[3]);
}

void SetWindLabel(int unit) {
  g_units.wind = static_cast<uint8_t>(unit);
  static const char* const kShort[] = {"mph", "kn", "km/h", "m/s"};
  static const char* const kLong[] = {"Mph", "Knots", "Km/h", "M/S"};
  // An unknown code is labelled mph, in line with WindInUnits, which leaves the speed unconverted
  // for it.
  int u = unit >= 0 && unit <= 3 ? unit : 0;
  Copy(g_labels.wind_short, sizeof g_labels.wind_short, kShort[u]);
  Copy(g_labels.wind_long, sizeof g_labels.wind_long, kLong[u]);
}

void SetRainLabel(int unit) {
  g_units.rain = static_cast<uint8_t>(unit);
  Copy(g_labels.rain, sizeof g_labels.rain, unit == 1 ? "mm" : "in");
}

// Here 1 selects feet, whereas for temperature and rain 1 selects the metric unit.
void SetElevationLabel(int unit) {
  g_units.elevation = static_cast<uint8_t>(unit);
  Copy(g_labels.elevation, sizeof g_labels.elevation, unit == 1 ? "ft" : "m");
}

// 725 is 72.5 degrees Fahrenheit, or (725 - 320) x 5 / 90 = 22.5 Celsius. The missing marker has
// to be caught first, or it would come out as a plausible-looking number.
double TempToUnits(int16_t t) {
  if (t == -32768) return kNoValue;
  return g_units.temperature == 1 ? (t - 320) * 5.0 / 90.0 : t / 10.0;
}

// Returns out so that the call can stand directly in an argument list, as the other text functions
// do.
char* FormatTemp(int16_t t, char* out, size_t size) {
  if (t == -32768)
    Copy(out, size, "---");
  else
    std::snprintf(out, size, "%.1f", TempToUnits(t));
  return out;
}

// 29920 is 29.92 inches, about 760.0 mm or 1013.2 hPa.
double BarometerToUnits(int16_t b) {
  if (b == -32768) return kNoValue;
  switch (g_units.barometer) {
    case 1: return b * 0.0254;
    case 2: case 3: return b * 0.033864;
    default: return b / 1000.0;
  }
}

// The way back to thousandths of an inch: 760 mm gives 29921. Adding 0.5 before the cut rounds to
// nearest for values that are not negative.
int32_t BarometerFromUnits(double v) {
  double t;
  switch (g_units.barometer) {
    case 1: t = v / 25.4 * 1000.0; break;
    case 2: case 3: t = v / 33.8639 * 1000.0; break;
    default: t = v * 1000.0; break;
  }
  return static_cast<int32_t>(t + 0.5);
}

// Temperatures can be below zero, where adding 0.5 and cutting would round the wrong way, hence
// RoundHalfAway. 22.5 Celsius gives 725.
int32_t TempFromUnits(double v) {
  return RoundHalfAway(g_units.temperature == 1 ? (v * 1.8 + 32.0) * 10.0 : v * 10.0);
}

// Takes the unit from its argument, not from the shared setting. 10 m/s is 22.37 mph and becomes
// 22.
int32_t WindSpeedFromUnits(double v, int unit) {
  double mph;
  switch (unit) {
    case 1: mph = v * 1.151; break;
    case 2: mph = v / 1.609344; break;
    case 3: mph = v / 0.44704; break;
    default: mph = v; break;
  }
  return static_cast<int32_t>(mph + 0.5);
}

// Click sizes of the rain field's types: 0.1 in, 0.01 in, 0.2 mm, 0.1 mm.
int32_t RainClicksFromUnits(double amount, int type) {
  // The amount is read in the display unit and held in both inches and millimetres, so that a
  // click size of either kind divides it directly: 5 mm at type 2 is 25 clicks. An unknown type
  // gives -1.
  bool mm_unit = g_units.rain == 1;
  double inches = mm_unit ? amount / 25.4 : amount, mm = mm_unit ? amount : amount * 25.4;
  switch (type) {
    case 0: return static_cast<int32_t>(inches / 0.1 + 0.5);
    case 1: return static_cast<int32_t>(inches / 0.01 + 0.5);
    case 2: return static_cast<int32_t>(mm / 0.2 + 0.5);
    case 3: return static_cast<int32_t>(mm / 0.1 + 0.5);
    default: return -1;
  }
}

// The type sits in the top four bits and the clicks in the lower twelve: 0.25 inches is 25 clicks,
// stored as 0x1019. A count of 4096 or more would run into the type.
uint16_t RainFieldFromUnits(double amount) {
  if (g_units.rain == 1) return static_cast<uint16_t>(RainClicksFromUnits(amount, 2) + 0x2000);
  return static_cast<uint16_t>(RainClicksFromUnits(amount, 1) + 0x1000);
}

// Zero is a real reading for the temperatures, 0.0 Fahrenheit, so a cleared record does not show
// them as missing.
void ArchiveRecord::Clear() { std::memset(this, 0, sizeof *this); }

double ArchiveRecord::TempOut() const { return TempToUnits(outside_temp); }
double ArchiveRecord::HiOutsideTemp() const { return TempToUnits(hi_outside_temp); }
double ArchiveRecord::LowOutsideTemp() const { return TempToUnits(low_outside_temp); }
double ArchiveRecord::InsideTemp() const { return TempToUnits(inside_temp); }
double ArchiveRecord::DewPoint() const { return TempToUnits(dew_point); }
double ArchiveRecord::WindChill() const { return TempToUnits(wind_chill); }

// The calculation gives Fahrenheit, so kNoValue is passed through before any conversion. A unit
// code other than 0 or 1 yields 0.0.
double ArchiveRecord::HeatIndex() const {
  double h = CalcHeatIndex(outside_hum, outside_temp);
  if (h == kNoValue) return h;
  if (g_units.temperature == 0) return h;
  return g_units.temperature == 1 ? (h - 32.0) * 5.0 / 9.0 : 0.0;
}

double ArchiveRecord::Barometer() const { return BarometerToUnits(barometer); }
double ArchiveRecord::WindSpeed() const { return WindInUnits(wind_speed); }
double ArchiveRecord::HiWindSpeed() const { return WindInUnits(hi_wind_speed); }

// RecordFromConsole stores direction 0 when there was no wind, which would read as north; the high
// wind speed tells the two apart.
double ArchiveRecord::WindDirIndex() const {
  return (wind_direction != 255 && hi_wind_speed != 0) ? wind_direction : kNoValue;
}

// Goes by the average speed, where WindDirIndex goes by the high speed, so a record with gusts but
// an average of zero has an index and still shows dashes. The limit of 15 keeps the table access
// in range.
char* ArchiveRecord::WindDirStr(char* out, size_t size) const {
  bool calm = wind_direction == 255 || wind_speed == 0 || wind_direction > 15;
  Copy(out, size, calm ? "---" : kCompass[wind_direction]);
  return out;
}

// Undoes the packing of RainFieldFromUnits: 0x1019 is type 1 with 25 clicks, 0.25 inches. A type
// without a click size counts as no rain.
double ArchiveRecord::Rain() const {
  int type = rain >> 12, clicks = rain & 0xFFF;
  if (rain > 0x5FFF || type >= 4) return 0.0;
  static const double kInchesPerClick[4] = {0.1, 0.01, 0.2 / 25.4, 0.1 / 25.4};
  double inches = clicks * kInchesPerClick[type];
  return g_units.rain == 1 ? inches * 25.4 : inches;
}

// Uses the indoor temperature and humidity, not the outdoor ones.
double ArchiveRecord::AirDensity() const { return CalcAirDensity(inside_temp, barometer, inside_hum); }

// Order 0 puts the month first, 1 the day, and any other the year. The year is cut to two digits,
// so 2011 gives 11 and 1999 gives 99.
char* ArchiveRecord::FormatDate(char* out, size_t size) const {
  const DateTextSettings& s = DateText();
  int yy = year >= 2000 ? year - 2000 : year - 1900;
  int a = month, b = day, c = yy;
  if (s.date_order == 1) {
    a = day; b = month;
  } else if (s.date_order != 0) {
    a = yy; b = month; c = day;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%2d%c%2d%c%2d", a, s.date_separator, b, s.date_separator, c);
  // Two-character fields put the second at position 3 and the third at 6, where a padding blank is
  // turned into a zero. The first keeps its blank: 5 June 2011 reads " 6/05/11" with month first
  // and a slash.
  if (b < 10 && std::strlen(text) > 3) text[3] = '0';
  if (c < 10 && std::strlen(text) > 6) text[6] = '0';
  Copy(out, size, text);
  return out;
}

char* ArchiveRecord::FormatDateLong(char* out, size_t size) const {
  const DateTextSettings& s = DateText();
  char sep = s.date_separator;
  if (s.date_order == 0)
    std::snprintf(out, size, "%02d%c%02d%c%d", month, sep, day, sep, year);
  else if (s.date_order == 1)
    std::snprintf(out, size, "%02d%c%02d%c%d", day, sep, month, sep, year);
  else
    std::snprintf(out, size, "%d%c%02d%c%02d", year, sep, month, sep, day);
  return out;
}

// Minutes count from midnight. 785 is 13:05, shown as " 1:05p" on the 12-hour clock with a colon.
char* ArchiveRecord::FormatTime(char* out, size_t size) const {
  const DateTextSettings& s = DateText();
  char sep = s.time_separator;
  int h = minutes / 60, m = minutes % 60;
  char text[32];
  if (s.use_24_hour)
    std::snprintf(text, sizeof text, "%2d%c%2d", h, sep, m);
  else if (h == 0)
    std::snprintf(text, sizeof text, "12%c%2da", sep, m);
  else if (h == 24)
    std::snprintf(text, sizeof text, "12%c%2dp", sep, m);
  else if (h >= 12)
    std::snprintf(text, sizeof text, "%2d%c%2dp", h == 12 ? 12 : h - 12, sep, m);
  else
    std::snprintf(text, sizeof text, "%2d%c%2da", h, sep, m);
  // The minutes start at position 3 because the hour takes two characters and the separator one.
  // Working in a local buffer keeps this store valid however small out is.
  if (m < 10 && std::strlen(text) > 3) text[3] = '0';
  Copy(out, size, text);
  return out;
}

// Applies the same hour rules as FormatTime, without the leading blank and with a space before the
// letter: 785 gives "1:05 p".
char* ArchiveRecord::FormatTimeSpaced(char* out, size_t size) const {
  const DateTextSettings& s = DateText();
  char sep = s.time_separator;
  int h = minutes / 60, m = minutes % 60;
  if (s.use_24_hour)
    std::snprintf(out, size, "%d%c%02d", h, sep, m);
  else if (h == 0)
    std::snprintf(out, size, "12%c%02d a", sep, m);
  else if (h == 24)
    std::snprintf(out, size, "12%c%02d p", sep, m);
  else if (h >= 12)
    std::snprintf(out, size, "%d%c%02d p", h == 12 ? 12 : h - 12, sep, m);
  else
    std::snprintf(out, size, "%d%c%02d a", h, sep, m);
  return out;
}

char* ArchiveRecord::FormatBarometer(char* out, size_t size) const {
  if (barometer == -32768)
    Copy(out, size, "------");
  else
    std::snprintf(out, size, g_units.barometer == 0 ? "%.3f" : "%.1f", Barometer());
  return out;
}

char* ArchiveRecord::FormatTempOut(char* out, size_t size) const {
  if (outside_temp == 32767)
    Copy(out, size, "----");
  else
    std::snprintf(out, size, "%.1f", TempOut());
  return out;
}

char* ArchiveRecord::FormatDewPoint(char* out, size_t size) const {
  if (dew_point == -32768)
    Copy(out, size, "---");
  else
    std::snprintf(out, size, "%.1f", DewPoint());
  return out;
}

char* ArchiveRecord::FormatHumidity(char* out, size_t size) const {
  if (outside_hum == 128)
    Copy(out, size, "---");
  else
    std::snprintf(out, size, "%d", outside_hum);
  return out;
}

char* ArchiveRecord::FormatWindSpeed(char* out, size_t size) const {
  // With a unit code above 3 nothing is written and out keeps its previous content.
  if (g_units.wind <= 3) std::snprintf(out, size, "%.1f", WindSpeed());
  return out;
}

char* ArchiveRecord::FormatHiWindSpeed(char* out, size_t size) const {
  if (g_units.wind <= 3) std::snprintf(out, size, "%.1f", HiWindSpeed());
  return out;
}

char* ArchiveRecord::FormatRain(char* out, size_t size) const {
  // Both forms are right-aligned in seven characters, so columns of mixed amounts line up.
  std::snprintf(out, size, g_units.rain == 1 ? "%7.1f" : "%7.2f", Rain());
  return out;
}

// Use the returned pointer, not out: with no value it points to a constant text and out is not
// written. A leading zero becomes a blank, so 0.0743 reads " .0743".
const char* ArchiveRecord::FormatAirDensity(char* out, size_t size) const {
  static const char kNone[] = "--";
  double d = AirDensity();
  if (d == kNoValue) return kNone;
  std::snprintf(out, size, "%.4f", d);
  if (out[0] == '0') out[0] = ' ';
  return out;
}

// The flag shares the interval byte by adding 120, so 30 becomes 150. A value already above 120 is
// taken as flagged and stays, which makes a second call harmless.
void ArchiveRecord::SetFlag() {
  if (interval <= 120) interval = static_cast<uint8_t>(interval + 120);
}

// Takes the 120 off again, 150 back to 30, and leaves an unflagged interval as it is.
void ArchiveRecord::ClearFlag() {
  if (interval > 120) interval = static_cast<uint8_t>(interval - 120);
}

// Reads fixed offsets up to byte 27 of the console's record, so c must point at a full one. The
// caller supplies the rain type and the interval, which are not taken from these bytes.
void RecordFromConsole(const uint8_t* c, int rain_model, int16_t console_interval, ArchiveRecord& r) {
  uint16_t date = LeU16(c + 0);
  int16_t time = LeS16(c + 2);
  // Reverses the packing in DownloadData_Z: 5839 gives 5839 / 512 = 11 for 2011, then month 6 and
  // day 15.
  r.year = static_cast<int16_t>(date / 512 + 2000);
  r.month = static_cast<uint8_t>((date >> 5) & 0xF);
  r.day = static_cast<uint8_t>(date & 0x1F);
  // The console sends hours and minutes as one decimal number: 1430 becomes 14 x 60 + 30 = 870.
  r.minutes = static_cast<int16_t>((time / 100) * 60 + time % 100);
  r.hi_outside_temp = NoneIfOutOfScale(LeS16(c + 6));
  r.low_outside_temp = NoneIfOutOfScale(LeS16(c + 8));
  r.inside_temp = NoneIfOutOfScale(LeS16(c + 20));
  r.outside_temp = NoneIfOutOfScale(LeS16(c + 4));
  r.barometer = NoneIfOutOfScale(LeS16(c + 14));
  r.inside_hum = Humidity(c[22]);
  r.outside_hum = Humidity(c[23]);
  // The click count keeps its twelve bits and the gauge model goes above them as the type, the
  // form that Rain() takes apart.
  r.rain = static_cast<uint16_t>((LeU16(c + 10) & 0xFFF) + rain_model * 0x1000);
  r.wind_speed = c[24] == 255 ? 0 : c[24];
  r.hi_wind_speed = c[25];
  // Comes after hi_wind_speed is set because it depends on it.
  r.wind_direction = (c[27] == 255 || r.hi_wind_speed == 0) ? 0 : c[27];
  r.interval = static_cast<uint8_t>(console_interval);
  // Both start as missing and stay so without an outside temperature, from which they are derived.
  r.dew_point = static_cast<int16_t>(-32768);
  r.wind_chill = static_cast<int16_t>(-32768);
  if (r.outside_temp != -32768) {
    float t = r.outside_temp / 10.0f;
    r.dew_point = StoreTenths(CalcDewPoint(r.outside_hum, t));
    r.wind_chill = StoreTenths(CalcWindChill(r.wind_speed, t));
  }
}

// Prints to standard output in the current display units, so the same record can print different
// numbers after a unit change. A missing temperature shows as the number kNoValue.
void DumpRecordAt(const ArchiveRecord* r) {
  char date[16], time[18], dir[8];
  std::printf("\n %s %s", r->FormatDate(date, sizeof date), r->FormatTime(time, sizeof time));
  std::printf("\n TempOut (): %f", r->TempOut());
  std::printf("\n HeatIndex (): %f", r->HeatIndex());
  std::printf("\n WindChill (): %f", r->WindChill());
  std::printf("\n HiOutsideTemp (): %f", r->HiOutsideTemp());
  std::printf("\n LowOutsideTemp (): %f", r->LowOutsideTemp());
  std::printf("\n OutsideHum (): %f", r->OutsideHum());
  std::printf("\n DewPoint (): %f", r->DewPoint());
  std::printf("\n WindSpeed (): %f", r->WindSpeed());
  std::printf("\n HiWindSpeed (): %f", r->HiWindSpeed());
  std::printf("\n WindDirStr (): %s", r->WindDirStr(dir, sizeof dir));
  std::printf("\n Rain (): %f", r->Rain());
  std::printf("\n Barometer (): %f", r->Barometer());
  std::printf("\n InsideTemp (): %f", r->InsideTemp());
  std::printf("\n InsideHumidity (): %f\n", r->InsideHumidity());
}

void DumpRecord(ArchiveRecord record) { DumpRecordAt(&record); }

}  // namespace zeph
