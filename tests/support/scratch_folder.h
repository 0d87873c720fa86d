// A fresh, empty folder for one test, under $PV_TEST_TMP (a host path, which
// names the same folder on both backends).
#pragma once
#include <string>

namespace test {

// Path (Windows text) of an empty folder named `name`; its old files are removed.
std::string ScratchFolder(const std::string& name);

}  // namespace test
