/*
 * Checks how path text is split into folder, name and extension, with either slash as separator,
 * and how two parts are joined.
 */
#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

struct PathCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* ext;
};

TEST(PathText, SplitsOnEitherSeparatorAndTakesExtensionFromNameOnly) {
  // The extension runs from the last dot of the name, dot included, so y.tar.gz gives .gz, while
  // the dot in dir.d does not count.
  const PathCase cases[] = {
      {"C:\\A.B\\SETUP.SET", "C:\\A.B", "SETUP.SET", ".SET"},
      {"C:/x/y.tar.gz", "C:/x", "y.tar.gz", ".gz"},
      {"plain", "", "plain", ""},
      {"dir.d\\noext", "dir.d", "noext", ""},
      {"\\", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pf::PathFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(pf::PathFileName(c.path), c.name) << c.path;
    EXPECT_EQ(pf::PathExtension(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(pf::PathJoin("C:\\a", "b"), "C:\\a\\b");
  EXPECT_EQ(pf::PathJoin("C:\\a\\", "b"), "C:\\a\\b");
  EXPECT_EQ(pf::PathJoin("", "b"), "b");
}

}  // namespace
