// A fresh supervisor for each test: state reset, fake clock and system, the
// log captured, the registry values and both settings files in a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "supervisor/fake_clock.h"
#include "supervisor/fake_system.h"
#include "supervisor/settings.h"
#include "supervisor/supervisor_state.h"

namespace pv5bg::test {

class SupervisorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetState();
    State().log.Attach(&log_);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    registry_key_ = "SOFTWARE\\PV5 Supervisor Tests\\" + name;
    SetRegistryKeyForTests(registry_key_);
    pf::DeleteRegistryKey(pf::RegistryRoot::LocalMachine, registry_key_);

    const char* tmp = std::getenv("PV_TEST_TMP");
    // Outside ctest: the system's temporary folder, never the source tree.
    const std::string base = tmp ? tmp : (std::filesystem::temp_directory_path() / "pv-tests").string();
    host_folder_ = base + "/supervisor/" + name;
    for (const std::string& f : {base, base + "/supervisor", host_folder_, host_folder_ + "/Settings"}) {
      pf::CreateFolder(pf::FromHostPath(f));
    }
    folder_ = pf::FromHostPath(host_folder_);
    pf::RemoveFile(SettingsFile());
  }

  void TearDown() override {
    SetRegistryKeyForTests("");
    ResetState();
  }

  // Points the registry at the scratch folder (application and settings folder).
  void UseScratchFolders(const std::string& executable = "PV5.exe") {
    pf::RegistryKey key;
    ASSERT_NE(key.Create(pf::RegistryRoot::LocalMachine, registry_key_), pf::RegistryOpen::Failed);
    key.SetString("Application Folder", folder_);
    key.SetString("Settings Folder", folder_ + "\\Settings");
    key.SetString("Application Executable", executable);
  }

  // Both settings files are this one file with the registry values above.
  std::string SettingsFile() const { return folder_ + "\\Settings\\Settings.ini"; }
  void WriteSettings(const std::string& text) {
    ASSERT_TRUE(pf::WriteWholeFile(SettingsFile(), text.data(), text.size()));
  }

  // Log lines written since the last call.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    std::istringstream in(log_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    log_.str("");
    return lines;
  }

  FakeClock clock_;
  FakeSystem system_{clock_};
  std::ostringstream log_;
  std::string registry_key_;
  std::string host_folder_;
  std::string folder_;
};

}  // namespace pv5bg::test
