/*
 * Runs the calibration, clock, barometer, archive and clear calls against the test console, then
 * checks their return codes and what the console received or stored. Calibration edits are staged:
 * Put calls change blocks read from the console, and SetZephyraCalibration_Z sends them, so Peek
 * shows the new values only after it. Log returns the commands seen since its previous call and
 * empties the list, hence the bare Log() before some checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "station/console/support/console_client.h"
#include "station/zephyrion.h"

namespace zeph_test {
namespace {

class CalibrationTest : public ConsoleTest {
 protected:
  // Offsets are single signed bytes from EEPROM address 0x32 on, so the cast matters: a stored
  // 0xF1 is -15, not 241.
  int Offset(int at) { return static_cast<int8_t>(Peek("EEPROM", 0x32 + at, 1).at(0)); }
  // Readings are two bytes, low byte first, in tenths of a degree F: BC 02 gives 0x02BC, that is
  // 700 or 70.0 F.
  int Caled16(int at) {
    std::vector<uint8_t> b = Peek("CALED", at, 2);
    return static_cast<int16_t>(b.at(0) | (b.at(1) << 8));
  }
};

TEST_F(CalibrationTest, ReportInBothTemperatureSettings) {
  CalibrationReport r{};
  ASSERT_EQ(LoadZephyraCalibration_Z(&r), 0);
  EXPECT_FLOAT_EQ(r.inside_temp, 72.0f);
  EXPECT_FLOAT_EQ(r.outside_temp, 69.0f);
  EXPECT_EQ(r.inside_hum, 47);
  EXPECT_EQ(r.outside_hum, 52);
  EXPECT_FLOAT_EQ(r.inside_temp_offset, 0.5f);
  EXPECT_FLOAT_EQ(r.outside_temp_offset, -1.0f);
  EXPECT_EQ(r.inside_hum_offset, 2);
  EXPECT_EQ(r.outside_hum_offset, -3);
  const uint8_t celsius[5] = {1, 0, 0, 0, 1};
  SetUnits_Z(celsius);
  ASSERT_EQ(LoadZephyraCalibration_Z(&r), 0);
  EXPECT_NEAR(r.inside_temp, 22.222, 1e-3);
  EXPECT_FLOAT_EQ(r.inside_temp_offset, 0.5f);  // F whatever the setting
  Fault("crc", 0, 1);  // the readings block fails
  EXPECT_EQ(LoadZephyraCalibration_Z(&r), -101);
}

// The raw reading is the calibrated one minus its offset, and it must not move when either is set.
// Outside starts at 69.0 with offset -1.0, so raw is 70.0 and asking for 68.0 gives -2.0. Refused
// calls must leave the accepted edits alone.
TEST_F(CalibrationTest, SettersKeepTheUncalibratedReading) {
  EXPECT_EQ(PutInsideTempCalibrationOffset_Z(-1.5f), 0);   // raw 715: 700 with -15
  // 12.8 is 128 tenths, one more than a signed byte holds.
  EXPECT_EQ(PutInsideTempCalibrationOffset_Z(12.8f), -1);
  EXPECT_EQ(PutOutsideTempCalibrationValue_Z(68.0f), 0);   // raw 700: offset -20
  EXPECT_EQ(PutOutsideTempCalibrationValue_Z(32767.0f), -1);
  EXPECT_EQ(PutOutsideHumCalibrationOffset_Z(50), -1);     // raw 55 + 50 > 100
  EXPECT_EQ(PutOutsideHumCalibrationOffset_Z(5), 0);       // 60
  EXPECT_EQ(PutInsideHumCalibrationValue_Z(50), 0);        // raw 45: offset 5
  EXPECT_EQ(PutInsideHumCalibrationValue_Z(101), -1);
  ASSERT_EQ(SetZephyraCalibration_Z(), 0);
  EXPECT_EQ(Caled16(0), 700);
  EXPECT_EQ(Offset(0), -15);
  EXPECT_EQ(Caled16(2), 680);
  EXPECT_EQ(Offset(2), -20);
  EXPECT_EQ(Peek("CALED", 35, 1).at(0), 60);
  EXPECT_EQ(Offset(19), 5);
  EXPECT_EQ(Peek("CALED", 34, 1).at(0), 50);
  EXPECT_EQ(Offset(18), 5);
  EXPECT_EQ(Peek("CALED", 36, 1).at(0), 0x60 + 36);  // carried unchanged
  EXPECT_EQ(Offset(20), 0x40 + 20);
}

TEST_F(CalibrationTest, ValueFromTheUncalibratedReading) {
  Set16("CALED", 0, 672);         // calibrated 67.2 with offset 0.5: raw 66.7
  EXPECT_EQ(PutInsideTempCalibrationValue_Z(68.0f), 0);
  ASSERT_EQ(SetZephyraCalibration_Z(), 0);
  EXPECT_EQ(Caled16(0), 680);
  // 680 wanted less 667 raw is 13; working from the calibrated 672 would give 8.
  EXPECT_EQ(Offset(0), 13);
  Test("MUTE");
  EXPECT_EQ(PutInsideTempCalibrationValue_Z(68.0f), -101);  // the blocks must be read again
  EXPECT_EQ(SetZephyraCalibration_Z(), -101);
  Test("UNMUTE");
}

TEST_F(CalibrationTest, ClearCommandsAndModel) {
  Log();
  EXPECT_EQ(ClearZephyraHighs_Z(), 0);
  EXPECT_EQ(ClearZephyraLows_Z(), 0);
  EXPECT_EQ(ClearZephyraAlarms_Z(), 0);
  EXPECT_EQ(ClearZephyraCalNums_Z(), 0);
  EXPECT_EQ(ClearCurrentData_Z(), 0);
  EXPECT_EQ(ClearStoredData_Z(), 0);
  EXPECT_EQ(Log(), "CLRHIGHS|CLRLOWS|CLRALM|CLRCAL|CLRDATA|CLREE");
  Fault("nak");
  EXPECT_EQ(ClearZephyraHighs_Z(), -101);
  EXPECT_EQ(GetModelNo_Z(), 16);
  Fault("nak", 0, 0);
  EXPECT_EQ(GetModelNo_Z(), 16);  // a second round gets it
  Test("MUTE");
  EXPECT_EQ(GetModelNo_Z(), -101);
  Test("UNMUTE");
}

TEST_F(CalibrationTest, StationClock) {
  StationTime t{};
  ASSERT_EQ(GetStationTime_Z(&t), 0);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.day, 9);
  EXPECT_EQ(t.month, 6);
  EXPECT_EQ(t.year, 2011);
  StationTime next{59, 23, 31, 12, 2010};
  ASSERT_EQ(SetStationTime_Z(next), 0);
  // The order is second, minute, hour, day, month, year less 1900, so 2010 travels as 110.
  EXPECT_EQ(Peek("TIME", 0, 6), (std::vector<uint8_t>{0, 59, 23, 31, 12, 110}));
  Fault("nak", 0, 1);  // the block itself is refused
  EXPECT_EQ(SetStationTime_Z(next), -101);
  Fault("cut", 3);
  StationTime kept{1, 2, 3, 4, 5};
  EXPECT_EQ(GetStationTime_Z(&kept), -101);
  // A failed read leaves the caller's struct as it was.
  EXPECT_EQ(kept.minute, 1);
}

TEST_F(CalibrationTest, BarometerAndElevation) {
  Log();
  EXPECT_EQ(PutBarometer_Z(29.92f, 500), 0);
  EXPECT_EQ(Log(), "BAR=29920 500");
  const uint8_t metres[5] = {0, 0, 0, 0, 0};
  SetUnits_Z(metres);
  EXPECT_EQ(PutBarometer_Z(29.92f, 152), 0);
  // 152 m is 498.7 feet, rounded to 499.
  EXPECT_EQ(Log(), "BAR=29920 499");
  EXPECT_EQ(PutBarometer_Z(0.0f, 100), 0);
  EXPECT_EQ(Log(), "BAR=0 328");
  EXPECT_EQ(PutBarometer_Z(33.0f, 0), -1);
  EXPECT_EQ(PutBarometer_Z(19.0f, 0), -1);
  EXPECT_EQ(PutBarometer_Z(29.92f, 5000), -1);  // 16404 feet
  EXPECT_EQ(Log(), "");                         // nothing sent
  const uint8_t hpa[5] = {0, 0, 3, 0, 1};
  SetUnits_Z(hpa);
  // About 29.9197 inches, sent in thousandths and rounded; truncation would give 29919.
  EXPECT_EQ(PutBarometer_Z(1013.2f, 0), 0);
  EXPECT_EQ(Log(), "BAR=29920 0");
}

TEST_F(CalibrationTest, ArchiveIntervalAndRainTotal) {
  EXPECT_EQ(GetArchivePeriod_Z(), 30);
  Log();
  EXPECT_EQ(SetArchivePeriod_Z(20), -1);
  EXPECT_EQ(Log(), "");
  Test("ARCHIVE FILL 3 2011 6 1 0 0 30");
  EXPECT_EQ(SetArchivePeriod_Z(15), 0);
  EXPECT_EQ(Log(), "SETPER 15|CLRLOG");
  EXPECT_EQ(GetArchivePeriod_Z(), 15);
  EXPECT_EQ(GetMemoryArchiveRecordCount_Z(), 0);  // the archive was cleared
  Fault("nak", 0, 0);
  EXPECT_EQ(SetArchivePeriod_Z(30), -101);  // the interval took, the clear did not
  Fault("crc");
  EXPECT_EQ(GetArchivePeriod_Z(), -101);

  EXPECT_EQ(PutTotalRain_Z(1234), 0);
  // Spans the calls since the last Log check: period read, record count, the half-done change to
  // 30 with nothing undone, the failed period read, then the rain total.
  EXPECT_EQ(Log(), "EEBRD 2D 1|DMPAFT|SETPER 30|CLRLOG|EEBRD 2D 1|PUTRAIN 1234|EBT");
  ASSERT_EQ(LoadCurrentZephyraData_Z(), 0);
  EXPECT_FLOAT_EQ(GetTotalRain_Z(), 12.34f);
  Fault("nak");
  EXPECT_EQ(PutTotalRain_Z(1), -101);
  EXPECT_EQ(Log(), "LOOP 1|PUTRAIN 1|EBT");  // the follow-up goes out in any case
}

}  // namespace
}  // namespace zeph_test
