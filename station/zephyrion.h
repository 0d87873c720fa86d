// The exported interface of the Zephyrion weather-station library: plain C
// functions whose names end in "_Z", and the records that cross it.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define ZEPH_CALL __cdecl
#else
#define ZEPH_CALL
#endif

#pragma pack(push, 1)
struct HiLowTime {
  int16_t month, day, hour, minute;
};
static_assert(sizeof(HiLowTime) == 8, "HiLowTime");

struct StationTime {
  int32_t minute, hour, day, month, year;
};
static_assert(sizeof(StationTime) == 20, "StationTime");

struct CalibrationReport {
  float inside_temp;
  float outside_temp;
  uint8_t inside_hum;
  uint8_t outside_hum;
  uint8_t reserved0[2];
  float inside_temp_offset;
  float outside_temp_offset;
  int8_t inside_hum_offset;
  int8_t outside_hum_offset;
  uint8_t reserved1[2];
};
static_assert(sizeof(CalibrationReport) == 24, "CalibrationReport");
static_assert(offsetof(CalibrationReport, inside_temp_offset) == 12, "CalibrationReport");
static_assert(offsetof(CalibrationReport, inside_hum_offset) == 20, "CalibrationReport");

struct PlayerArchiveRecord {
  int16_t year;
  uint8_t month;
  uint8_t day;
  int16_t minutes;
  char date_text[16];
  char time_text[18];
  float heat_index;
  float wind_chill;
  float hi_outside_temp;
  float low_outside_temp;
  float dew_point;
  float wind_speed;
  float wind_direction;
  char wind_direction_text[8];
  float hi_wind_speed;
  float rain;
  float barometer;
  float inside_temp;
  float outside_temp;
  float inside_hum;
  float outside_hum;
  int16_t archive_interval;
};
static_assert(sizeof(PlayerArchiveRecord) == 106, "the player's archive record is 106 bytes");
static_assert(offsetof(PlayerArchiveRecord, date_text) == 6, "PlayerArchiveRecord");
static_assert(offsetof(PlayerArchiveRecord, time_text) == 22, "PlayerArchiveRecord");
static_assert(offsetof(PlayerArchiveRecord, heat_index) == 40, "PlayerArchiveRecord");
static_assert(offsetof(PlayerArchiveRecord, wind_direction_text) == 68, "PlayerArchiveRecord");
static_assert(offsetof(PlayerArchiveRecord, hi_wind_speed) == 76, "PlayerArchiveRecord");
static_assert(offsetof(PlayerArchiveRecord, archive_interval) == 104, "PlayerArchiveRecord");
#pragma pack(pop)

extern "C" {

// Link, port and raw bytes.
int16_t ZEPH_CALL OpenCommPort_Z(int16_t port, int32_t baud);
int16_t ZEPH_CALL OpenDefaultCommPort_Z();
int16_t ZEPH_CALL CloseCommPort_Z();
int16_t ZEPH_CALL SetCommTimeoutVal_Z(int16_t read_ms_per_byte, int16_t write_ms_per_byte);
float ZEPH_CALL GetDllVersion_Z();
int16_t ZEPH_CALL PutSerialStr_Z(const char* text);
int16_t ZEPH_CALL PutSerialChar_Z(int32_t byte);
int16_t ZEPH_CALL GetSerialChar_Z();
int32_t ZEPH_CALL ClearReceiveBuffer_Z();

// Units.
int16_t ZEPH_CALL SetUnits_Z(const uint8_t* settings);
void ZEPH_CALL GetUnits_Z(uint8_t* settings);
int16_t ZEPH_CALL SetRainCollectorModel_Z(int32_t model);
int8_t ZEPH_CALL GetRainCollectorModel_Z();

// Current conditions.
int16_t ZEPH_CALL LoadCurrentZephyraData_Z();
float ZEPH_CALL GetBarometer_Z();
float ZEPH_CALL GetOutsideTemp_Z();
float ZEPH_CALL GetInsideTemp_Z();
float ZEPH_CALL GetDewPt_Z();
float ZEPH_CALL GetWindChill_Z();
float ZEPH_CALL GetHeatIndex_Z();
int16_t ZEPH_CALL GetWindDir_Z();
int16_t ZEPH_CALL GetWindSpeed_Z();
char* ZEPH_CALL GetWindDirStr_Z(char* text);
int16_t ZEPH_CALL GetInsideHumidity_Z();
int16_t ZEPH_CALL GetOutsideHumidity_Z();
float ZEPH_CALL GetUV_Z();
int16_t ZEPH_CALL GetSolarRad_Z();
float ZEPH_CALL GetDailyRain_Z();
float ZEPH_CALL GetMonthlyRain_Z();
float ZEPH_CALL GetStormRain_Z();
float ZEPH_CALL GetRainRate_Z();
float ZEPH_CALL GetTotalRain_Z();
float ZEPH_CALL GetET_Z();
float ZEPH_CALL GetMonthlyET_Z();
float ZEPH_CALL GetYearlyET_Z();

}  // extern "C"
