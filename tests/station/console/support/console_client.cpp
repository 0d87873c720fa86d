/*
 * Drives the library through its serial calls and steers the console at the other end with text
 * lines sent over the same port. SetUp opens the port and resets the console; the helpers build
 * lines that Test sends, and those that need an answer read it back through Ask. As library
 * traffic and answers share one stream, Ask empties the receive buffer before it sends.
 */
#include "station/console/support/console_client.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "station/zephyrion.h"

namespace zeph_test {

int ConsolePort() {
  const char* port = std::getenv("PV_CONSOLE_PORT");
  return port ? std::atoi(port) : 0;
}

void ConsoleTest::SetUp() {
  if (ConsolePort() == 0) GTEST_SKIP() << "runs under with_console.sh";
  const char* scale = std::getenv("PV_TIME_SCALE");
  pf::SetTimeScale(scale ? static_cast<uint32_t>(std::atoi(scale)) : 10);
  ASSERT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), 0);
  // The console process outlives a single test, so memory, archive and faults left by the previous
  // one must be cleared here.
  Test("RESET");
}

void ConsoleTest::TearDown() {
  CloseCommPort_Z();
  pf::SetTimeScale(1);
}

void ConsoleTest::Test(const std::string& line) {
  std::string text = "TEST " + line + "\n";
  ASSERT_LT(text.size(), 100u);
  ASSERT_EQ(PutSerialStr_Z(text.c_str()), 0);
}

std::string ConsoleTest::Ask(const std::string& line) {
  ClearReceiveBuffer_Z();
  Test(line);
  std::string answer;
  for (int i = 0; i < 20000; ++i) {
    int16_t c = GetSerialChar_Z();
    // A negative result ends the answer just as the line feed does, so a timeout yields a short or
    // empty string.
    if (c < 0 || c == '\n') break;
    answer += static_cast<char>(c);
  }
  return answer;
}

void ConsoleTest::Set(const std::string& area, size_t offset, const std::vector<uint8_t>& bytes) {
  // Chunks of 32 bytes keep a line below the limit in Test: "TEST SET EEPROM 52 " is 19
  // characters, and 64 hex digits and the line feed make 84.
  for (size_t at = 0; at < bytes.size(); at += 32) {
    char head[48];
    std::snprintf(head, sizeof head, "SET %s %zx ", area.c_str(), offset + at);
    std::string line = head;
    for (size_t i = at; i < bytes.size() && i < at + 32; ++i) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
      line += hex;
    }
    Test(line);
  }
}

void ConsoleTest::Set16(const std::string& area, size_t offset, int value) {
  Set(area, offset, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

std::vector<uint8_t> ConsoleTest::Peek(const std::string& area, size_t offset, size_t size) {
  char line[64];
  std::snprintf(line, sizeof line, "PEEK %s %zx %zx", area.c_str(), offset, size);
  std::string hex = Ask(line);
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

std::string ConsoleTest::Log() { return Ask("LOG"); }

void ConsoleTest::Fault(const std::string& kind, int arg, int skip) {
  Test("FAULT " + kind + " " + std::to_string(arg) + " " + std::to_string(skip));
}

}  // namespace zeph_test

namespace zeph_test {

void ConsoleTest::ReopenAfterHangUp() {
  int16_t result = -1;
  for (int i = 0; i < 100 && result != 0; ++i) {
    result = OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200);
    if (result != 0) pf::SleepMs(20 * pf::TimeScale());  // 20 ms whatever the scale
  }
  ASSERT_EQ(result, 0);
}

}  // namespace zeph_test
