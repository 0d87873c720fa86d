/*
 * Checks that a named mutex exists as long as one handle to it is open, and that Create reports
 * through its second argument whether the name was there before.
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds the running test's name, so two tests do not meet on one mutex. It works only inside a
// test, as there is no current test elsewhere.
std::string UniqueName(const char* tag) {
  return std::string("PV5 contract - ") + tag + " " +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(NamedMutexContract, ExistsWhileAnyHandleIsOpen) {
  const std::string name = UniqueName("guard");
  pf::NamedMutex first;
  // Starts as the opposite of what is expected, so a Create that never sets it fails.
  bool existed = true;
  ASSERT_TRUE(first.Create(name, existed));
  EXPECT_FALSE(existed);

  pf::NamedMutex second;
  ASSERT_TRUE(second.Create(name, existed));
  EXPECT_TRUE(existed);

  first.Close();
  pf::NamedMutex third;
  ASSERT_TRUE(third.Create(name, existed));
  EXPECT_TRUE(existed) << "the second handle still holds the name";

  second.Close();
  third.Close();
  pf::NamedMutex fourth;
  ASSERT_TRUE(fourth.Create(name, existed));
  EXPECT_FALSE(existed);
}

TEST(NamedMutexContract, NamesAreSeparateAndMayHoldBlanksAndDashes) {
  pf::NamedMutex a, b;
  bool existed = true;
  ASSERT_TRUE(a.Create(UniqueName("PV5 - Back-end Application"), existed));
  EXPECT_FALSE(existed);
  ASSERT_TRUE(b.Create(UniqueName("other"), existed));
  EXPECT_FALSE(existed);
}

}  // namespace
