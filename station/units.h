// Unit settings chosen by the player, the rain collector, conversions from the
// console's native units and the derived quantities.
#pragma once
#include <cstdint>

namespace zeph {

constexpr float kNoValue = -32768.0f;                        // float "no reading"
constexpr int16_t kNoWord = static_cast<int16_t>(0x8000);    // 16-bit "no reading"

#pragma pack(push, 1)
struct UnitSettings {
  uint8_t temperature;  // 0 F, 1 C
  uint8_t rain;         // 0 in, 1 mm
  uint8_t barometer;    // 0 inHg, 1 mmHg, 2 mb, 3 hPa
  uint8_t wind;         // 0 mph, 1 knots, 2 km/h, 3 m/s
  uint8_t elevation;    // 0 m, 1 ft
};
#pragma pack(pop)
static_assert(sizeof(UnitSettings) == 5, "UnitSettings is five bytes");

struct RainCollector {
  int8_t model;             // 0..5
  float click_size;         // inches per click, set with the model
  float second_click_size;  // inches per click, only the reset sets it
};

UnitSettings& Units();
RainCollector& RainGauge();
void ResetUnitDefaults();
int16_t SetUnitSettings(const uint8_t* bytes);  // 0, or -1 at the first byte out of range
int16_t SetRainModel(int32_t model);            // 0 for models 1..4, else -1

int32_t RoundHalfAway(double x);
int32_t RoundTenthsToInt(int32_t tenths);

// Native values to a unit setting.
double TenthsFToUnit(double tenths, int unit);    // tenths F
double FahrenheitToUnit(double f, int unit);      // a result already in F
double BarometerToUnit(double thousandths, int unit);
double RainToUnit(double hundredths, int unit);   // rain and ET in hundredths inch
double DayEtToUnit(double thousandths, int unit);
double WindToUnit(double mph, int unit);
// Inches per click of the year-rain counter for a rain-collector model.
double TotalRainInchesPerClick(int model, float second_click_size);

// Derived quantities; kNoValue for inputs out of range.
double CalcDewPoint(float rh, float t_f);
double CalcWindChill(int32_t wind_mph, float t_f);
double CalcHeatIndex(int32_t rh, int32_t t_tenths);
double CalcAirDensity(int32_t t_tenths, int32_t bar_thousandths, int32_t rh);

}  // namespace zeph
