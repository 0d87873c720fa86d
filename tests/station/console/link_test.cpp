/*
 * Tests the serial link beneath the weather calls: opening and closing the port, raw bytes,
 * wake-up, acknowledges, time-outs and checked blocks. SEND makes the console emit given hex
 * bytes, so a reader can be tested without a command. Those bytes wait in the receive buffer, so
 * tests clear it first and consume what they send, or a leftover would be taken for the next
 * reply.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "station/console/support/console_client.h"
#include "station/link.h"
#include "station/units.h"
#include "station/zephyrion.h"

namespace zeph_test {
namespace {

using LinkTest = ConsoleTest;

TEST_F(LinkTest, SecondOpenIsRefusedAndTheFirstPortKeepsWorking) {
  EXPECT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), -103);
  EXPECT_EQ(OpenDefaultCommPort_Z(), -103);
  EXPECT_EQ(zeph::WakeUpConsole(), 1);
  EXPECT_EQ(CloseCommPort_Z(), 0);
  // Closing with no port open is an error, unlike the close before it.
  EXPECT_EQ(CloseCommPort_Z(), -101);
  ASSERT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), 0);
}

TEST_F(LinkTest, OpenResetsTheUnitsAndRefusedLineSettingsKeepThePortOpen) {
  const uint8_t metric[5] = {1, 1, 2, 2, 0};
  SetUnits_Z(metric);
  SetRainCollectorModel_Z(3);
  ASSERT_EQ(CloseCommPort_Z(), 0);
  ASSERT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), 0);
  uint8_t now[5];
  GetUnits_Z(now);
  EXPECT_EQ(now[0], 0);
  // Feet are the default, so this entry resets to 1, not 0.
  EXPECT_EQ(now[4], 1);
  EXPECT_EQ(GetRainCollectorModel_Z(), 1);
  ASSERT_EQ(CloseCommPort_Z(), 0);

  EXPECT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), -5), -101);  // no such rate
  // The failed open above still holds the port, so it must be closed before another try.
  EXPECT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), -103);
  EXPECT_EQ(CloseCommPort_Z(), 0);
  ASSERT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), 0);
}

TEST_F(LinkTest, RawBytesAndTexts) {
  ClearReceiveBuffer_Z();
  EXPECT_EQ(GetSerialChar_Z(), -1);  // nothing within the time-outs
  Test("SEND FF00");
  // Bytes come back as 0 to 255, which keeps FF distinct from the -1 for no data.
  EXPECT_EQ(GetSerialChar_Z(), 255);
  EXPECT_EQ(GetSerialChar_Z(), 0);
  Test("SEND 0102030405");
  EXPECT_EQ(GetSerialChar_Z(), 1);  // the rest came in the same write
  EXPECT_NE(ClearReceiveBuffer_Z(), 0);
  EXPECT_EQ(GetSerialChar_Z(), -1);  // flushed

  Log();
  std::string long_text(150, 'A');
  EXPECT_EQ(PutSerialStr_Z(long_text.c_str()), 0);  // only the first 99 characters go out
  EXPECT_EQ(PutSerialChar_Z(0x10A), 0);             // the low byte: a line feed
  EXPECT_EQ(Log(), std::string(99, 'A'));
  EXPECT_FLOAT_EQ(GetDllVersion_Z(), 2.0f);
}

TEST_F(LinkTest, WakeUpRounds) {
  Test("MUTE");
  uint64_t start = pf::TickMs();
  EXPECT_EQ(zeph::WakeUpConsole(), 0);
  // There is no early exit: a silent console costs at least 9 seconds.
  EXPECT_GE(pf::TickMs() - start, 3 * 3000u);  // three rounds of a 3000 ms byte wait
  Test("UNMUTE");
  Fault("sleep", 1);  // the first line feed goes unanswered
  EXPECT_EQ(zeph::WakeUpConsole(), 1);
  EXPECT_EQ(Log(), "");  // wake-ups are not commands
}

TEST_F(LinkTest, AcknowledgesAndTimeoutRecords) {
  zeph::ClearReceiveBuffer();
  Test("SEND 06");
  EXPECT_EQ(zeph::WaitForAck(), 1);
  Test("SEND 21");
  EXPECT_EQ(zeph::WaitForAck(), 0);
  EXPECT_EQ(zeph::Link().last_error, -7);

  pf::SerialTimeouts t{};
  ASSERT_TRUE(zeph::SelectCommTimeouts(0));
  ASSERT_TRUE(pf::SerialGetTimeouts(zeph::Link().port, t));
  EXPECT_EQ(t.read_multiplier, 30u);  // entry 7
  EXPECT_EQ(t.read_constant, 2000u);
  // An index out of range must leave the port's time-outs as the last good call set them.
  EXPECT_FALSE(zeph::SelectCommTimeouts(8));
  ASSERT_TRUE(pf::SerialGetTimeouts(zeph::Link().port, t));
  EXPECT_EQ(t.read_constant, 2000u);
  ASSERT_TRUE(zeph::SelectCommTimeouts(1));
  ASSERT_TRUE(pf::SerialGetTimeouts(zeph::Link().port, t));
  EXPECT_EQ(t.read_constant, 3500u);
  EXPECT_EQ(SetCommTimeoutVal_Z(40, 50), 0);
  ASSERT_TRUE(pf::SerialGetTimeouts(zeph::Link().port, t));
  EXPECT_EQ(t.read_multiplier, 40u);
  EXPECT_EQ(t.write_multiplier, 50u);
}

TEST_F(LinkTest, CheckedBlocksAndReplies) {
  zeph::ClearReceiveBuffer();
  // The length of 11 counts nine data bytes and two CRC bytes, high byte first: 31 C3.
  Test("SEND 31323334353637383931C3");  // "123456789" and its CRC
  EXPECT_EQ(zeph::ReadBlockWithCrc(11), 0);
  Test("SEND 31323334353637383931C2");
  EXPECT_EQ(zeph::ReadBlockWithCrc(11), -4);
  // Two bytes arrive where three are asked for, so this is a short read (-1), not a CRC mismatch
  // (-4).
  Test("SEND 3132");
  EXPECT_EQ(zeph::ReadBlockWithCrc(3), -1);
  // OK is framed by LF CR on both sides, while DONE below has them only at its end.
  Test("SEND 0A0D4F4B0A0D");
  EXPECT_EQ(zeph::ReadOkReply(), 1);
  Test("SEND 444F4E450A0D");
  EXPECT_EQ(zeph::ReadDoneReply(), 1);
  // NO has the same length and framing as OK, so only the letters can reject it.
  Test("SEND 0A0D4E4F0A0D");
  EXPECT_EQ(zeph::ReadOkReply(), 0);
}

TEST_F(LinkTest, DelayWaitsOnTheProcessClock) {
  uint64_t start = pf::TickMs();
  zeph::DelayMs(1000);
  uint64_t took = pf::TickMs() - start;
  EXPECT_GE(took, 1000u);
  EXPECT_LT(took, 20000u);  // a loaded machine may be slow, never stuck
}

}  // namespace
}  // namespace zeph_test
