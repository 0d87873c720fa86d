/*
 * Fetches one LOOP packet from the console, keeps its decoded fields as a snapshot and serves them
 * in the user's units. LoadCurrentZephyraData_Z reads the packet, ParseLoopPacket checks and
 * decodes it, and only a good one replaces g_current. The getters answer from that snapshot, so a
 * load has to come first and their values stay the same until the next one. Readings that carry a
 * no-reading marker come back as kNoValue or kNoWord before any conversion can turn the marker
 * into a plausible number.
 */
#include "station/current_conditions.h"

#include <cmath>
#include <cstdio>

#include "station/crc16.h"
#include "station/link.h"
#include "station/units.h"
#include "station/wire.h"
#include "station/zephyrion.h"

namespace zeph {
namespace {

// Zero until the first successful load; of the readings, the barometer getter alone takes 0 for a
// missing value.
CurrentConditions g_current{};

bool TempIsNone(int16_t t) { return t == -32768 || t == 32767; }
bool HumIsNone(uint16_t h) { return h == 128 || h == 255; }

// N stands at both ends because directions just below 360 round up to sector 16: 350 gives (350 +
// 11.25) / 22.5 = 16.05.
const char* const kCompass[17] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE", "S",
                                  "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW", "N"};

}  // namespace

CurrentConditions& Current() { return g_current; }

// The CRC runs over all 99 bytes, the packet's own CRC included, so an intact packet leaves 0. The
// checks come before the first assignment, and a rejected packet leaves c untouched. Words are
// little-endian, and values are stored as sent, markers included; the getters deal with those.
bool ParseLoopPacket(const uint8_t* p, CurrentConditions& c) {
  if (Crc16(p, kLoopPacketSize) != 0 || p[0] != 'L' || p[4] != 0) return false;
  c.Barometer = LeS16(p + 7);
  c.insideTemp = LeS16(p + 9);
  c.insideHum = p[11];
  c.outsideTemp = LeS16(p + 12);
  c.windSpeed = p[14];
  c.wind10Avg = p[15];
  c.windDirection = LeS16(p + 16);
  c.outsideHum = p[33];
  c.rainRate = LeU16(p + 41);
  c.uv = p[43];
  c.solarRad = LeU16(p + 44);
  c.stormRain = LeU16(p + 46);
  c.dayRain = LeU16(p + 50);
  c.monthRain = LeU16(p + 52);
  c.totalRain = LeU16(p + 54);
  c.dayEt = LeU16(p + 56);
  c.monthEt = LeU16(p + 58);
  c.yearEt = LeU16(p + 60);
  c.insideAlarms = p[70];
  c.rainAlarms = p[71];
  c.outsideAlarms = p[72];
  c.txBatteryState = p[86];
  c.consoleBattery = LeU16(p + 87);
  c.forecastIcons = p[89];
  c.forecastRule = p[90];
  c.sunriseTime = LeU16(p + 91);
  c.sunsetTime = LeU16(p + 93);
  return true;
}

// Prints the stored integers as they came from the packet; DumpCurrentResults shows the converted
// values.
void DumpCurrentConditions() {
  const CurrentConditions& c = g_current;
  std::printf("\n****************************************\n");
  std::printf("\nBarometer: %d\n", c.Barometer);
  std::printf("\ninsideTemp: %d\n", c.insideTemp);
  std::printf("\ninsideHum: %d\n", c.insideHum);
  std::printf("\noutsideTemp: %d\n", c.outsideTemp);
  std::printf("\nwindSpeed: %d\n", c.windSpeed);
  std::printf("\nwind10Avg: %d\n", c.wind10Avg);
  std::printf("\nwindDirection: %d\n", c.windDirection);
  std::printf("\noutsideHum: %d\n", c.outsideHum);
  std::printf("\nrainRate: %d\n", c.rainRate);
  std::printf("\ndayRain: %d\n", c.dayRain);
  std::printf("\nstormRain: %d\n", c.stormRain);
  std::printf("\nmonthRain: %d\n", c.monthRain);
  std::printf("\ntotalRain: %d\n", c.totalRain);
  std::printf("\ndayEt: %d\n", c.dayEt);
  std::printf("\nmonthEt: %d\n", c.monthEt);
  std::printf("\nyearEt: %d\n", c.yearEt);
  std::printf("\nuv: %d\n", c.uv);
  std::printf("\nsolarRad: %d\n", c.solarRad);
  std::printf("\ninsideAlarms: %d\n", c.insideAlarms);
  std::printf("\nrainAlarms: %d\n", c.rainAlarms);
  std::printf("\noutsideAlarms: %d\n", c.outsideAlarms);
  std::printf("\ntxBatteryState: %d\n", c.txBatteryState);
  std::printf("\nconsoleBattery: %d\n", c.consoleBattery);
  std::printf("\nforecastIcons: %d\n", c.forecastIcons);
  std::printf("\nforecastRule: %d\n", c.forecastRule);
  std::printf("\nsunriseTime: %d\n", c.sunriseTime);
  std::printf("\nsunsetTime: %d\n", c.sunsetTime);
  std::printf("\n****************************************\n");
}

}  // namespace zeph

