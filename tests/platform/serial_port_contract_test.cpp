// Serial-port contract, run on both backends against a peer that echoes
// every byte (tests/station/with_console.sh --echo sets PV_CONSOLE_PORT).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace {

constexpr uint32_t kMax = pf::kSerialMaxTimeout;
// Handed to pf::SetTimeScale before the port is opened; the waits and limits in these tests are in
// port milliseconds on that scaled clock.
constexpr uint32_t kScale = 10;

class SerialPortContract : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("PV_CONSOLE_PORT");
    // A skip ends SetUp and keeps the test body from running, but TearDown still runs, with port_
    // null; hence the check there.
    if (!port) GTEST_SKIP() << "needs an echo peer (with_console.sh --echo)";
    number_ = std::atoi(port);
    pf::SetTimeScale(kScale);
    port_ = pf::SerialOpen(number_);
    ASSERT_NE(port_, nullptr) << pf::SerialLastError();
    pf::SerialLineSettings line;
    line.binary = true;
    std::string mode = "COM" + std::to_string(number_) + ":19200,n,8,1";
    ASSERT_TRUE(pf::SerialBuildLineSettings(mode.c_str(), line));
    EXPECT_EQ(line.baud, 19200u);
    EXPECT_EQ(line.data_bits, 8);
    EXPECT_EQ(line.stop_bits, 1);
    EXPECT_EQ(line.parity, 'n');
    ASSERT_TRUE(pf::SerialSetLineSettings(port_, line));
  }
  void TearDown() override {
    if (port_) {
      EXPECT_TRUE(pf::SerialClose(port_));
    }
    // The scale outlives the fixture object, so it goes back to 1 even when no port was opened.
    pf::SetTimeScale(1);
  }
  // Port milliseconds a call took, on the scaled clock.
  template <typename F>
  uint64_t Timed(F f) {
    uint64_t start = pf::TickMs();
    f();
    return pf::TickMs() - start;
  }
  int number_ = 0;
  pf::SerialPort* port_ = nullptr;
};

TEST_F(SerialPortContract, EveryByteValueRoundTrips) {
  // The record lists the interval, then multiplier and constant for reads, then the same pair for
  // writes. Here 256 bytes may take 256 * 30 + 2000 = 9680 ms, far more than the roughly 133 ms
  // they need at 19200 baud.
  ASSERT_TRUE(pf::SerialSetTimeouts(port_, {0, 30, 2000, 30, 2000}));
  std::vector<uint8_t> out(256), in(256);
  // Values run down from 255 to 0, so a position whose byte never arrived differs from the zeros
  // in the input buffer, except the last one.
  for (int i = 0; i < 256; ++i) out[i] = static_cast<uint8_t>(255 - i);
  uint32_t written = 0, got = 0;
  ASSERT_TRUE(pf::SerialWrite(port_, out.data(), 256, &written));
  EXPECT_EQ(written, 256u);
  ASSERT_TRUE(pf::SerialRead(port_, in.data(), 256, &got));
  EXPECT_EQ(got, 256u);
  EXPECT_EQ(in, out);
}

TEST_F(SerialPortContract, TotalTimeoutEndsAnEmptyRead) {
  pf::SerialTimeouts t{0, 100, 500, 0, 0};  // 100 ms per byte and 500 ms
  ASSERT_TRUE(pf::SerialSetTimeouts(port_, t));
  pf::SerialTimeouts back{};
  ASSERT_TRUE(pf::SerialGetTimeouts(port_, back));
  EXPECT_EQ(back.read_multiplier, 100u);  // reported unscaled
  EXPECT_EQ(back.read_constant, 500u);
  uint8_t b[2];
  // Starts at a wrong count so that the read has to store 0 itself.
  uint32_t got = 99;
  // Running out of time is a success with zero bytes, not a failure. The wait is 2 * 100 + 500 =
  // 700 ms. An ASSERT inside the lambda leaves only the lambda, so the checks below still run.
  uint64_t took = Timed([&] { ASSERT_TRUE(pf::SerialRead(port_, b, 2, &got)); });
  EXPECT_EQ(got, 0u);
  EXPECT_GE(took, 500u);   // 700 ms of port time
  EXPECT_LT(took, 20000u);
}

