// What the supervisor asks of the system about the player: processes,
// windows, waits, the debugger, mutexes and reboot. The window procedure and
// the watchdog tick reach the system only through this, so that tests can
// replace it with a scripted one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/debugger.h"
#include "platform/process.h"
#include "platform/window.h"

namespace pv5bg {

using Handle = uintptr_t;

class SystemOps {
 public:
  virtual ~SystemOps() = default;

  virtual bool StartProcess(const std::string& program, const std::string& command_line,
                            const std::string& folder, pf::StartedProcess& out) = 0;
  virtual void CloseHandle(Handle handle) = 0;
  virtual bool ProcessExitCode(Handle process, uint32_t& code) = 0;
  virtual bool ThreadExitCode(Handle thread, uint32_t& code) = 0;
  // True once the process or thread has ended (a wait of at most `ms`).
  virtual bool HasEnded(Handle handle, uint32_t ms) = 0;
  virtual bool Terminate(Handle process, uint32_t code) = 0;
  virtual uint32_t ProcessIdOf(Handle process) = 0;
  virtual uint32_t ProcessIdOfThread(Handle thread) = 0;
  virtual uint32_t OwnProcessId() = 0;
  virtual bool HandleCount(Handle process, uint32_t& count) = 0;
  virtual bool MemoryCounters(Handle process, pf::MemoryCounters& out) = 0;
  virtual std::vector<uint32_t> FindProcessesByImageName(const std::string& image_name) = 0;
  virtual bool ShellOpenMinimized(const std::string& path) = 0;

  virtual Handle FindWindowOfClass(const std::string& class_name) = 0;
  virtual uint32_t WindowProcessId(Handle window) = 0;
  virtual bool PostMessageTo(Handle window, uint32_t message, uintptr_t first, intptr_t second) = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual std::vector<pf::TopLevelWindow> TopLevelWindows() = 0;
  virtual bool IsMinimized(Handle window) = 0;
  virtual bool Restore(Handle window) = 0;

  // Creates and closes the named mutex again; true when it existed before.
  virtual bool MutexExists(const std::string& name) = 0;
  virtual bool AttachDebugger(uint32_t process_id) = 0;
  virtual bool WaitDebugEvent(pf::DebugEvent& out, uint32_t ms) = 0;
  virtual bool ContinueDebugEvent(const pf::DebugEvent& event) = 0;
  virtual bool ReadExceptionRecord(uint32_t process_id, uint64_t address, pf::ExceptionInfo& out) = 0;
  virtual void CloseDebugFileHandle(uint64_t handle) = 0;
  virtual bool EnableShutdownPrivilege() = 0;
  virtual bool RebootExitWindows() = 0;
  virtual bool RebootSystemShutdown() = 0;
};

// The system itself; tests put their own in place (nullptr restores it).
SystemOps& System();
void SetSystemOps(SystemOps* ops);

}  // namespace pv5bg