using namespace zeph;

extern "C" {

// Old input is cleared before the command so that leftover bytes are not read as its reply. The
// command goes out once, and up to three waits look for the acknowledgement. A read that fails
// partway or a bad packet returns kNoConsole and keeps the previous snapshot.
int16_t ZEPH_CALL LoadCurrentZephyraData_Z() {
  WakeUpConsole();
  ClearReceiveBuffer();
  SendCommand("LOOP %d\n", 1);
  bool acked = false;
  for (int i = 0; i < 3 && !acked; ++i) acked = WaitForAck() != 0;
  if (!acked) return kNoConsole;
  uint8_t packet[kLoopPacketSize];
  for (int i = 0; i < kLoopPacketSize; ++i) {
    PumpMessages();
    int byte = ReadByte();
    if (byte < 0) return kNoConsole;
    packet[i] = static_cast<uint8_t>(byte);
  }
  CurrentConditions fresh{};
  if (!ParseLoopPacket(packet, fresh)) return kNoConsole;
  g_current = fresh;
  return kOk;
}

float ZEPH_CALL GetBarometer_Z() {
  int16_t b = g_current.Barometer;
  if (b == -32768 || b == 32767 || b == 0) return kNoValue;
  return static_cast<float>(BarometerToUnit(b, Units().barometer));
}

float ZEPH_CALL GetOutsideTemp_Z() {
  if (TempIsNone(g_current.outsideTemp)) return kNoValue;
  return static_cast<float>(TenthsFToUnit(g_current.outsideTemp, Units().temperature));
}

float ZEPH_CALL GetInsideTemp_Z() {
  if (TempIsNone(g_current.insideTemp)) return kNoValue;
  return static_cast<float>(TenthsFToUnit(g_current.insideTemp, Units().temperature));
}

// Passes the calculators' kNoValue through unconverted; a change of unit would make it look like a
// temperature.
static float DerivedInUnit(double fahrenheit) {
  if (fahrenheit == kNoValue) return kNoValue;
  return static_cast<float>(FahrenheitToUnit(fahrenheit, Units().temperature));
}

float ZEPH_CALL GetDewPt_Z() {
  if (TempIsNone(g_current.outsideTemp) || HumIsNone(g_current.outsideHum)) return kNoValue;
  return DerivedInUnit(CalcDewPoint(g_current.outsideHum, g_current.outsideTemp / 10.0f));
}

// Prefers the ten-minute average wind and falls back on the current speed when the average is 255.
// With an average of 255 and a speed of 12, the chill is worked out for 12.
float ZEPH_CALL GetWindChill_Z() {
  if (TempIsNone(g_current.outsideTemp)) return kNoValue;
  if (g_current.wind10Avg == 255 && g_current.windSpeed == 255) return kNoValue;
  int32_t w = g_current.wind10Avg != 255 ? g_current.wind10Avg : g_current.windSpeed;
  return DerivedInUnit(CalcWindChill(w, g_current.outsideTemp / 10.0f));
}

float ZEPH_CALL GetHeatIndex_Z() {
  if (HumIsNone(g_current.outsideHum) || TempIsNone(g_current.outsideTemp)) return kNoValue;
  return DerivedInUnit(CalcHeatIndex(g_current.outsideHum, g_current.outsideTemp));
}

int16_t ZEPH_CALL GetWindDir_Z() {
  int16_t d = g_current.windDirection;
  if (d == 255 || d == -32768 || d == 32767) return kNoWord;
  return d;
}

int16_t ZEPH_CALL GetWindSpeed_Z() {
  if (g_current.windSpeed == 255) return kNoWord;
  return static_cast<int16_t>(WindToUnit(g_current.windSpeed, Units().wind));
}

char* ZEPH_CALL GetWindDirStr_Z(char* text) {
  static char none[] = "---";
  int16_t d = g_current.windDirection;
  int sector = static_cast<int>(std::floor((d + 11.25) / 22.5));
  if (!text) return none;
  if (d == 255 || sector < 0 || sector > 16) {
    std::snprintf(text, 4, "%s", none);
    return none;
  }
  std::snprintf(text, 4, "%s", kCompass[sector]);
  return text;
}

int16_t ZEPH_CALL GetInsideHumidity_Z() {
  return HumIsNone(g_current.insideHum) ? kNoWord : static_cast<int16_t>(g_current.insideHum);
}

int16_t ZEPH_CALL GetOutsideHumidity_Z() {
  return HumIsNone(g_current.outsideHum) ? kNoWord : static_cast<int16_t>(g_current.outsideHum);
}

// The packet counts tenths, so 35 is an index of 3.5.
float ZEPH_CALL GetUV_Z() { return g_current.uv == 255 ? kNoValue : g_current.uv / 10.0f; }

int16_t ZEPH_CALL GetSolarRad_Z() {
  return g_current.solarRad == 32767 ? kNoWord : static_cast<int16_t>(g_current.solarRad);
}

float ZEPH_CALL GetDailyRain_Z() { return static_cast<float>(RainToUnit(g_current.dayRain, Units().rain)); }
float ZEPH_CALL GetMonthlyRain_Z() { return static_cast<float>(RainToUnit(g_current.monthRain, Units().rain)); }
float ZEPH_CALL GetStormRain_Z() { return static_cast<float>(RainToUnit(g_current.stormRain, Units().rain)); }
float ZEPH_CALL GetRainRate_Z() { return static_cast<float>(RainToUnit(g_current.rainRate, Units().rain)); }

// Scales the clicks by the collector's own size, chosen from its model and second click size,
// instead of going through RainToUnit.
float ZEPH_CALL GetTotalRain_Z() {
  const RainCollector& rain = RainGauge();
  return static_cast<float>(g_current.totalRain * TotalRainInchesPerClick(rain.model, rain.second_click_size));
}

float ZEPH_CALL GetET_Z() { return static_cast<float>(DayEtToUnit(g_current.dayEt, Units().rain)); }

static float EtWithToday(uint16_t hundredths) {
  if (Units().rain == 0) return static_cast<float>(hundredths / 100.0 + g_current.dayEt / 1000.0);
  return static_cast<float>((hundredths + g_current.dayEt / 10.0) * 0.254);
}

float ZEPH_CALL GetMonthlyET_Z() { return EtWithToday(g_current.monthEt); }
float ZEPH_CALL GetYearlyET_Z() { return EtWithToday(g_current.yearEt); }

}  // extern "C"

namespace zeph {

// Goes through the exported getters, so the output shows the unit settings and no-reading values
// that a caller would get.
void DumpCurrentResults() {
  char dir[8];
  std::printf("\nBarometer: %f\n", GetBarometer_Z());
  std::printf("\nOutside temperature: %f\n", GetOutsideTemp_Z());
  std::printf("\nDew point: %f\n", GetDewPt_Z());
  std::printf("\nWind chill: %f\n", GetWindChill_Z());
  std::printf("\nInside temperature: %f\n", GetInsideTemp_Z());
  std::printf("\nInside humidity: %d\n", GetInsideHumidity_Z());
  std::printf("\nOutside humidity: %d\n", GetOutsideHumidity_Z());
  std::printf("\nModel number: %d\n", GetModelNo_Z());
  std::printf("\nTotal rain: %f\n", GetTotalRain_Z());
  std::printf("\nDaily rain: %f\n", GetDailyRain_Z());
  std::printf("\nWind speed: %d %s\n", GetWindSpeed_Z(), GetWindDirStr_Z(dir));
}

}  // namespace zeph
