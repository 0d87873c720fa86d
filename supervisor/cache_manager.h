// Command files: "Instant.txt" command words, the cache manager that runs
// the "Cache" folder's instructions and programs, and the "*.VideoIn" clean-up.
#pragma once
#include <string>

namespace pv5bg {

// One "execute and delete," instruction, parsed from a lower-cased line.
struct CacheInstruction {
  std::string name;       // empty: nothing to run
  std::string arguments;  // the program's whole command line, not trimmed
};
// False when the line is no "execute and delete," instruction.
bool ParseExecuteAndDelete(const std::string& lower_line, CacheInstruction& out);
// Only a bare file name may be run and deleted: no folder, drive or "..".
bool IsBareFileName(const std::string& name);

// Step 5.1 of the tick: the first known command word of "Instant.txt".
void ProcessInstantFile();
// Copies the own program to "<name> - Temp.exe" and starts it with "/mc".
void LaunchCacheManager();
// The "/mc" run; the count of programs run.
int ManageCache();
// Deletes the application folder's "*.VideoIn" files; their count.
int CleanupVideoInFiles();

}  // namespace pv5bg
