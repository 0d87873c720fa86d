// A scratch drive for page tests: Windows paths "Q:\..." map to a fresh host folder.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace testing_support {

class ScratchDrive {
 public:
  explicit ScratchDrive(const std::string& name) {
    const char* base = std::getenv("PV_TEST_TMP");
    host_ = std::filesystem::path(base != nullptr ? base : "/tmp") / ("page-" + name);
    std::filesystem::remove_all(host_);
    std::filesystem::create_directories(host_);
    pf::SetDriveRoot('Q', host_.string());
  }
  // Windows path of a file in the scratch folder.
  static std::string Path(const std::string& name) { return "Q:\\" + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    pf::WriteWholeFile(Path(name), bytes.data(), bytes.size());
  }

 private:
  std::filesystem::path host_;
};

}  // namespace testing_support
