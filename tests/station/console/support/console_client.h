// Fixture for tests that drive the library against the console stand-in on
// COM<PV_CONSOLE_PORT>. Test lines go over the same serial line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zeph_test {

int ConsolePort();

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sends "TEST <line>" to the stand-in.
  void Test(const std::string& line);
  // Sends a test line and returns the stand-in's one-line answer.
  std::string Ask(const std::string& line);
  void Set(const std::string& area, size_t offset, const std::vector<uint8_t>& bytes);
  void Set16(const std::string& area, size_t offset, int value);
  void Set8(const std::string& area, size_t offset, int value) { Set(area, offset, {static_cast<uint8_t>(value)}); }
  std::vector<uint8_t> Peek(const std::string& area, size_t offset, size_t size);
  // Command lines the stand-in received since the last call, '|' between them.
  std::string Log();
  void Fault(const std::string& kind, int arg = 0, int skip = 0);
  // The stand-in serves a new terminal after a hang-up; opens it once it is there.
  void ReopenAfterHangUp();
};

}  // namespace zeph_test
