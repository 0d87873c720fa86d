// Attaching to a process as its debugger, its debug events, and reading
// exception records in its memory. The posix backend replays scripted events
// only; the script hook works on both backends (tests).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace pf {

enum class DebugEventKind {
  None, Exception, ThreadCreated, ProcessCreated, ThreadExited, ProcessExited, DllLoaded, DllUnloaded, DebugString, Other
};

struct ExceptionInfo {
  uint32_t code = 0;
  uint32_t flags = 0;
  uint64_t address = 0;
  uint64_t chained_record = 0;  // address of the chained record in the debuggee, 0 for none
  std::vector<uint64_t> parameters;
};

struct DebugEvent {
  DebugEventKind kind = DebugEventKind::None;
  uint32_t process_id = 0;
  uint32_t thread_id = 0;
  bool first_chance = false;
  ExceptionInfo exception;
  uint64_t file_handle = 0;
  uint64_t process_handle = 0;
  uint64_t thread_handle = 0;
  uint64_t base = 0;  // image or library base
  uint32_t debug_info_offset = 0;
  uint32_t debug_info_size = 0;
  uint64_t start_address = 0;
  uint64_t local_base = 0;
  uint32_t exit_code = 0;
};

// Attaches and turns kill-on-exit off, so the debuggee outlives the debugger.
bool DebugAttach(uint32_t process_id);
bool DebugDetach(uint32_t process_id);
// Waits up to `ms` for the next event; false when none came.
bool WaitDebugEvent(DebugEvent& out, uint32_t ms);
// Continues the event: exceptions as not handled, other events plainly.
bool ContinueDebugEvent(const DebugEvent& event);
// Reads an exception record at `address` of the debuggee through the debug
// interface (never by dereferencing it here).
bool ReadDebuggeeExceptionRecord(uint32_t process_id, uint64_t address, ExceptionInfo& out);
// Closes a file handle that a create-process or load-library event handed over.
void CloseDebugFileHandle(uint64_t handle);

// Test hook: scripted events come before any real ones, and scripted records
// answer ReadDebuggeeExceptionRecord for their address.
void QueueScriptedDebugEvent(const DebugEvent& event);
void SetScriptedExceptionRecord(uint64_t address, const ExceptionInfo& record);
void ClearDebugScript();

}  // namespace pf
