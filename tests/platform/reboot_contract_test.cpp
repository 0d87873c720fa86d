#include "platform/reboot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every request goes to the hook here: no test ever reboots a machine.
class RebootContract : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetRebootHook([this](pf::RebootMethod method) {
      seen_.push_back(method);
      return answer_;
    });
  }
  void TearDown() override { pf::SetRebootHook(nullptr); }
  std::vector<pf::RebootMethod> seen_;
  bool answer_ = false;
};

TEST_F(RebootContract, HookTakesEveryRequestAndGivesTheAnswer) {
  const uint32_t before = pf::RebootRequestCount();
  pf::EnableShutdownPrivilege();  // may be refused; must not matter
  EXPECT_FALSE(pf::RequestReboot(pf::RebootMethod::ExitWindows));
  answer_ = true;
  EXPECT_TRUE(pf::RequestReboot(pf::RebootMethod::SystemShutdown));
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0], pf::RebootMethod::ExitWindows);
  EXPECT_EQ(seen_[1], pf::RebootMethod::SystemShutdown);
  EXPECT_EQ(pf::RebootRequestCount(), before + 2);
}

}  // namespace