TEST_F(SerialPortContract, PartialReadReturnsWhatCameAtTheTimeout) {
  ASSERT_TRUE(pf::SerialSetTimeouts(port_, {0, 10, 300, 10, 300}));
  uint32_t n = 0;
  ASSERT_TRUE(pf::SerialWrite(port_, "abc", 3, &n));
  char in[8] = {};
  uint32_t got = 0;
  // Eight bytes are asked for and three come, so the read ends after 8 * 10 + 300 = 380 ms and
  // keeps the three.
  ASSERT_TRUE(pf::SerialRead(port_, in, 8, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(in, got), "abc");
}

TEST_F(SerialPortContract, FlushRecordReturnsPendingBytesAtOnceElseWaitsBriefly) {
  ASSERT_TRUE(pf::SerialSetTimeouts(port_, {0, 10, 300, 10, 300}));
  uint32_t n = 0;
  ASSERT_TRUE(pf::SerialWrite(port_, "xyz", 3, &n));
  pf::SleepMs(2000);  // let the echo arrive
  // With the maximum as both interval and multiplier, a read returns as soon as bytes are there
  // and otherwise waits up to the constant for the first one.
  ASSERT_TRUE(pf::SerialSetTimeouts(port_, {kMax, kMax, 10000, 0, 0}));
  char in[32];
  uint32_t got = 0;
  uint64_t took = Timed([&] { ASSERT_TRUE(pf::SerialRead(port_, in, 32, &got)); });
  EXPECT_EQ(got, 3u);
#ifndef _WIN32
  EXPECT_LT(took, 8000u);  // wine waits the constant out even with bytes pending
#endif
  // The read before took all the pending bytes, so this one waits out the 10000 ms constant; the
  // bound leaves some slack.
  took = Timed([&] { ASSERT_TRUE(pf::SerialRead(port_, in, 32, &got)); });
  EXPECT_EQ(got, 0u);
  EXPECT_GE(took, 9000u);
}

TEST_F(SerialPortContract, ImmediateRecordAndPurge) {
  // A maximum interval with zero totals makes a read return at once with whatever is pending, here
  // nothing.
  ASSERT_TRUE(pf::SerialSetTimeouts(port_, {kMax, 0, 0, 0, 0}));
  char in[8];
  uint32_t got = 9;
  ASSERT_TRUE(pf::SerialRead(port_, in, 8, &got));
  EXPECT_EQ(got, 0u);
  uint32_t n = 0;
  ASSERT_TRUE(pf::SerialWrite(port_, "12345", 5, &n));
  pf::SleepMs(2000);  // let the echo arrive
  ASSERT_TRUE(pf::SerialPurgeInput(port_));
  // Without the purge this read would return the five echoed bytes.
  ASSERT_TRUE(pf::SerialRead(port_, in, 8, &got));
  EXPECT_EQ(got, 0u);
  pf::PeekMessageQueue();  // never blocks, never removes anything
}

TEST_F(SerialPortContract, BadDeviceTextIsRefused) {
  pf::SerialLineSettings line;
  EXPECT_FALSE(pf::SerialBuildLineSettings("COM1:fast,n,8,1", line));
}

TEST_F(SerialPortContract, APortIsNotShared) {
#ifdef _WIN32
  GTEST_SKIP() << "wine does not enforce the share mode of serial devices";
#endif
  // The fixture already holds this port open, so a second open has to give null.
  pf::SerialPort* second = pf::SerialOpen(number_);
  EXPECT_EQ(second, nullptr);
  if (second) pf::SerialClose(second);
}

}  // namespace
