// The current-conditions snapshot taken from the console's LOOP packet.
#pragma once
#include <cstdint>

namespace zeph {

constexpr int kLoopPacketSize = 99;

struct CurrentConditions {
  int16_t Barometer, insideTemp;
  uint16_t insideHum;
  int16_t outsideTemp;
  uint16_t windSpeed, wind10Avg;
  int16_t windDirection;
  uint16_t outsideHum, rainRate, dayRain, stormRain, monthRain, totalRain;
  uint16_t dayEt, monthEt, yearEt;
  uint8_t uv;
  uint16_t solarRad;
  uint8_t insideAlarms, rainAlarms, outsideAlarms, txBatteryState;
  uint16_t consoleBattery;
  uint8_t forecastIcons, forecastRule;
  uint16_t sunriseTime, sunsetTime;
};

CurrentConditions& Current();
// Checks a 99-byte packet (CRC, "L", type 0) and fills `out`; false when it fails.
bool ParseLoopPacket(const uint8_t* packet, CurrentConditions& out);
void DumpCurrentConditions();
void DumpCurrentResults();

}  // namespace zeph
