// Processes: start, exit codes, waits, termination, lookup by image name,
// handle count and memory counters. Handles are opaque; 0 is none.
// Posix backend: handles are entries of an in-process table (they mean
// nothing in another process); thread handles stand for the process's
// main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

using ProcessHandle = uintptr_t;
constexpr uint32_t kStillActive = 259;

struct StartedProcess {
  ProcessHandle process = 0;
  ProcessHandle thread = 0;
  uint32_t process_id = 0;
  uint32_t thread_id = 0;
};

// Starts `program` (a Windows path) with `command_line` (the whole command
// line, program name first), no handle inheritance, normal priority, in
// `folder` (empty: the caller's current folder). The caller closes both handles.
bool StartProcess(const std::string& program, const std::string& command_line, const std::string& folder,
                  StartedProcess& out);
bool CloseProcessHandle(ProcessHandle handle);  // process or thread handle

// kStillActive while running; false for a handle that is no process (thread).
bool GetProcessExitCode(ProcessHandle process, uint32_t& code);
bool GetThreadExitCode(ProcessHandle thread, uint32_t& code);
// Waits up to `ms` for the process or thread to end; true once it has ended.
// Unlike the exit code this cannot mistake an exit with code 259 for running.
bool WaitForEnd(ProcessHandle handle, uint32_t ms);
bool TerminateWithCode(ProcessHandle process, uint32_t code);

uint32_t CurrentProcessId();
uint32_t ProcessIdOfHandle(ProcessHandle process);       // 0 when it is no process handle
uint32_t ProcessIdOfThreadHandle(ProcessHandle thread);  // 0 when it is no thread handle
// Ids of the running processes whose image file name is `image_name` (without case).
std::vector<uint32_t> FindProcessesByImageName(const std::string& image_name);

bool GetHandleCount(ProcessHandle process, uint32_t& count);
struct MemoryCounters {
  uint64_t working_set = 0;
  uint64_t paged_pool = 0;
  uint64_t nonpaged_pool = 0;
  uint64_t pagefile = 0;
};
bool GetMemoryCounters(ProcessHandle process, MemoryCounters& out);

// Opens a program through the shell with the default verb, shown minimised.
bool ShellOpenMinimized(const std::string& path);

// Handles of the calling process and thread that are valid inside the
// process `target_pid` (for sending them there). Win32 only duplicates; the
// posix backend gives handles of its own table.
bool ShareOwnHandlesWith(uint32_t target_pid, ProcessHandle& process, ProcessHandle& thread);

}  // namespace pf
