/*
 * Checks the unit selection, the conversion of raw station numbers and the weather quantities
 * derived from them. The chosen units are state shared between calls, so tests that change them
 * run on a fixture that resets them first. The other tests pass their unit or readings as
 * arguments and do not depend on that state. Derived quantities give kNoValue for input outside
 * their range.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "station/units.h"
#include "station/zephyrion.h"

namespace zeph {
namespace {

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetUnitDefaults(); }
};

TEST_F(UnitsTest, SetUnitsStopsAtTheFirstBadByte) {
  uint8_t defaults[5];
  GetUnits_Z(defaults);
  EXPECT_EQ(defaults[4], 1);  // elevation in feet after a reset
  // The bytes are stored in order until one is refused: both 1s are kept, 4 is too large, and the
  // rest stay as they were.
  const uint8_t bad[5] = {1, 1, 4, 0, 0};
  EXPECT_EQ(SetUnits_Z(bad), -1);
  uint8_t now[5];
  GetUnits_Z(now);
  EXPECT_EQ(now[0], 1);
  EXPECT_EQ(now[1], 1);
  EXPECT_EQ(now[2], 0);
  EXPECT_EQ(now[3], 0);
  EXPECT_EQ(now[4], 1);
  const uint8_t good[5] = {1, 1, 3, 3, 0};
  EXPECT_EQ(SetUnits_Z(good), 0);
  GetUnits_Z(now);
  EXPECT_EQ(std::memcmp(now, good, 5), 0);
}

TEST_F(UnitsTest, RainCollectorModels) {
  // The row order matters: models 0 and 5 expect the 0.01 that model 4 set. Both are stored
  // although the call returns -1.
  struct Case { int model; int16_t result; float click; } cases[] = {
      {1, 0, 0.01f}, {2, 0, 0.2f / 25.4f}, {3, 0, 0.1f / 25.4f}, {4, 0, 0.01f},
      {0, -1, 0.01f} /* keeps the last click size */, {5, -1, 0.01f}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetRainCollectorModel_Z(c.model), c.result) << c.model;
    EXPECT_EQ(GetRainCollectorModel_Z(), c.model);
    EXPECT_NEAR(RainGauge().click_size, c.click, 1e-7) << c.model;
  }
  EXPECT_EQ(SetRainCollectorModel_Z(6), -1);
  EXPECT_EQ(SetRainCollectorModel_Z(-1), -1);
  EXPECT_EQ(GetRainCollectorModel_Z(), 5);  // out of range changes nothing
}

TEST(Rounding, HalfAwayFromZero) {
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  // Adding 0.5 and cutting off would give -2 here, so negative values need their own case.
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(2.49), 2);
  EXPECT_EQ(RoundHalfAway(-0.4), 0);
  EXPECT_EQ(RoundTenthsToInt(15), 2);
  EXPECT_EQ(RoundTenthsToInt(14), 1);
  EXPECT_EQ(RoundTenthsToInt(-15), -2);
  EXPECT_EQ(RoundTenthsToInt(-14), -1);
}

TEST(Conversions, PublishedFactors) {
  EXPECT_NEAR(BarometerToUnit(29920, 0), 29.92, 1e-9);
  EXPECT_NEAR(BarometerToUnit(29920, 1), 759.97, 0.01);   // mmHg
  EXPECT_NEAR(BarometerToUnit(29920, 2), 1013.21, 0.01);  // mb
  EXPECT_NEAR(BarometerToUnit(29920, 3), 1013.21, 0.01);  // hPa
  EXPECT_NEAR(TenthsFToUnit(912, 1), 32.89, 0.01);
  EXPECT_NEAR(TenthsFToUnit(320, 1), 0.0, 1e-9);
  EXPECT_NEAR(TenthsFToUnit(2120, 1), 100.0, 1e-9);
  EXPECT_NEAR(FahrenheitToUnit(212, 1), 100.0, 1e-9);
  EXPECT_NEAR(RainToUnit(100, 1), 25.4, 1e-9);
  // This counts thousandths of an inch and rain counts hundredths, so 1000 and 100 both mean one
  // inch.
  EXPECT_NEAR(DayEtToUnit(1000, 1), 25.4, 1e-9);
  // The cast cuts off: 37 mph is 32.15 knots, 59.55 km/h and 16.54 m/s.
  EXPECT_EQ(static_cast<int>(WindToUnit(37, 1)), 32);  // knots
  EXPECT_EQ(static_cast<int>(WindToUnit(37, 2)), 59);  // km/h
  EXPECT_EQ(static_cast<int>(WindToUnit(37, 3)), 16);  // m/s
}

