/*
 * Starts, watches and ends processes through Win32 handles carried as ProcessHandle values. A
 * successful StartProcess gives the caller two handles, process and thread, and each stays open
 * until it is passed to CloseProcessHandle. The query functions refuse a null handle, and output
 * parameters are written only on success.
 */
#include "platform/process.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstring>

namespace pf {
namespace {

HANDLE AsHandle(ProcessHandle h) { return reinterpret_cast<HANDLE>(h); }
ProcessHandle FromHandle(HANDLE h) { return reinterpret_cast<ProcessHandle>(h); }

}  // namespace

bool StartProcess(const std::string& program, const std::string& command_line, const std::string& folder,
                  StartedProcess& out) {
  // CreateProcessA takes a mutable char pointer, so it gets a private, terminated copy instead of
  // the caller's string.
  std::string writable = command_line;
  writable.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // An empty folder is passed as null, which starts the child in this process's current directory.
  // The FALSE keeps inheritable handles from reaching the child.
  if (!CreateProcessA(program.c_str(), &writable[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    return false;
  }
  out.process = FromHandle(info.hProcess);
  out.thread = FromHandle(info.hThread);
  out.process_id = info.dwProcessId;
  out.thread_id = info.dwThreadId;
  return true;
}

bool CloseProcessHandle(ProcessHandle handle) { return handle && CloseHandle(AsHandle(handle)); }

// A process that still runs also gives true, with code 259 (STILL_ACTIVE), so use WaitForEnd to
// learn whether it has ended.
bool GetProcessExitCode(ProcessHandle process, uint32_t& code) {
  DWORD value = 0;
  if (!process || ProcessIdOfHandle(process) == 0 || !GetExitCodeProcess(AsHandle(process), &value)) return false;
  code = value;
  return true;
}

bool GetThreadExitCode(ProcessHandle thread, uint32_t& code) {
  DWORD value = 0;
  if (!thread || ProcessIdOfThreadHandle(thread) == 0 || !GetExitCodeThread(AsHandle(thread), &value)) return false;
  code = value;
  return true;
}

// False covers a timeout as well as a failed wait. With 0 ms the call only polls.
bool WaitForEnd(ProcessHandle handle, uint32_t ms) {
  return handle && WaitForSingleObject(AsHandle(handle), ms) == WAIT_OBJECT_0;
}

// TerminateProcess starts the termination and returns; WaitForEnd tells when the process is gone.
bool TerminateWithCode(ProcessHandle process, uint32_t code) {
  return process && TerminateProcess(AsHandle(process), code);
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

uint32_t ProcessIdOfHandle(ProcessHandle process) { return process ? GetProcessId(AsHandle(process)) : 0; }

uint32_t ProcessIdOfThreadHandle(ProcessHandle thread) {
  return thread ? GetProcessIdOfThread(AsHandle(thread)) : 0;
}

// Names compare without regard to case and without a folder, so "tool.exe" finds "TOOL.EXE". The
// ids come from a snapshot: a listed process may have ended by the time the caller uses its id.
std::vector<uint32_t> FindProcessesByImageName(const std::string& image_name) {
  std::vector<uint32_t> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry{};
  // Process32First fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, image_name.c_str()) == 0) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

bool GetHandleCount(ProcessHandle process, uint32_t& count) {
  DWORD value = 0;
  if (!process || !GetProcessHandleCount(AsHandle(process), &value)) return false;
  count = value;
  return true;
}

bool GetMemoryCounters(ProcessHandle process, MemoryCounters& out) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!process || !GetProcessMemoryInfo(AsHandle(process), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                        sizeof counters)) {
    return false;
  }
  out.working_set = counters.WorkingSetSize;
  out.paged_pool = counters.QuotaPagedPoolUsage;
  out.nonpaged_pool = counters.QuotaNonPagedPoolUsage;
  out.pagefile = counters.PagefileUsage;
  return true;
}

bool ShellOpenMinimized(const std::string& path) {
  // ShellExecuteA reports success as a value above 32; lower values are error codes.
  return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWMINIMIZED)) > 32;
}

// The two handles returned are valid in the target process only; this process must not use or
// close them.
bool ShareOwnHandlesWith(uint32_t target_pid, ProcessHandle& process, ProcessHandle& thread) {
  HANDLE target = OpenProcess(PROCESS_DUP_HANDLE, FALSE, target_pid);
  if (!target) return false;
  HANDLE own_process = nullptr;
  HANDLE own_thread = nullptr;
  // GetCurrentProcess and GetCurrentThread give pseudo handles, which mean the caller wherever
  // they are used. Duplicating turns them into real handles that still refer to this process and
  // thread.
  const bool ok = DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), target, &own_process, 0, FALSE,
                                  DUPLICATE_SAME_ACCESS) &&
                  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), target, &own_thread, 0, FALSE,
                                  DUPLICATE_SAME_ACCESS);
  CloseHandle(target);
  if (!ok) return false;
  process = FromHandle(own_process);
  thread = FromHandle(own_thread);
  return true;
}

}  // namespace pf
