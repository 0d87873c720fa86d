/*
 * Checks the getters for current weather against a packet whose bytes the tests set on the
 * console. LoadCurrentZephyraData_Z fetches that packet into a snapshot, and the getters convert
 * from the snapshot with the units in force at the call. Changes made with Set8 or Set16 therefore
 * show only after a good load, while a change of units shows at once. A failed load leaves the
 * previous snapshot in place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "station/console/support/console_client.h"
#include "station/units.h"
#include "station/zephyrion.h"

namespace zeph_test {
namespace {

class CurrentConditionsTest : public ConsoleTest {
 protected:
  // The entries are temperature, rain, barometer, wind and elevation: here Celsius, mm, hPa, km/h
  // and metres.
  void Metric() {
    const uint8_t metric[5] = {1, 1, 3, 2, 0};
    ASSERT_EQ(SetUnits_Z(metric), 0);
  }
};

TEST_F(CurrentConditionsTest, CleanLoadInEveryUnit) {
  ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
  EXPECT_FLOAT_EQ(GetBarometer_Z(), 29.92f);
  EXPECT_FLOAT_EQ(GetOutsideTemp_Z(), 70.0f);
  EXPECT_FLOAT_EQ(GetInsideTemp_Z(), 71.5f);
  EXPECT_EQ(GetInsideHumidity_Z(), 45);
  EXPECT_EQ(GetOutsideHumidity_Z(), 50);
  EXPECT_EQ(GetWindSpeed_Z(), 10);
  EXPECT_EQ(GetWindDir_Z(), 225);
  char dir[8];
  EXPECT_STREQ(GetWindDirStr_Z(dir), "SW");
  EXPECT_NEAR(GetDewPt_Z(), 50.5, 0.2);
  // The expected chill uses a wind of 8, not the 10 that GetWindSpeed_Z reports.
  EXPECT_FLOAT_EQ(GetWindChill_Z(), static_cast<float>(zeph::CalcWindChill(8, 70.0f)));
  EXPECT_FLOAT_EQ(GetHeatIndex_Z(), 68.2f);  // the table holds 682 at 70 F and 50 %
  EXPECT_NEAR(GetUV_Z(), 3.4, 1e-6);
  EXPECT_EQ(GetSolarRad_Z(), 640);
  EXPECT_FLOAT_EQ(GetDailyRain_Z(), 0.25f);
  EXPECT_FLOAT_EQ(GetMonthlyRain_Z(), 3.10f);
  EXPECT_FLOAT_EQ(GetStormRain_Z(), 0.85f);
  EXPECT_FLOAT_EQ(GetRainRate_Z(), 0.12f);
  EXPECT_FLOAT_EQ(GetTotalRain_Z(), 15.2f);  // model 1: 0.01 inch per click
  EXPECT_FLOAT_EQ(GetET_Z(), 0.12f);
  EXPECT_FLOAT_EQ(GetMonthlyET_Z(), 3.52f);
  EXPECT_FLOAT_EQ(GetYearlyET_Z(), 22.22f);

  Metric();
  EXPECT_NEAR(GetBarometer_Z(), 1013.21, 0.01);
  EXPECT_NEAR(GetOutsideTemp_Z(), 21.111, 0.001);
  EXPECT_NEAR(GetDewPt_Z(), 10.3, 0.1);
  EXPECT_EQ(GetWindSpeed_Z(), 16);  // 10 mph in km/h, truncated
  EXPECT_NEAR(GetDailyRain_Z(), 6.35, 1e-5);
  EXPECT_NEAR(GetET_Z(), 3.048, 1e-5);
  // The month's figure includes today's: 3.40 plus 0.12 inch is 352 hundredths, or 89.408 mm.
  EXPECT_NEAR(GetMonthlyET_Z(), (340 + 12.0) * 0.254, 1e-4);
  EXPECT_FLOAT_EQ(GetTotalRain_Z(), 15.2f);  // always inches
}

// The mark for a missing value depends on the field: 32767 in these two-byte fields, 255 in bytes,
// 0 for the barometer. Inside humidity of 128 is no reading either, being above 100 %. Dew point,
// wind chill and heat index must go missing with the readings they are worked out from.
TEST_F(CurrentConditionsTest, NoReadingValues) {
  Set16("LOOP", 12, 32767);  // outside temperature
  Set8("LOOP", 33, 255);     // outside humidity
  Set8("LOOP", 14, 255);
  Set8("LOOP", 43, 255);
  Set16("LOOP", 44, 32767);
  Set16("LOOP", 7, 0);
  Set8("LOOP", 11, 128);
  ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
  EXPECT_EQ(GetOutsideTemp_Z(), -32768.0f);
  EXPECT_EQ(GetDewPt_Z(), -32768.0f);
  EXPECT_EQ(GetWindChill_Z(), -32768.0f);
  EXPECT_EQ(GetHeatIndex_Z(), -32768.0f);
  EXPECT_EQ(GetBarometer_Z(), -32768.0f);
  EXPECT_EQ(GetUV_Z(), -32768.0f);
  EXPECT_EQ(GetSolarRad_Z(), static_cast<int16_t>(0x8000));
  EXPECT_EQ(GetWindSpeed_Z(), static_cast<int16_t>(0x8000));
  EXPECT_EQ(GetInsideHumidity_Z(), static_cast<int16_t>(0x8000));
  EXPECT_EQ(GetOutsideHumidity_Z(), static_cast<int16_t>(0x8000));
  Metric();
  // Converting the mark to Celsius would give about -18222, which callers could not recognise.
  EXPECT_EQ(GetDewPt_Z(), -32768.0f);  // passed through, not converted
}

// Sectors are 22.5 degrees wide and centred on their names, so N ends at 11.25: 11 is N and 12 is
// NNE. North also accepts values past 360, up to 371. 255 means no direction, although it lies
// among real angles.
TEST_F(CurrentConditionsTest, WindDirectionNamesAndSpeeds) {
  struct Case { int degrees; const char* name; } cases[] = {
      {350, "N"}, {348, "NNW"}, {0, "N"}, {11, "N"}, {12, "NNE"}, {90, "E"}, {371, "N"}, {372, "---"}, {255, "---"}};
  for (const Case& c : cases) {
    Set16("LOOP", 16, c.degrees);
    ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
    char text[8] = "xxxxxxx";
    GetWindDirStr_Z(text);
    EXPECT_STREQ(text, c.name) << c.degrees;
  }
  // Relies on 255 being the last case loaded by the loop.
  EXPECT_EQ(GetWindDir_Z(), static_cast<int16_t>(0x8000));
  Set8("LOOP", 14, 37);
  ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
  const uint8_t knots[5] = {0, 0, 0, 1, 1}, kmh[5] = {0, 0, 0, 2, 1};
  SetUnits_Z(knots);
  EXPECT_EQ(GetWindSpeed_Z(), 32);
  SetUnits_Z(kmh);
  // 37 mph is 59.5 km/h, cut to 59 rather than rounded.
  EXPECT_EQ(GetWindSpeed_Z(), 59);
}

// One load serves six models because clicks are converted in the getter. With 100 clicks, model 2
// at 0.2 mm each gives 20 mm, or 0.787 inch; the mm setting must not matter.
TEST_F(CurrentConditionsTest, TotalRainFollowsTheCollectorModel) {
  Set16("LOOP", 54, 100);
  ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
  const uint8_t mm[5] = {0, 1, 0, 0, 1};
  SetUnits_Z(mm);
  struct Case { int model; double inches; } cases[] = {
      {0, 10.0}, {1, 1.0}, {2, 100 * 0.2 / 25.4}, {3, 100 * 0.1 / 25.4}, {4, 1.0}, {5, 1.0 / 25.4}};
  for (const Case& c : cases) {
    SetRainCollectorModel_Z(c.model);
    EXPECT_NEAR(GetTotalRain_Z(), c.inches, 1e-5) << c.model;
  }
}

TEST_F(CurrentConditionsTest, BadPacketsKeepThePreviousSnapshot) {
  ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
  Set16("LOOP", 12, 555);  // what a bad packet would carry
  struct Case { const char* fault; int arg; } faults[] = {
      {"crc", 0}, {"flip", 20}, {"cut", 50}, {"nak", 0}, {"silent", 0}, {"garbage", 3}};
  // If a rejected packet leaked into the snapshot, the temperature would read 55.5 instead of
  // 70.0.
  for (const Case& f : faults) {
    Fault(f.fault, f.arg);
    EXPECT_EQ(LoadCurrentZephyraData_Z(), -101) << f.fault;
    EXPECT_FLOAT_EQ(GetOutsideTemp_Z(), 70.0f) << f.fault;
  }
  // The packet must have type 0 here and start with 'L'; each byte is restored so that the next
  // failure has one cause.
  Set8("LOOP", 4, 1);  // another packet type
  EXPECT_EQ(LoadCurrentZephyraData_Z(), -101);
  Set8("LOOP", 4, 0);
  Set8("LOOP", 0, 'X');
  EXPECT_EQ(LoadCurrentZephyraData_Z(), -101);
  Set8("LOOP", 0, 'L');
  EXPECT_FLOAT_EQ(GetOutsideTemp_Z(), 70.0f);
  Fault("garbage", 2);  // two stray bytes still leave the third try for the acknowledge
  EXPECT_EQ(LoadCurrentZephyraData_Z(), 0);
  EXPECT_FLOAT_EQ(GetOutsideTemp_Z(), 55.5f);
}

// A muted console recovers without reopening the port, but a hang-up needs a close and a new open.
TEST_F(CurrentConditionsTest, SilentConsoleAndHangUp) {
  Test("MUTE");
  EXPECT_EQ(LoadCurrentZephyraData_Z(), -101);
  Test("UNMUTE");
  EXPECT_EQ(LoadCurrentZephyraData_Z(), 0);
  Fault("hangup");
  EXPECT_EQ(LoadCurrentZephyraData_Z(), -101);
  EXPECT_EQ(LoadCurrentZephyraData_Z(), -101);  // the line stays dead
  EXPECT_EQ(CloseCommPort_Z(), 0);
  ReopenAfterHangUp();
  EXPECT_EQ(LoadCurrentZephyraData_Z(), 0);
}

}  // namespace
}  // namespace zeph_test
