// The exported interface of the Zephyrion weather-station library: plain C
// functions whose names end in "_Z", and the records that cross it.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Spells out the calling convention, so a caller built with a different default still agrees with
// the library about who cleans the stack.
#define ZEPH_CALL __cdecl
#else
#define ZEPH_CALL
#endif

#pragma pack(push, 1)
// Date and time of one extreme. There is no year, so entries from different years can't be put in
// order from this record alone.
struct HiLowTime {
  int16_t month, day, hour, minute;
};
// These size and offset checks stop the build when an edit would move a field. Callers compiled
// against the old layout would otherwise read wrong values without any error.
static_assert(sizeof(HiLowTime) == 8, "HiLowTime");

// Carries no seconds: GetStationTime_Z drops those the console sends and SetStationTime_Z sends
// zero. The year is the full year, such as 2024, and the 1900 offset is applied only on the wire.
// The struct is passed by value to SetStationTime_Z and DownloadData_Z, so its size is part of
// their calling contract.
struct StationTime {
  int32_t minute, hour, day, month, year;
};
static_assert(sizeof(StationTime) == 20, "StationTime");

// Current readings come first, then the offsets in the same order. Packing is on, so the compiler
// inserts no padding and the gaps are written out as reserved fields.
struct CalibrationReport {
  float inside_temp;
  float outside_temp;
  uint8_t inside_hum;
  uint8_t outside_hum;
  // Fills bytes 10 and 11, so the next float starts at 12, on a four-byte boundary.
  uint8_t reserved0[2];
  float inside_temp_offset;
  float outside_temp_offset;
  // Signed, unlike the humidity readings above, because an offset can be negative.
  int8_t inside_hum_offset;
  int8_t outside_hum_offset;
  // Fills bytes 22 and 23 and brings the record to 24 bytes, a multiple of four, so the floats
  // stay aligned in an array too.
  uint8_t reserved1[2];
};
static_assert(sizeof(CalibrationReport) == 24, "CalibrationReport");
static_assert(offsetof(CalibrationReport, inside_temp_offset) == 12, "CalibrationReport");
static_assert(offsetof(CalibrationReport, inside_hum_offset) == 20, "CalibrationReport");

