/*
 * Exercises key creation, string and raw values, type queries and deletion through pf::RegistryKey
 * and pf::DeleteRegistryKey. The fixture derives a key path from the running test's name and
 * deletes that key before and after the test. Tests open a key with Create, write values and read
 * them back through the same handle, so a wrong type or size shows at once.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test works under its own key so that parallel runs do not meet.
class RegistryContract : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string("SOFTWARE\\PV5 Contract Tests\\") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The result is ignored because the key is normally absent at this point. Deleting first lets
    // the Created check hold even after a run that stopped before TearDown.
    pf::DeleteRegistryKey(pf::RegistryRoot::LocalMachine, path_);
  }
  void TearDown() override { pf::DeleteRegistryKey(pf::RegistryRoot::LocalMachine, path_); }
  std::string path_;
};

TEST_F(RegistryContract, CreateTellsWhetherTheKeyExisted) {
  pf::RegistryKey key;
  ASSERT_EQ(key.Create(pf::RegistryRoot::LocalMachine, path_), pf::RegistryOpen::Created);
  key.Close();
  pf::RegistryKey again;
  EXPECT_EQ(again.Create(pf::RegistryRoot::LocalMachine, path_), pf::RegistryOpen::Existed);
  // The sentinel shows that a failed query leaves the caller's string as it was.
  std::string value = "untouched";
  EXPECT_FALSE(again.QueryString("Application Folder", value));
  EXPECT_EQ(value, "untouched");
  EXPECT_EQ(again.QueryType("Application Folder"), pf::RegistryType::None);
}

TEST_F(RegistryContract, StringsRoundTripWithNamesMatchedWithoutCase) {
  pf::RegistryKey key;
  ASSERT_NE(key.Create(pf::RegistryRoot::LocalMachine, path_), pf::RegistryOpen::Failed);
  ASSERT_TRUE(key.SetString("Application Folder", "D:\\Player"));
  ASSERT_TRUE(key.SetString("Empty", ""));
  std::string value;
  EXPECT_TRUE(key.QueryString("APPLICATION FOLDER", value));
  EXPECT_EQ(value, "D:\\Player");
  // value still holds the folder from the query above, so success here has to overwrite it with
  // the empty string; an empty value counts as present.
  EXPECT_TRUE(key.QueryString("Empty", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(key.QueryType("Application Folder"), pf::RegistryType::String);
  EXPECT_TRUE(key.DeleteValue("Application Folder"));
  EXPECT_FALSE(key.QueryString("Application Folder", value));
}

TEST_F(RegistryContract, OtherTypesAreNotStrings) {
  pf::RegistryKey key;
  ASSERT_NE(key.Create(pf::RegistryRoot::LocalMachine, path_), pf::RegistryOpen::Failed);
  ASSERT_TRUE(key.SetDword("Number", 7));
  ASSERT_TRUE(key.SetBytes("Expand", pf::RegistryType::ExpandString, {'x', 0}));
  std::string value;
  EXPECT_FALSE(key.QueryString("Number", value));
  EXPECT_FALSE(key.QueryString("Expand", value));
  EXPECT_EQ(key.QueryType("Number"), pf::RegistryType::Dword);
}

TEST_F(RegistryContract, StringWithoutTerminatingNulEndsAtItsSize) {
  pf::RegistryKey key;
  ASSERT_NE(key.Create(pf::RegistryRoot::LocalMachine, path_), pf::RegistryOpen::Failed);
  // Seven bytes and no zero: the length has to come from the stored size. Inner is the opposite
  // case, four bytes whose first zero ends the string after "a".
  ASSERT_TRUE(key.SetBytes("Raw", pf::RegistryType::String, {'P', 'V', '5', '.', 'e', 'x', 'e'}));
  ASSERT_TRUE(key.SetBytes("Inner", pf::RegistryType::String, {'a', 0, 'b', 0}));
  std::string value;
  EXPECT_TRUE(key.QueryString("Raw", value));
  EXPECT_EQ(value, "PV5.exe");
  EXPECT_TRUE(key.QueryString("Inner", value));
  EXPECT_EQ(value, "a");
}

TEST_F(RegistryContract, KeyWithSubkeysIsNotDeleted) {
  pf::RegistryKey child;
  ASSERT_NE(child.Create(pf::RegistryRoot::LocalMachine, path_ + "\\Child"), pf::RegistryOpen::Failed);
  child.Close();
  // The parent is refused while Child exists, so a tree has to be removed from its leaves upward.
  EXPECT_FALSE(pf::DeleteRegistryKey(pf::RegistryRoot::LocalMachine, path_));
  EXPECT_TRUE(pf::DeleteRegistryKey(pf::RegistryRoot::LocalMachine, path_ + "\\Child"));
  EXPECT_TRUE(pf::DeleteRegistryKey(pf::RegistryRoot::LocalMachine, path_));
}

}  // namespace
