/*
 * Adapts two platform calls to the supervisor's types: a file's write time as FileTime, and the
 * program's path split in two.
 */
#include "supervisor/file_helpers.h"

#include <cstdint>

#include "platform/files.h"

namespace pv5bg {

bool GetLastWriteTime(const std::string& path, FileTime& out) {
  uint64_t time = 0;
  // On failure the caller's value stays as it was.
  if (!pf::GetLastWriteTime(path, time)) return false;
  out = static_cast<FileTime>(time);
  return true;
}

void GetOwnModulePath(std::string& folder, std::string& file_name) {
  const std::string path = pf::ProgramPath();
  folder = pf::PathFolder(path);
  file_name = pf::PathFileName(path);
}

}  // namespace pv5bg
