// A scripted system for the supervisor: processes, windows, mutexes and
// reboot as tables the test sets, every action recorded.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "supervisor/fake_clock.h"
#include "supervisor/system_ops.h"

namespace pv5bg::test {

// Stands for a process or one of its threads, since both kinds of handle share one table. Entries
// with the same pid belong together and end together.
struct FakeProcess {
  uint32_t pid = 0;
  bool thread = false;
  bool ended = false;
  // Reported only once the entry has ended; until then ExitCode answers 259 whatever is stored
  // here.
  uint32_t exit_code = 259;
  uint32_t handle_count = 50;
  pf::MemoryCounters memory;
  // Makes the handle count and memory queries fail although the process is still there.
  bool probes_fail = false;
};

struct StartCall {
  std::string program, command_line, folder;
};

// Only the front window of the list can be found or closed, so several entries appear one after
// the other.
struct BackendWindow {
  Handle window;
  bool closes_on_request;  // false: ignores 0x412
};

class FakeSystem : public SystemOps {
 public:
  // Constructing a fake makes it the current system and destroying it leaves none installed, so
  // the one built last receives the calls. The clock is held by reference and has to outlive the
  // fake.
  explicit FakeSystem(FakeClock& clock) : clock_(clock) { SetSystemOps(this); }
  ~FakeSystem() override { SetSystemOps(nullptr); }

  // A running player process with its main thread; returns {process, thread}.
  std::pair<Handle, Handle> AddPlayer(uint32_t pid) {
    // The first call returns 0x40 and 0x41. The entry is stored for the process before its thread
    // flag is set, so the two are separate copies and a later change to one does not reach the
    // other.
    const Handle process = next_handle_++;
    const Handle thread = next_handle_++;
    FakeProcess entry;
    entry.pid = pid;
    processes[process] = entry;
    entry.thread = true;
    processes[thread] = entry;
    return {process, thread};
  }
  // The process (and its threads) end with `code`.
  void EndProcess(uint32_t pid, uint32_t code) {
    // Ended entries stay in the table, so their exit codes can be read until the handle is closed.
    for (auto& entry : processes) {
      if (entry.second.pid == pid) {
        entry.second.ended = true;
        entry.second.exit_code = code;
      }
    }
  }

  bool StartProcess(const std::string& program, const std::string& command_line, const std::string& folder,
                    pf::StartedProcess& out) override {
    // Recorded before the outcome is decided, so failed attempts show up in starts too.
    starts.push_back(StartCall{program, command_line, folder});
    if (!start_succeeds) return false;
    const uint32_t pid = next_pid_++;
    auto handles = AddPlayer(pid);
    // The handles are still valid, but the process already reports that it ended with code 0.
    if (started_ends_at_once) EndProcess(pid, 0);
    out.process = handles.first;
    out.thread = handles.second;
    out.process_id = pid;
    out.thread_id = pid + 1;
    return true;
  }
  void CloseHandle(Handle handle) override {
    closed.push_back(handle);
    // After this every query on the handle fails or gives 0, and HasEnded returns true. Closing a
    // thread handle leaves the entry of its process in place.
    processes.erase(handle);
  }
  bool ProcessExitCode(Handle process, uint32_t& code) override { return ExitCode(process, false, code); }
  bool ThreadExitCode(Handle thread, uint32_t& code) override { return ExitCode(thread, true, code); }
  bool HasEnded(Handle handle, uint32_t ms) override {
    auto found = processes.find(handle);
    if (found == processes.end()) return true;
    // Nothing ends a process while the fake waits, so the whole timeout passes on the fake clock
    // and the answer is still false. A timeout of 0 only asks.
    if (!found->second.ended && ms) Sleep(ms);
    return found->second.ended;
  }
  bool Terminate(Handle process, uint32_t code) override {
    terminated.push_back({process, code});
    auto found = processes.find(process);
    // Attempts with an unknown or a thread handle fail but have already been recorded.
    if (found == processes.end() || found->second.thread) return false;
    EndProcess(found->second.pid, code);
    return true;
  }
  uint32_t ProcessIdOf(Handle process) override {
    auto found = processes.find(process);
    // A handle of the wrong kind is treated like an unknown one and gives 0.
    return found != processes.end() && !found->second.thread ? found->second.pid : 0;
  }
  uint32_t ProcessIdOfThread(Handle thread) override {
    auto found = processes.find(thread);
    return found != processes.end() && found->second.thread ? found->second.pid : 0;
  }
  uint32_t OwnProcessId() override { return kOwnPid; }
  bool HandleCount(Handle process, uint32_t& count) override {
    auto found = processes.find(process);
    if (found == processes.end() || found->second.probes_fail) return false;
    count = found->second.handle_count;
    return true;
  }
  bool MemoryCounters(Handle process, pf::MemoryCounters& out) override {
    auto found = processes.find(process);
    if (found == processes.end() || found->second.probes_fail) return false;
    out = found->second.memory;
    return true;
  }

