/*
 * Connects the SystemOps interface to the platform functions. Callers reach the system through
 * System(), which returns the object g_ops points to: the real one from load time on, until
 * SetSystemOps puts another in its place. The real object keeps no data of its own and passes its
 * arguments straight on.
 */
#include "supervisor/system_ops.h"

#include "platform/clock.h"
#include "platform/named_mutex.h"
#include "platform/reboot.h"
#include "platform/window.h"

namespace pv5bg {
namespace {

class RealSystem final : public SystemOps {
 public:
  bool StartProcess(const std::string& program, const std::string& command_line, const std::string& folder,
                    pf::StartedProcess& out) override {
    return pf::StartProcess(program, command_line, folder, out);
  }
  void CloseHandle(Handle handle) override { pf::CloseProcessHandle(handle); }
  bool ProcessExitCode(Handle process, uint32_t& code) override { return pf::GetProcessExitCode(process, code); }
  bool ThreadExitCode(Handle thread, uint32_t& code) override { return pf::GetThreadExitCode(thread, code); }
  // True once the process or thread has ended, false if `ms` runs out first; RunInstaller polls
  // with 100 so that it can pump debug events in between.
  bool HasEnded(Handle handle, uint32_t ms) override { return pf::WaitForEnd(handle, ms); }
  bool Terminate(Handle process, uint32_t code) override { return pf::TerminateWithCode(process, code); }
  uint32_t ProcessIdOf(Handle process) override { return pf::ProcessIdOfHandle(process); }
  uint32_t ProcessIdOfThread(Handle thread) override { return pf::ProcessIdOfThreadHandle(thread); }
  uint32_t OwnProcessId() override { return pf::CurrentProcessId(); }
  bool HandleCount(Handle process, uint32_t& count) override { return pf::GetHandleCount(process, count); }
  bool MemoryCounters(Handle process, pf::MemoryCounters& out) override {
    return pf::GetMemoryCounters(process, out);
  }

  std::vector<uint32_t> FindProcessesByImageName(const std::string& image_name) override {
    return pf::FindProcessesByImageName(image_name);
  }
  bool ShellOpenMinimized(const std::string& path) override { return pf::ShellOpenMinimized(path); }
  std::vector<pf::TopLevelWindow> TopLevelWindows() override { return pf::ListTopLevelWindows(); }
  bool IsMinimized(Handle window) override { return pf::IsWindowMinimized(window); }
  bool Restore(Handle window) override { return pf::RestoreWindow(window); }

  Handle FindWindowOfClass(const std::string& class_name) override { return pf::FindTopLevelWindow(class_name); }
  uint32_t WindowProcessId(Handle window) override { return pf::WindowProcessId(window); }
  // Posting does not wait for the receiver, so a window that hangs does not hold up the supervisor
  // here.
  bool PostMessageTo(Handle window, uint32_t message, uintptr_t first, intptr_t second) override {
    return pf::PostWindowMessage(window, message, first, second);
  }
  void Sleep(uint32_t ms) override { pf::SleepMs(ms); }

  bool MutexExists(const std::string& name) override {
    pf::NamedMutex mutex;
    bool existed = false;
    // Creating the mutex is the test: the call reports whether the name was there before. The
    // object is local, so it is destroyed on return.
    mutex.Create(name, existed);
    return existed;
  }
  bool AttachDebugger(uint32_t process_id) override { return pf::DebugAttach(process_id); }
  bool WaitDebugEvent(pf::DebugEvent& out, uint32_t ms) override { return pf::WaitDebugEvent(out, ms); }
  // On Windows the debugged process stays stopped after an event until it is continued, so each
  // event from WaitDebugEvent needs this call.
  bool ContinueDebugEvent(const pf::DebugEvent& event) override { return pf::ContinueDebugEvent(event); }
  bool ReadExceptionRecord(uint32_t process_id, uint64_t address, pf::ExceptionInfo& out) override {
    return pf::ReadDebuggeeExceptionRecord(process_id, address, out);
  }
  void CloseDebugFileHandle(uint64_t handle) override { pf::CloseDebugFileHandle(handle); }
  // Windows refuses a reboot unless this privilege is enabled in the process token, so
  // RebootMachine calls it first.
  bool EnableShutdownPrivilege() override { return pf::EnableShutdownPrivilege(); }
  bool RebootExitWindows() override { return pf::RequestReboot(pf::RebootMethod::ExitWindows); }
  bool RebootSystemShutdown() override { return pf::RequestReboot(pf::RebootMethod::SystemShutdown); }
};

RealSystem g_real;
SystemOps* g_ops = &g_real;

}  // namespace

SystemOps& System() { return *g_ops; }
// The pointer is not owned: a substitute must live until it is replaced. nullptr brings the real
// object back.
void SetSystemOps(SystemOps* ops) { g_ops = ops ? ops : &g_real; }

}  // namespace pv5bg
