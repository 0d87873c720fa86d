/*
 * Pins the edge cases of path splitting, trimming, lower-casing and number reading with literal
 * inputs. The helpers are called directly, without a fixture or shared state, so the tests do not
 * depend on each other.
 */
#include "supervisor/text_helpers.h"

#include <gtest/gtest.h>

namespace pv5bg {
namespace {

// Only a backslash separates. Without one both functions return the whole text, so a non-empty
// folder part does not prove that there was a folder.
TEST(PathParts, SplitAtLastBackslash) {
  EXPECT_EQ(GetFolderPart("c:\\tools\\app.exe"), "c:\\tools");
  EXPECT_EQ(GetFileNamePart("c:\\tools\\app.exe"), "app.exe");
  EXPECT_EQ(GetFolderPart("app.exe"), "app.exe");
  EXPECT_EQ(GetFileNamePart("app.exe"), "app.exe");
  EXPECT_EQ(GetFolderPart("c:/tools/app.exe"), "c:/tools/app.exe");
  EXPECT_EQ(GetFolderPart("c:\\"), "c:");
  EXPECT_EQ(GetFileNamePart("c:\\"), "");
}

TEST(Trim, RemovesSetAtBothEnds) {
  EXPECT_EQ(TrimChars("  \t\"TRUE\" \r\n", " \f\n\r\t\v"), "\"TRUE\"");
  EXPECT_EQ(TrimChars("\"a \"b\"\"", "\""), "a \"b");
  EXPECT_EQ(TrimChars("     ", " "), "");
  EXPECT_EQ(TrimChars("", " "), "");
  EXPECT_EQ(TrimBlanks("\t x y \n"), "x y");
  EXPECT_EQ(TrimBlanks(" x\r"), "x\r");  // carriage return is not a blank here
}

TEST(ToLowerCopy, AsciiOnly) {
  EXPECT_EQ(ToLowerCopy("C:\\Tools\\App.EXE"), "c:\\tools\\app.exe");
  EXPECT_EQ(ToLowerCopy("\xC4\xD6"), "\xC4\xD6");
}

TEST(Numbers, StreamExtractionRules) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case unsigned_cases[] = {
      {"12345", true, 12345},   {"  42abc", true, 42},     {"4294967295", true, 0xFFFFFFFF},
      {"4294967296", false, 0}, {"abc", false, 0},         {"", false, 0},
      {"-1", false, 0},         {"+7", true, 7},           {"\t\n9 8", true, 9},
  };
  for (const Case& c : unsigned_cases) {
    // Starting from 99 shows that a failed read overwrites the output: "4294967296" is one past
    // the 32-bit maximum and leaves 0, not 99.
    uint32_t value = 99;
    EXPECT_EQ(ReadUnsigned(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(TextToUnsigned(c.text), c.value) << c.text;
  }
  int32_t value = 0;
  EXPECT_TRUE(ReadInt(" -250ms", value));
  EXPECT_EQ(value, -250);
  EXPECT_FALSE(ReadInt("default", value));
  EXPECT_EQ(TextToInt("60000"), 60000);
  EXPECT_EQ(TextToInt("2147483648"), 0);
}

}  // namespace
}  // namespace pv5bg
