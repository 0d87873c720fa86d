/*
 * Checks the supervisor's log, which writes plain lines and stamped events either to an attached
 * stream or to a file it opens itself, and the hexadecimal helper Hex8.
 */
#include "supervisor/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "supervisor/fake_clock.h"

namespace pv5bg {
namespace {

TEST(SupervisorLog, EventEndsWithStampAndLinePlain) {
  test::FakeClock clock;
  clock.local = test::At(2011, 5, 3, 14, 7, 9, 45);
  std::ostringstream out;
  SupervisorLog log;
  log.Attach(&out);
  // Event adds the local time, a closing bracket and the line end, so the caller's text has to
  // finish with the opening bracket.
  log.Event("Starting PV Background Application (");
  log.Line("Restart PV Player at 60000 millseconds.");
  EXPECT_EQ(out.str(),
            "Starting PV Background Application (2011/05/03 14:07:09:045)\n"
            "Restart PV Player at 60000 millseconds.\n");
}

TEST(SupervisorLog, FileIsEmptiedAtOpenAndFlushedPerLine) {
  const char* tmp = std::getenv("PV_TEST_TMP");
  const std::string base = tmp ? tmp : (std::filesystem::temp_directory_path() / "pv-tests").string();
  const std::string folder = base + "/log_test";
  pf::CreateFolder(base);
  pf::CreateFolder(folder);
  const std::string path = folder + "/LogC.txt";
  // Leftover text that would still be in front of the new line if opening did not empty the file.
  ASSERT_TRUE(pf::WriteWholeFile(path, "old contents\n", 13));

  test::FakeClock clock;
  SupervisorLog log;
  ASSERT_TRUE(log.Open(path));
  log.Line("first");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(path, bytes));  // read while still open
  std::string text(bytes.begin(), bytes.end());
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());  // text mode on Windows
  EXPECT_EQ(text, "first\n");
  log.Close();
}

TEST(SupervisorLog, FailedOpenDropsLinesSilently) {
  SupervisorLog log;
  EXPECT_FALSE(log.Open("Z:\\no\\such\\folder\\LogC.txt"));
  // There is nothing to compare here; the test passes if both calls return without a failed open
  // causing harm.
  log.Line("lost");
  log.Event("lost (");
}

TEST(Hex8, EightUpperCaseDigits) {
  // 300 is 12C in hexadecimal, padded with zeros to eight digits.
  EXPECT_EQ(Hex8(300), "0000012C");
  EXPECT_EQ(Hex8(0), "00000000");
  EXPECT_EQ(Hex8(0xdeadbeef), "DEADBEEF");
}

}  // namespace
}  // namespace pv5bg
