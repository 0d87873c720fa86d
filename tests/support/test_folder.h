// A fresh folder for one test, named in Windows path form for the library.
// Drive Z: is the host's root under wine and in the posix platform alike.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace testing_support {

inline std::string TestTempRoot() {
  const char* tmp = std::getenv("PV_TEST_TMP");
  return tmp && *tmp ? tmp : "/tmp/pv-test";
}

// Windows path of <test tmp>/<name>, emptied of the files a test may leave.
inline std::string FreshTestFolder(const std::string& name) {
  std::string host = TestTempRoot() + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directories(host, ignored);
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  for (const std::string& f : pf::ListFolder(path, "*")) pf::RemoveFile(pf::PathJoin(path, f));
  return path;
}

}  // namespace testing_support
