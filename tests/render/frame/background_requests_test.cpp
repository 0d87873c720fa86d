/*
 * Posts twenty requests and shuts down, checking that none stays pending and that the initialised
 * state ends.
 */
#include "render/frame/background_requests.h"

#include <gtest/gtest.h>

namespace {

TEST(BackgroundRequests, ShutdownEndsAfterRequests) {
  EXPECT_FALSE(BackgroundRequestsInitialised());
  ShutdownBackgroundRequests();  // not initialised: nothing
  InitBackgroundRequests();
  EXPECT_TRUE(BackgroundRequestsInitialised());
  // Nothing waits between posts, so shutdown may still find work queued.
  for (int i = 0; i < 20; ++i) PostBackgroundRequest(1, 2, 3u | 0x200u, 7);
  ShutdownBackgroundRequests();
  EXPECT_FALSE(BackgroundRequestsInitialised());
  EXPECT_EQ(PendingBackgroundRequests(), 0u);
  PostBackgroundRequest(1, 2, 1, 0);  // after shutdown: ignored
}

}  // namespace