// The fields already fall on their natural boundaries, so packing changes only the end: without it
// two tail bytes would bring the size to 108. In an array of these the stride is 106, which leaves
// the floats of every second record off a four-byte boundary. Code that takes the address of such
// a float must allow for that.
struct PlayerArchiveRecord {
  int16_t year;
  uint8_t month;
  uint8_t day;
  int16_t minutes;
  // The text sizes are part of the layout: 6 bytes before, then 16 and 18, put heat_index at 40.
  // Changing either length shifts all the fields that follow.
  char date_text[16];
  char time_text[18];
  float heat_index;
  float wind_chill;
  float hi_outside_temp;
  float low_outside_temp;
  float dew_point;
  float wind_speed;
  float wind_direction;
  // Eight bytes, exactly the room of two floats, so the numbers after it remain aligned at 76.
  char wind_direction_text[8];
  float hi_wind_speed;
  float rain;
  float barometer;
  float inside_temp;
  float outside_temp;
  float inside_hum;
  float outside_hum;
  // The only field after the last float, and the reason the size is not a multiple of four.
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
// The caller supplies the buffer. No length is passed, so the required room is an agreement
// between the two sides.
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


// Highs and lows.
int32_t ZEPH_CALL LoadZephyraHiLows_Z();
float ZEPH_CALL GetHiOutsideTemp_Z();
float ZEPH_CALL GetLowOutsideTemp_Z();
float ZEPH_CALL GetHiInsideTemp_Z();
float ZEPH_CALL GetLowInsideTemp_Z();
int16_t ZEPH_CALL GetHiOutsideHum_Z();
int16_t ZEPH_CALL GetLowOutsideHum_Z();
int16_t ZEPH_CALL GetHiInsideHum_Z();
int16_t ZEPH_CALL GetLowInsideHum_Z();
float ZEPH_CALL GetHiDewPt_Z();
float ZEPH_CALL GetLowDewPt_Z();
float ZEPH_CALL GetLowWindChill_Z();
float ZEPH_CALL GetHiWindSpeed_Z();
// The high time and the low time go to separate records, one through each pointer.
int16_t ZEPH_CALL GetHiLowTimesOutTemp_Z(HiLowTime* high, HiLowTime* low);
int16_t ZEPH_CALL GetHiLowTimesInTemp_Z(HiLowTime* high, HiLowTime* low);
int16_t ZEPH_CALL GetHiLowTimesOutHum_Z(HiLowTime* high, HiLowTime* low);
int16_t ZEPH_CALL GetHiLowTimesInHum_Z(HiLowTime* high, HiLowTime* low);
int16_t ZEPH_CALL GetHiLowTimesDewPt_Z(HiLowTime* high, HiLowTime* low);
// One record only: of wind speed just the high has a getter here, and of wind chill just the low.
int16_t ZEPH_CALL GetHiTimesWindSpeed_Z(HiLowTime* time);
int16_t ZEPH_CALL GetLowTimesWindChill_Z(HiLowTime* time);

// Alarm thresholds.
int32_t ZEPH_CALL LoadZephyraAlarms_Z();
int16_t ZEPH_CALL SetZephyraAlarms_Z();
int16_t ZEPH_CALL PutTimeAlarm_Z(const char* text);
int16_t ZEPH_CALL PutInsideLowTempAlarm_Z(float value);
int16_t ZEPH_CALL PutInsideHiTempAlarm_Z(float value);
int16_t ZEPH_CALL PutOutsideLowTempAlarm_Z(float value);
int16_t ZEPH_CALL PutOutsideHiTempAlarm_Z(float value);
int16_t ZEPH_CALL PutHiHeatIndexAlarm_Z(float value);
int16_t ZEPH_CALL PutHiTHSWAlarm_Z(float value);
int16_t ZEPH_CALL PutLowDewPtAlarm_Z(float value);
int16_t ZEPH_CALL PutHiDewPtAlarm_Z(float value);
int16_t ZEPH_CALL PutLowWindChillAlarm_Z(float value);
int16_t ZEPH_CALL PutLowInsideHumAlarm_Z(int16_t value);
int16_t ZEPH_CALL PutHiInsideHumAlarm_Z(int16_t value);
int16_t ZEPH_CALL PutLowOutsideHumAlarm_Z(int16_t value);
int16_t ZEPH_CALL PutHiOutsideHumAlarm_Z(int16_t value);
int16_t ZEPH_CALL PutBarRiseAlarm_Z(float value);
int16_t ZEPH_CALL PutBarFallAlarm_Z(float value);
int16_t ZEPH_CALL PutHiWindSpeedAlarm_Z(float value);
int16_t ZEPH_CALL PutHi10MinWindSpeedAlarm_Z(float value);
int16_t ZEPH_CALL PutHiRainFloodAlarm_Z(float value);
int16_t ZEPH_CALL PutRainPerDayAlarm_Z(float value);
int16_t ZEPH_CALL PutRainStormAlarm_Z(float value);
int16_t ZEPH_CALL PutRainRateAlarm_Z(float value);
int16_t ZEPH_CALL PutHiUVAlarm_Z(float value);
int16_t ZEPH_CALL PutHiUVMedAlarm_Z(float value);
int16_t ZEPH_CALL PutHiSolarRadAlarm_Z(int16_t value);
float ZEPH_CALL GetBarRiseAlarm_Z();
float ZEPH_CALL GetBarFallAlarm_Z();
int16_t ZEPH_CALL GetTimeAlarm_Z();
const char* ZEPH_CALL GetTimeAlarmStr_Z();
float ZEPH_CALL GetInsideLowTempAlarm_Z();
float ZEPH_CALL GetInsideHiTempAlarm_Z();
float ZEPH_CALL GetOutsideLowTempAlarm_Z();
float ZEPH_CALL GetOutsideHiTempAlarm_Z();
float ZEPH_CALL GetLowDewPtAlarm_Z();
float ZEPH_CALL GetHiDewPtAlarm_Z();
float ZEPH_CALL GetLowWindChillAlarm_Z();
// Whole numbers only, although PutHiHeatIndexAlarm_Z takes a float, so this return type can't
// carry a fractional threshold. The THSW and wind-speed getters have the same difference.
int16_t ZEPH_CALL GetHiHeatIndexAlarm_Z();
int16_t ZEPH_CALL GetHiTHSWAlarm_Z();
int16_t ZEPH_CALL GetLowInsideHumAlarm_Z();
int16_t ZEPH_CALL GetHiInsideHumAlarm_Z();
// A float, although the matching Put function takes an int16_t and the inside-humidity getters
// return one. Callers that declare these by hand must keep the difference, because floating-point
// and integer results come back in different registers.
float ZEPH_CALL GetLowOutsideHumAlarm_Z();
float ZEPH_CALL GetHiOutsideHumAlarm_Z();
int16_t ZEPH_CALL GetHiWindSpeedAlarm_Z();
int16_t ZEPH_CALL GetHi10MinWindSpeedAlarm_Z();
float ZEPH_CALL GetHiUVAlarm_Z();
float ZEPH_CALL GetHiUVMedAlarm_Z();
int16_t ZEPH_CALL GetHiSolarRadAlarm_Z();
float ZEPH_CALL GetHiRainRateAlarm_Z();
float ZEPH_CALL GetFlashFloodAlarm_Z();
float ZEPH_CALL GetHiDailyRainAlarm_Z();
float ZEPH_CALL GetHiRainStormAlarm_Z();
int16_t ZEPH_CALL ClearTimeAlarm_Z();
int16_t ZEPH_CALL ClearInsideLowTempAlarm_Z();
int16_t ZEPH_CALL ClearInsideHiTempAlarm_Z();
int16_t ZEPH_CALL ClearOutsideLowTempAlarm_Z();
int16_t ZEPH_CALL ClearOutsideHiTempAlarm_Z();
int16_t ZEPH_CALL ClearLowDewPtAlarm_Z();
int16_t ZEPH_CALL ClearHiDewPtAlarm_Z();
int16_t ZEPH_CALL ClearLowWindChillAlarm_Z();
int16_t ZEPH_CALL ClearHiHeatIndexAlarm_Z();
int16_t ZEPH_CALL ClearHiTHSWAlarm_Z();
int16_t ZEPH_CALL ClearLowInsideHumAlarm_Z();
int16_t ZEPH_CALL ClearHiInsideHumAlarm_Z();
int16_t ZEPH_CALL ClearLowOutsideHumAlarm_Z();
int16_t ZEPH_CALL ClearHiOutsideHumAlarm_Z();
int16_t ZEPH_CALL ClearBarRiseAlarm_Z();
int16_t ZEPH_CALL ClearBarFallAlarm_Z();
int16_t ZEPH_CALL ClearHiWindSpeedAlarm_Z();
int16_t ZEPH_CALL ClearHi10MinWindSpeedAlarm_Z();
int16_t ZEPH_CALL ClearHiUVAlarm_Z();
int16_t ZEPH_CALL ClearHiUVMedAlarm_Z();
int16_t ZEPH_CALL ClearHiRainFloodAlarm_Z();
int16_t ZEPH_CALL ClearRainRateAlarm_Z();
int16_t ZEPH_CALL ClearHiRainPerDayAlarm_Z();
int16_t ZEPH_CALL ClearRainStormAlarm_Z();
int16_t ZEPH_CALL ClearHiSolarRadAlarm_Z();

// Calibration and station settings.
int32_t ZEPH_CALL LoadZephyraCalibration_Z(CalibrationReport* report);
int32_t ZEPH_CALL PutInsideTempCalibrationOffset_Z(float offset);
int32_t ZEPH_CALL PutOutsideTempCalibrationOffset_Z(float offset);
int32_t ZEPH_CALL PutInsideTempCalibrationValue_Z(float value);
int32_t ZEPH_CALL PutOutsideTempCalibrationValue_Z(float value);
int32_t ZEPH_CALL PutInsideHumCalibrationOffset_Z(int16_t offset);
int32_t ZEPH_CALL PutOutsideHumCalibrationOffset_Z(int16_t offset);
int32_t ZEPH_CALL PutInsideHumCalibrationValue_Z(int16_t value);
int32_t ZEPH_CALL PutOutsideHumCalibrationValue_Z(int16_t value);
int32_t ZEPH_CALL SetZephyraCalibration_Z();
int32_t ZEPH_CALL ClearZephyraHighs_Z();
int32_t ZEPH_CALL ClearZephyraLows_Z();
int32_t ZEPH_CALL ClearZephyraAlarms_Z();
int32_t ZEPH_CALL ClearZephyraCalNums_Z();
int32_t ZEPH_CALL ClearCurrentData_Z();
int32_t ZEPH_CALL ClearStoredData_Z();
// A successful result is the single byte the console sends after its ack. kFailed means it woke
// but acknowledged none of three tries.
int16_t ZEPH_CALL GetModelNo_Z();
// Any failure gives kNoConsole and leaves the caller's record untouched.
int16_t ZEPH_CALL GetStationTime_Z(StationTime* time);
int16_t ZEPH_CALL SetStationTime_Z(StationTime time);
// Both arguments are read in the current unit settings, so SetUnits_Z has to come first if the
// defaults don't suit. With elevation set to metres, 100 is sent as 328 feet.
int32_t ZEPH_CALL PutBarometer_Z(float barometer, int16_t elevation);
// Returns minutes, or kNoConsole for any kind of failure.
int16_t ZEPH_CALL GetArchivePeriod_Z();
// Accepts 1, 5, 10, 15, 30, 60 or 120 and refuses the rest before contacting the console. An
// accepted change also clears the console's archive, so records that are still wanted must be
// downloaded first.
int16_t ZEPH_CALL SetArchivePeriod_Z(int32_t minutes);
// Takes collector clicks, not inches or millimetres, and the unit settings are not applied. The
// rain depth of a click depends on the collector model.
int16_t ZEPH_CALL PutTotalRain_Z(int16_t clicks);

// Archive download.
int32_t ZEPH_CALL DownloadData_Z(StationTime start);
int16_t ZEPH_CALL GetNumberOfArchiveRecords_Z();
// The record receives 106 bytes, so the caller's declaration must be packed the same way. The
// index type limits access to positions up to 32767.
int16_t ZEPH_CALL GetArchiveRecord_Z(PlayerArchiveRecord* out, int16_t index);
int16_t ZEPH_CALL GetMemoryArchiveRecordCount_Z();

}  // extern "C"
