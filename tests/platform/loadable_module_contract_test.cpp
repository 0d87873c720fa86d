/*
 * Checks that a library opened by name gives addresses for its exports until it is unloaded, and
 * null for an unknown name. A failed load still leaves an object that can be asked, and it finds
 * nothing.
 */
#include <gtest/gtest.h>

#include "platform/loadable_module.h"

namespace {

#ifdef _WIN32
constexpr const char* kSystemLibrary = "kernel32.dll";
constexpr const char* kExport = "GetTickCount";
#else
constexpr const char* kSystemLibrary = "libm.so.6";
constexpr const char* kExport = "cos";
#endif

TEST(LoadableModule, FindsExportsOfALoadedLibraryAndNothingElse) {
  pf::LoadableModule lib(kSystemLibrary);
  ASSERT_TRUE(lib.Loaded());
  EXPECT_NE(lib.Find(kExport), nullptr);
  EXPECT_EQ(lib.Find("NoSuchExportAnywhere_Z"), nullptr);
  lib.Unload();
  EXPECT_FALSE(lib.Loaded());
  EXPECT_EQ(lib.Find(kExport), nullptr);
}

TEST(LoadableModule, AMissingFileDoesNotLoad) {
  pf::LoadableModule lib("/no/such/folder/library-that-is-missing.bin");
  EXPECT_FALSE(lib.Loaded());
  EXPECT_EQ(lib.Find(kExport), nullptr);
}

}  // namespace
