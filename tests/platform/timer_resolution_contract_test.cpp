/*
 * Checks that granted timer periods are counted until ended, and that zero or unmatched ones are
 * refused.
 */
#include "platform/timer_resolution.h"

#include <gtest/gtest.h>

TEST(TimerResolution, GrantedRequestsAreCountedUntilEnded) {
  // Compared relatively, since requests may already be open.
  const uint32_t before = pf::TimerPeriodRequests();
  ASSERT_TRUE(pf::BeginTimerPeriod(1));
  EXPECT_EQ(pf::TimerPeriodRequests(), before + 1);
  EXPECT_TRUE(pf::EndTimerPeriod(1));
  EXPECT_EQ(pf::TimerPeriodRequests(), before);
}

TEST(TimerResolution, ZeroAndUnmatchedEndsAreRefused) {
  EXPECT_FALSE(pf::BeginTimerPeriod(0));
  EXPECT_FALSE(pf::EndTimerPeriod(0));
  while (pf::TimerPeriodRequests() > 0) pf::EndTimerPeriod(1);
  EXPECT_FALSE(pf::EndTimerPeriod(1));
}
