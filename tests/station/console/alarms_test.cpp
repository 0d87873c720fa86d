#include <gtest/gtest.h>

#include <string>

#include "station/console/support/console_client.h"
#include "station/zephyrion.h"

namespace zeph_test {
namespace {

class AlarmsTest : public ConsoleTest {
 protected:
  std::vector<uint8_t> Block() { return Peek("EEPROM", 0x52, 93); }
  void Units(uint8_t t, uint8_t r, uint8_t b, uint8_t w) {
    const uint8_t u[5] = {t, r, b, w, 1};
    ASSERT_EQ(SetUnits_Z(u), 0);
  }
};

// Runs first: nothing loaded yet in this process.
TEST_F(AlarmsTest, GettersBeforeAnyLoadGiveNoneWithoutTraffic) {
  Log();
  EXPECT_EQ(GetOutsideHiTempAlarm_Z(), -32768.0f);
  EXPECT_EQ(GetBarRiseAlarm_Z(), -32768.0f);
  EXPECT_EQ(GetTimeAlarm_Z(), static_cast<int16_t>(0x8000));
  EXPECT_STREQ(GetTimeAlarmStr_Z(), "---");
  EXPECT_EQ(GetHiHeatIndexAlarm_Z(), static_cast<int16_t>(0x8000));
  EXPECT_EQ(GetHiSolarRadAlarm_Z(), static_cast<int16_t>(0x8000));
  EXPECT_EQ(GetHiRainStormAlarm_Z(), -32768.0f);
  EXPECT_EQ(GetHiOutsideHumAlarm_Z(), -32768.0f);
  EXPECT_EQ(Log(), "");
}

TEST_F(AlarmsTest, SettersEncodeAndGettersDecodeAfterTheNextLoad) {
  Log();
  EXPECT_EQ(PutOutsideHiTempAlarm_Z(95.4f), 0);
  EXPECT_EQ(PutTimeAlarm_Z("6:30p"), 0);
  EXPECT_EQ(PutRainStormAlarm_Z(1.25f), 0);
  EXPECT_EQ(PutHiInsideHumAlarm_Z(101), -1);
  EXPECT_EQ(PutHiSolarRadAlarm_Z(1200), 0);
  EXPECT_EQ(PutHiUVAlarm_Z(8.5f), 0);
  EXPECT_EQ(PutBarRiseAlarm_Z(0.06f), 0);
  EXPECT_EQ(PutLowWindChillAlarm_Z(-10), 0);
  EXPECT_EQ(SetZephyraAlarms_Z(), 0);
  EXPECT_EQ(Log(), "EEBRD 52 5D|EEBWR 52 5D");  // one read before the first setter, one write
  std::vector<uint8_t> b = Block();
  ASSERT_EQ(b.size(), 93u);
  EXPECT_EQ(b[9], 185);
  EXPECT_EQ(b[2] | (b[3] << 8), 1830);
  EXPECT_EQ(b[4] | (b[5] << 8), static_cast<uint16_t>(~1830));
  EXPECT_EQ(b[91] | (b[92] << 8), 125);
  EXPECT_EQ(b[41], 255);
  EXPECT_EQ(b[40], 255);  // untouched
  EXPECT_EQ(b[83] | (b[84] << 8), 1200);
  EXPECT_EQ(b[65], 85);
  EXPECT_EQ(b[0], 60);
  EXPECT_EQ(b[60], 110);
  EXPECT_EQ(b[70], 70);   // bytes the library does not know come back as they were

  EXPECT_EQ(GetOutsideHiTempAlarm_Z(), -32768.0f);  // the read image is the old block
  ASSERT_EQ(LoadZephyraAlarms_Z(), 0);
  EXPECT_FLOAT_EQ(GetOutsideHiTempAlarm_Z(), 95.0f);
  EXPECT_EQ(GetTimeAlarm_Z(), 1830);
  EXPECT_STREQ(GetTimeAlarmStr_Z(), " 6:30p");
  EXPECT_FLOAT_EQ(GetHiRainStormAlarm_Z(), 1.25f);
  EXPECT_EQ(GetHiSolarRadAlarm_Z(), 1200);
  EXPECT_FLOAT_EQ(GetHiUVAlarm_Z(), 8.5f);
  EXPECT_FLOAT_EQ(GetBarRiseAlarm_Z(), 0.06f);
  EXPECT_FLOAT_EQ(GetLowWindChillAlarm_Z(), -10.0f);
  EXPECT_EQ(GetHiInsideHumAlarm_Z(), static_cast<int16_t>(0x8000));
  Units(1, 1, 2, 0);
  EXPECT_FLOAT_EQ(GetOutsideHiTempAlarm_Z(), 35.0f);
  EXPECT_FLOAT_EQ(GetHiRainStormAlarm_Z(), 31.7f);  // "%.1f" of 125 clicks of 0.01f inch in mm
  EXPECT_FLOAT_EQ(GetBarRiseAlarm_Z(), 2.0f);        // "%.1f" of 2.03 mb

  Log();
  EXPECT_EQ(PutOutsideLowTempAlarm_Z(1.0f), 0);     // a third setter reads the console again
  EXPECT_EQ(Log(), "EEBRD 52 5D");
}

TEST_F(AlarmsTest, ConversionsFromThePlayersUnits) {
  Units(1, 0, 0, 2);
  EXPECT_EQ(PutOutsideHiTempAlarm_Z(35.2f), 0);  // 95.36 F
  EXPECT_EQ(PutHiWindSpeedAlarm_Z(20.0f), 0);    // km/h: 12 mph
  EXPECT_EQ(PutHi10MinWindSpeedAlarm_Z(500.0f), -1);
  EXPECT_EQ(PutOutsideLowTempAlarm_Z(170.0f), -1);  // 338 F: out of range, none stored
  ASSERT_EQ(SetZephyraAlarms_Z(), 0);
  std::vector<uint8_t> b = Block();
  EXPECT_EQ(b[9], 185);
  EXPECT_EQ(b[63], 12);
  EXPECT_EQ(b[64], 255);
  EXPECT_EQ(b[8], 255);
  ASSERT_EQ(LoadZephyraAlarms_Z(), 0);
  EXPECT_EQ(GetHiWindSpeedAlarm_Z(), 12);  // mph whatever the wind setting
  EXPECT_EQ(PutTimeAlarm_Z(""), -1);
  EXPECT_EQ(PutTimeAlarm_Z("7p"), 0);  // parsed on its own: 19:00, not 19:30
  ASSERT_EQ(SetZephyraAlarms_Z(), 0);
  b = Block();
  EXPECT_EQ(b[2] | (b[3] << 8), 1900);
}

TEST_F(AlarmsTest, EmptyTimeAndClearOperations) {
  EXPECT_EQ(PutTimeAlarm_Z("6:30p"), 0);
  EXPECT_EQ(PutHiDewPtAlarm_Z(60), 0);
  ASSERT_EQ(SetZephyraAlarms_Z(), 0);
  EXPECT_EQ(PutTimeAlarm_Z("x"), -1);
  ASSERT_EQ(SetZephyraAlarms_Z(), 0);
  std::vector<uint8_t> b = Block();
  EXPECT_EQ(b[2] | (b[3] << 8), 0xFFFF);
  EXPECT_EQ(b[4] | (b[5] << 8), 0);
  EXPECT_EQ(b[59], 180);
  EXPECT_EQ(PutHiDewPtAlarm_Z(70), 0);        // unsent: the clear starts afresh
  EXPECT_EQ(ClearHiDewPtAlarm_Z(), 0);
  b = Block();
  EXPECT_EQ(b[59], 255);
  EXPECT_EQ(PutRainRateAlarm_Z(2.0f), 0);
  EXPECT_EQ(SetZephyraAlarms_Z(), 0);
  EXPECT_EQ(ClearRainRateAlarm_Z(), 0);
  EXPECT_EQ(ClearRainStormAlarm_Z(), 0);
  b = Block();
  EXPECT_EQ(b[85] | (b[86] << 8), 0xFFFF);
  EXPECT_EQ(b[91] | (b[92] << 8), 0x7FFF);
}

TEST_F(AlarmsTest, AFailedReadNeverReachesTheConsole) {
  ASSERT_EQ(LoadZephyraAlarms_Z(), 0);
  Set8("EEPROM", 0x52 + 9, 200);
  Fault("crc");
  EXPECT_EQ(LoadZephyraAlarms_Z(), -101);
  EXPECT_FLOAT_EQ(GetOutsideHiTempAlarm_Z(), -32768.0f);  // still the last good block
  Fault("crc");
  EXPECT_EQ(PutOutsideLowTempAlarm_Z(20.0f), 0);  // edits an image whose read failed
  Log();
  EXPECT_EQ(SetZephyraAlarms_Z(), -101);          // refused: nothing written
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Block()[9], 200);
  EXPECT_EQ(Block()[8], 255);
  Fault("nak", 0, 1);  // the console refuses the block itself
  EXPECT_EQ(PutOutsideLowTempAlarm_Z(20.0f), 0);
  EXPECT_EQ(SetZephyraAlarms_Z(), -101);
  EXPECT_EQ(PutOutsideLowTempAlarm_Z(20.0f), 0);  // a fresh start after the failed write
  EXPECT_EQ(SetZephyraAlarms_Z(), 0);
  EXPECT_EQ(Block()[8], 110);
}

}  // namespace
}  // namespace zeph_test
