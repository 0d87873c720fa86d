#include <gtest/gtest.h>

#include "platform/clock.h"
#include "station/console/support/console_client.h"
#include "station/zephyrion.h"

namespace zeph_test {
namespace {

using HiLowsTest = ConsoleTest;

// Runs first: nothing loaded yet in this process.
TEST_F(HiLowsTest, GettersLoadOnFirstUseAndRetryAfterAFailure) {
  Test("MUTE");
  EXPECT_EQ(GetHiOutsideTemp_Z(), -101.0f);
  EXPECT_EQ(GetLowOutsideHum_Z(), -101);
  HiLowTime high{}, low{};
  EXPECT_EQ(GetHiLowTimesOutTemp_Z(&high, &low), -101);
  Test("UNMUTE");
  Log();
  EXPECT_FLOAT_EQ(GetHiOutsideTemp_Z(), 91.2f);  // loads by itself
  EXPECT_EQ(Log(), "HILOWS");
  EXPECT_FLOAT_EQ(GetLowOutsideTemp_Z(), 54.1f);
  EXPECT_EQ(Log(), "");  // loaded once, kept
}

TEST_F(HiLowsTest, ValuesTimesAndUnits) {
  ASSERT_EQ(LoadZephyraHiLows_Z(), 0);
  EXPECT_FLOAT_EQ(GetHiInsideTemp_Z(), 74.2f);
  EXPECT_FLOAT_EQ(GetLowInsideTemp_Z(), 68.8f);
  EXPECT_EQ(GetHiInsideHum_Z(), 52);
  EXPECT_EQ(GetLowInsideHum_Z(), 38);
  EXPECT_EQ(GetHiOutsideHum_Z(), 88);
  EXPECT_EQ(GetLowOutsideHum_Z(), 31);
  EXPECT_FLOAT_EQ(GetHiDewPt_Z(), 55.0f);
  EXPECT_FLOAT_EQ(GetLowDewPt_Z(), 44.0f);
  EXPECT_FLOAT_EQ(GetLowWindChill_Z(), 38.0f);
  EXPECT_FLOAT_EQ(GetHiWindSpeed_Z(), 23.0f);
  const uint8_t metric[5] = {1, 1, 0, 2, 0};
  SetUnits_Z(metric);
  EXPECT_NEAR(GetHiOutsideTemp_Z(), 32.89, 0.01);
  EXPECT_FLOAT_EQ(GetHiDewPt_Z(), 55.0f);     // whole F in either setting
  EXPECT_FLOAT_EQ(GetHiWindSpeed_Z(), 23.0f);  // mph in any wind setting

  pf::LocalTime now = pf::GetLocalTime();
  HiLowTime high{}, low{};
  ASSERT_EQ(GetHiLowTimesOutTemp_Z(&high, &low), 0);
  EXPECT_EQ(high.month, now.month);
  EXPECT_EQ(high.day, now.day);
  EXPECT_EQ(high.hour, 14);
  EXPECT_EQ(high.minute, 37);
  EXPECT_EQ(low.hour, 6);
  EXPECT_EQ(low.minute, 10);
  ASSERT_EQ(GetHiLowTimesOutHum_Z(&high, &low), 0);
  EXPECT_EQ(high.hour, 5);
  EXPECT_EQ(high.minute, 47);
  ASSERT_EQ(GetHiTimesWindSpeed_Z(&high), 0);
  EXPECT_EQ(high.hour, 14);
  EXPECT_EQ(high.minute, 2);
  ASSERT_EQ(GetLowTimesWindChill_Z(&low), 0);
  EXPECT_EQ(low.hour, 7);
  EXPECT_EQ(low.minute, 5);
}

TEST_F(HiLowsTest, MissingValuesAndTimes) {
  Set8("HILOWS", 276, 255);        // low outside humidity
  Set16("HILOWS", 49, 32767);      // high outside temperature
  Set16("HILOWS", 27, 0xFFFF);     // time of the low inside temperature
  Set16("HILOWS", 65, 32767);      // high dew point
  ASSERT_EQ(LoadZephyraHiLows_Z(), 0);
  EXPECT_EQ(GetLowOutsideHum_Z(), static_cast<int16_t>(0x8000));
  EXPECT_EQ(GetHiOutsideTemp_Z(), -32768.0f);
  EXPECT_EQ(GetHiDewPt_Z(), -32768.0f);
  HiLowTime high{1, 2, 3, 4}, low{5, 6, 7, 8};
  EXPECT_EQ(GetHiLowTimesInTemp_Z(&high, &low), static_cast<int16_t>(0x8000));
  EXPECT_EQ(high.minute, 4);  // untouched
  EXPECT_EQ(low.minute, 8);
}

TEST_F(HiLowsTest, BadBlocksKeepTheRecord) {
  ASSERT_EQ(LoadZephyraHiLows_Z(), 0);
  Set16("HILOWS", 49, 1000);
  // The block is read in one call allowing 3000 ms a byte; shorter waits keep the cut case quick.
  ASSERT_EQ(SetCommTimeoutVal_Z(100, 100), 0);
  for (const char* fault : {"crc", "cut", "nak", "silent"}) {
    Fault(fault, 100);
    EXPECT_EQ(LoadZephyraHiLows_Z(), -101) << fault;
    EXPECT_FLOAT_EQ(GetHiOutsideTemp_Z(), 91.2f) << fault;
  }
  ASSERT_EQ(LoadZephyraHiLows_Z(), 0);
  EXPECT_FLOAT_EQ(GetHiOutsideTemp_Z(), 100.0f);
}

}  // namespace
}  // namespace zeph_test
