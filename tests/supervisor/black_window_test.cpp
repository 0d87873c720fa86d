#include "supervisor/black_window.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/window.h"

namespace pv5bg {
namespace {

// The window's procedure on a window of its class, messages drained by hand.
class BlackWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pf::WindowClass wc;
    wc.name = "PV5_BlackWindow_Test";
    wc.procedure = BlackWindowProc;
    pf::RegisterWindowClass(wc);
  }
  void SetUp() override { window_ = pf::CreateTopmostPopup("PV5_BlackWindow_Test", 0, 0, 100, 100); }
  void TearDown() override {
    if (pf::IsWindowHandle(window_)) pf::DestroyWindowHandle(window_);
    int code = 0;
    pf::DrainMessages(code);  // the quit message of the destroyed window
  }
  // True when the quit message came.
  bool Drain() {
    int code = -1;
    return !pf::DrainMessages(code) && code == 0;
  }
  pf::WindowHandle window_ = 0;
};

TEST_F(BlackWindow, EscReleaseClosesOtherKeysAndTheMouseDoNot) {
  ASSERT_NE(window_, 0u);
  EXPECT_EQ(BlackWindowProc(window_, pf::kWmMouseMove, 0, 0), 0);
  BlackWindowProc(window_, pf::kWmKeyUp, 'A', 0);
  BlackWindowProc(window_, 0x0100 /* key down */, pf::kVkEscape, 0);
  EXPECT_FALSE(Drain());
  EXPECT_TRUE(pf::IsWindowHandle(window_));
  EXPECT_EQ(BlackWindowProc(window_, pf::kWmKeyUp, pf::kVkEscape, 0), 0);
  EXPECT_TRUE(Drain());
  EXPECT_FALSE(pf::IsWindowHandle(window_));
}

TEST_F(BlackWindow, TimerCloses) {
  ASSERT_NE(window_, 0u);
  EXPECT_EQ(BlackWindowProc(window_, pf::kWmTimer, 0, 0), 0);
  EXPECT_TRUE(Drain());
}

TEST(BlackWindowProgram, EndsByItselfWithExitCodeZero) {
  pf::SetTimeScale(100);  // ten seconds pass in a tenth
  const uint64_t start = pf::TickMs();
  EXPECT_EQ(RunBlackWindow(), 0);
  EXPECT_GE(pf::TickMs() - start, 9000u);
  pf::SetTimeScale(1);
}

}  // namespace
}  // namespace pv5bg
