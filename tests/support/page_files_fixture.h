// A scratch folder for page tests, named by Windows paths on both backends.
#pragma once
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/scratch_folder.h"

namespace testing_support {

class ScratchDrive {
 public:
  explicit ScratchDrive(const std::string& name) : folder_(test::ScratchFolder("page-" + name)) {}
  const std::string& Folder() const { return folder_; }
  // Windows path of a file in the scratch folder.
  std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    pf::WriteWholeFile(Path(name), bytes.data(), bytes.size());
  }

 private:
  std::string folder_;
};

}  // namespace testing_support
