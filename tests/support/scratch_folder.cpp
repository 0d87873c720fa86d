/*
 * Gives a test an empty folder by creating it below a base path and clearing out, subfolders
 * included, whatever was left there.
 */
#include "support/scratch_folder.h"

#include <cstdlib>

#include "platform/files.h"

namespace test {
namespace {

void Empty(const std::string& folder) {
  for (const std::string& name : pf::ListFolder(folder, "*")) {
    const std::string path = pf::PathJoin(folder, name);
    if (pf::FolderExists(path)) {
      Empty(path);
      pf::RemoveFolder(path);
    } else {
      pf::RemoveFile(path);
    }
  }
}

}  // namespace

std::string ScratchFolder(const std::string& name) {
  const char* tmp = std::getenv("PV_TEST_TMP");
  // An empty variable counts as unset, so both cases use the default base.
  const std::string base = tmp && *tmp ? tmp : "/tmp/pv-test";
  pf::CreateFolder(base);
  const std::string folder = pf::PathJoin(base, name);
  pf::CreateFolder(folder);
  Empty(folder);
  return folder;
}

}  // namespace test
