// File times and the running program's own path.
#pragma once
#include <string>

#include "supervisor/file_time.h"

namespace pv5bg {

// Last-write time of an existing file; false when it cannot be read.
bool GetLastWriteTime(const std::string& path, FileTime& out);
// Folder and file name of the running program.
void GetOwnModulePath(std::string& folder, std::string& file_name);

}  // namespace pv5bg
