/*
 * Shows that FatalExit hands its code to an installed hook, which may leave by throwing or simply
 * return, and that without a hook the process ends with that code.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/process_exit.h"

namespace {

struct Exited : std::runtime_error {
  explicit Exited(int c) : std::runtime_error("exit"), code(c) {}
  int code;
};

TEST(ProcessExit, HookCatchesTheExit) {
  pf::SetFatalExitHook([](int code) { throw Exited(code); });
  try {
    pf::FatalExit(17);
    ADD_FAILURE() << "FatalExit returned";
  } catch (const Exited& e) {
    EXPECT_EQ(e.code, 17);
  }
  int seen = 0;
  pf::SetFatalExitHook([&](int code) { seen = code; });
  pf::FatalExit(5);  // a hook that returns makes FatalExit return
  EXPECT_EQ(seen, 5);
  pf::SetFatalExitHook(nullptr);
}

TEST(ProcessExitDeathTest, WithoutHookTheProcessEnds) {
  // The threadsafe style starts the test program again for the child instead of going on from a
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pf::SetFatalExitHook(nullptr);
        pf::FatalExit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