  // Names are compared exactly and the table holds them in lower case, so the caller has to ask in
  // lower case. Programs begun through StartProcess are not added here; a test has to list them
  // itself to make them count as running.
  std::vector<uint32_t> FindProcessesByImageName(const std::string& image_name) override {
    image_queries.push_back(image_name);
    std::vector<uint32_t> ids;
    for (const auto& entry : running_images) {
      if (entry.second == image_name) ids.push_back(entry.first);
    }
    return ids;
  }
  bool ShellOpenMinimized(const std::string& path) override {
    shell_opens.push_back(path);
    return true;
  }
  std::vector<pf::TopLevelWindow> TopLevelWindows() override { return top_windows; }
  bool IsMinimized(Handle window) override { return minimized.count(window) != 0; }
  bool Restore(Handle window) override {
    restored.push_back(window);
    return true;
  }

  Handle FindWindowOfClass(const std::string& class_name) override {
    if (class_name != "PV5_Backend" || backend_windows.empty()) return 0;
    return backend_windows.front().window;
  }
  uint32_t WindowProcessId(Handle window) override {
    auto found = window_owners.find(window);
    return found == window_owners.end() ? 0 : found->second;
  }
  bool PostMessageTo(Handle window, uint32_t message, uintptr_t first, intptr_t second) override {
    posted.push_back({window, message, first, second});
    // A request to the front window removes it at once, and the next window, if there is one,
    // moves to the front. A window that ignores requests stays, but the message is recorded all
    // the same.
    if (message == 0x412 && !backend_windows.empty() && backend_windows.front().window == window &&
        backend_windows.front().closes_on_request) {
      backend_windows.erase(backend_windows.begin());
      if (backend_closing_ends_pid) EndProcess(backend_closing_ends_pid, 0);
    }
    return true;
  }
  void Sleep(uint32_t ms) override {
    slept_ms += ms;
    // No real time passes; all fake clocks move forward together, so timeouts measured by tick or
    // by file time agree.
    clock_.AdvanceMs(ms);
  }

  bool MutexExists(const std::string& name) override { return mutexes.count(name) != 0; }
  bool AttachDebugger(uint32_t pid) override {
    attach_requests.push_back(pid);
    return attach_succeeds;
  }
  bool WaitDebugEvent(pf::DebugEvent& out, uint32_t ms) override {
    // The timeout is only recorded and does not advance the clock. The wait that finds the queue
    // empty is recorded too, so draining one event leaves two entries.
    debug_waits.push_back(ms);
    if (debug_events.empty()) return false;
    out = debug_events.front();
    debug_events.erase(debug_events.begin());
    return true;
  }
  bool ContinueDebugEvent(const pf::DebugEvent& event) override {
    continued.push_back(event.kind);
    return true;
  }
  // The process id is ignored and the address alone selects the record. An address without an
  // entry fails like unreadable memory.
  bool ReadExceptionRecord(uint32_t, uint64_t address, pf::ExceptionInfo& out) override {
    auto found = debuggee_records.find(address);
    if (found == debuggee_records.end()) return false;
    out = found->second;
    return true;
  }
  void CloseDebugFileHandle(uint64_t handle) override { closed_debug_files.push_back(handle); }
  bool EnableShutdownPrivilege() override { return true; }
  bool RebootExitWindows() override {
    // Recorded even when the call fails, so the list shows which ways of rebooting were tried and
    // in which order. Both fail unless a test says otherwise.
    reboots.push_back("ExitWindows");
    return exit_windows_succeeds;
  }
  bool RebootSystemShutdown() override {
    reboots.push_back("SystemShutdown");
    return shutdown_succeeds;
  }

  struct Posted {
    Handle window;
    uint32_t message;
    uintptr_t first;
    intptr_t second;
  };

  static constexpr uint32_t kOwnPid = 100;
  std::map<Handle, FakeProcess> processes;
  std::map<Handle, uint32_t> window_owners;
  std::vector<BackendWindow> backend_windows;
  // Process that ends with code 0 when a backend window closes; 0 means that none does.
  uint32_t backend_closing_ends_pid = 0;
  std::set<std::string> mutexes;
  std::vector<StartCall> starts;
  std::vector<Handle> closed;
  std::vector<std::pair<Handle, uint32_t>> terminated;
  std::vector<Posted> posted;
  std::vector<uint32_t> attach_requests;
  std::vector<std::string> reboots;
  std::vector<pf::DebugEvent> debug_events;
  std::vector<uint32_t> debug_waits;
  std::vector<pf::DebugEventKind> continued;
  std::map<uint64_t, pf::ExceptionInfo> debuggee_records;
  std::vector<uint64_t> closed_debug_files;
  std::map<uint32_t, std::string> running_images;  // pid -> lower-case image name
  std::vector<std::string> image_queries;
  std::vector<std::string> shell_opens;
  std::vector<pf::TopLevelWindow> top_windows;
  std::set<Handle> minimized;
  std::vector<Handle> restored;
  uint64_t slept_ms = 0;
  bool start_succeeds = true;
  bool started_ends_at_once = false;
  bool attach_succeeds = true;
  bool exit_windows_succeeds = false;
  bool shutdown_succeeds = false;

 private:
  bool ExitCode(Handle handle, bool thread, uint32_t& code) {
    auto found = processes.find(handle);
    // An unknown handle and one of the wrong kind both fail and leave code untouched.
    if (found == processes.end() || found->second.thread != thread) return false;
    code = found->second.ended ? found->second.exit_code : 259;
    return true;
  }

  FakeClock& clock_;
  Handle next_handle_ = 0x40;
  uint32_t next_pid_ = 2000;
};

}  // namespace pv5bg::test