TEST(DerivedQuantities, DewPoint) {
  EXPECT_NEAR(CalcDewPoint(100, 70), 70.0, 0.15);  // slightly above: the inverse uses 17.5
  EXPECT_GT(CalcDewPoint(100, 70), 70.0);
  EXPECT_NEAR(CalcDewPoint(50, 70), 50.5, 0.2);
  EXPECT_NEAR(CalcDewPoint(80, 50), 44.1, 0.3);
  EXPECT_EQ(CalcDewPoint(0.5f, 70), kNoValue);
  EXPECT_EQ(CalcDewPoint(101, 70), kNoValue);
  EXPECT_EQ(CalcDewPoint(50, 200.5f), kNoValue);
  EXPECT_EQ(CalcDewPoint(50, -100.5f), kNoValue);
}

TEST(DerivedQuantities, WindChill) {
  EXPECT_DOUBLE_EQ(CalcWindChill(15, 0), -31.2);  // the classic table gives -31
  EXPECT_DOUBLE_EQ(CalcWindChill(60, 10), CalcWindChill(55, 10));
  EXPECT_DOUBLE_EQ(CalcWindChill(4, 10), 10.0);
  EXPECT_NEAR(CalcWindChill(30, 91.4f), 91.4, 1e-5);
  EXPECT_NEAR(CalcWindChill(30, 95), 95.0, 1e-9);
  EXPECT_EQ(CalcWindChill(10, 220.5f), kNoValue);
  EXPECT_EQ(CalcWindChill(10, -100.5f), kNoValue);
}

TEST(DerivedQuantities, HeatIndexTable) {
  // Temperatures go in as tenths, so 805 is 80.5 degrees. At 57.0 and below the air temperature
  // itself comes back.
  struct Case { int rh, t; double want; } cases[] = {
      {50, 800, 80.0},  {55, 805, 81.5}, {50, 570, 57.0},  {50, 1221, 150.0},
      {100, 1220, 158.0}, {0, 571, 57.0}, {40, 900, 91.8}, {45, 900, 93.6},
      {50, 300, 30.0},  {-1, 800, kNoValue}, {101, 800, kNoValue}, {50, -401, kNoValue}};
  for (const Case& c : cases) EXPECT_NEAR(CalcHeatIndex(c.rh, c.t), c.want, 1e-5) << c.rh << " " << c.t;
}

TEST(DerivedQuantities, AirDensity) {
  double d = CalcAirDensity(680, 29920, 50);
  // 68 F is 20 C or 293.13 above absolute zero, 29.92 inches is 759.968 mm, and 17.55 mm is the
  // vapour pressure at 20 C, halved for 50 percent humidity. The last factor turns kg/m3 into
  // lb/ft3.
  double expect = 273.13 / 293.13 * 1.2929 * ((759.968 - 17.55 * 0.5) / 760.0) * 0.06243;
  EXPECT_NEAR(d, expect, 1e-5);
  EXPECT_NEAR(d, 0.0744, 0.0005);  // about 1.19 kg/m3
  EXPECT_EQ(CalcAirDensity(680, 29920, 128), kNoValue);
  EXPECT_EQ(CalcAirDensity(32767, 29920, 50), kNoValue);
  EXPECT_EQ(CalcAirDensity(310, 29920, 50), kNoValue);   // below 0 C
  EXPECT_EQ(CalcAirDensity(1220, 29920, 50), kNoValue);  // above 49.49 C
}

}  // namespace
}  // namespace zeph
