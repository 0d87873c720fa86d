/*
 * Runs the supervisor with "/mc" on fresh state and checks that it returns 0 and records its
 * instance, but leaves no log file or window.
 */
#include "supervisor/startup.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "supervisor/supervisor_fixture.h"

namespace pv5bg {
namespace {

class Startup : public test::SupervisorTest {};

TEST_F(Startup, CacheManagerCommandLineOpensNoLogAndNoWindow) {
  UseScratchFolders();
  EXPECT_EQ(RunSupervisor(0x400000, "/mc"), 0);
  EXPECT_FALSE(pf::FileExists(folder_ + "\\LogC.txt"));
  EXPECT_EQ(State().own_window, 0u);
  EXPECT_EQ(State().program_instance, 0x400000u);
}

}  // namespace
}  // namespace pv5bg
