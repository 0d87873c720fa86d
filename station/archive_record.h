// The library's 28-byte archive record, its accessors, text forms and the
// conversions between native values and the record display units.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zeph {

#pragma pack(push, 1)
struct ArchiveRecord {
  int16_t year;
  uint8_t month;
  uint8_t day;
  int16_t minutes;
  int16_t hi_outside_temp;   // tenths F; -32768 no reading
  int16_t low_outside_temp;
  int16_t inside_temp;
  int16_t outside_temp;
  int16_t barometer;         // thousandths inHg
  uint8_t inside_hum;
  uint8_t outside_hum;
  int16_t dew_point;         // tenths F
  uint16_t rain;             // low 12 bits clicks, high 4 bits click type
  uint8_t wind_speed;        // mph
  uint8_t hi_wind_speed;
  int16_t wind_chill;        // tenths F
  uint8_t wind_direction;    // code 0..15
  uint8_t interval;          // minutes; above 120 when flagged

  void Clear();
  double TempOut() const;
  double HiOutsideTemp() const;
  double LowOutsideTemp() const;
  double InsideTemp() const;
  double DewPoint() const;
  double WindChill() const;
  double HeatIndex() const;
  double Barometer() const;
  double OutsideHum() const { return outside_hum; }
  double InsideHumidity() const { return inside_hum; }
  double WindSpeed() const;
  double HiWindSpeed() const;
  double WindDirIndex() const;
  char* WindDirStr(char* out, size_t size) const;
  double Rain() const;
  double AirDensity() const;

  char* FormatDate(char* out, size_t size) const;
  char* FormatDateLong(char* out, size_t size) const;
  char* FormatTime(char* out, size_t size) const;
  char* FormatTimeSpaced(char* out, size_t size) const;
  char* FormatBarometer(char* out, size_t size) const;
  char* FormatTempOut(char* out, size_t size) const;
  char* FormatDewPoint(char* out, size_t size) const;
  char* FormatHumidity(char* out, size_t size) const;
  char* FormatWindSpeed(char* out, size_t size) const;
  char* FormatHiWindSpeed(char* out, size_t size) const;
  char* FormatRain(char* out, size_t size) const;
  const char* FormatAirDensity(char* out, size_t size) const;

  void SetFlag();
  void ClearFlag();
  bool IsFlagged() const { return interval > 120; }
};
#pragma pack(pop)
static_assert(sizeof(ArchiveRecord) == 28, "ArchiveRecord is 28 bytes");
static_assert(offsetof(ArchiveRecord, minutes) == 4, "ArchiveRecord");
static_assert(offsetof(ArchiveRecord, inside_hum) == 16, "ArchiveRecord");
static_assert(offsetof(ArchiveRecord, rain) == 20, "ArchiveRecord");
static_assert(offsetof(ArchiveRecord, wind_chill) == 24, "ArchiveRecord");
static_assert(offsetof(ArchiveRecord, interval) == 27, "ArchiveRecord");

// Display units of records, apart from the interface's unit settings.
struct RecordUnits {
  uint8_t temperature = 0, rain = 0, barometer = 0, wind = 0;
  uint8_t elevation = 1;  // kept by its label setter; nothing reads it
};
RecordUnits& RecordDisplayUnits();

struct UnitLabels {
  char temperature[4];
  char density[12];
  char barometer[4];
  char wind_short[8];
  char wind_long[8];
  char rain[4];
  char elevation[4];
};
const UnitLabels& Labels();
void SetTemperatureLabel(int unit);
void SetBarometerLabel(int unit);
void SetWindLabel(int unit);
void SetRainLabel(int unit);
void SetElevationLabel(int unit);

double TempToUnits(int16_t tenths);
char* FormatTemp(int16_t tenths, char* out, size_t size);
double BarometerToUnits(int16_t thousandths);
int32_t BarometerFromUnits(double value);
int32_t TempFromUnits(double value);
int32_t WindSpeedFromUnits(double value, int unit);
int32_t RainClicksFromUnits(double amount, int click_type);  // -1 for types without a size
uint16_t RainFieldFromUnits(double amount);

// Builds a record from a 52-byte console archive record.
void RecordFromConsole(const uint8_t* console, int rain_model, int16_t interval, ArchiveRecord& out);

void DumpRecord(ArchiveRecord record);
void DumpRecordAt(const ArchiveRecord* record);

}  // namespace zeph
