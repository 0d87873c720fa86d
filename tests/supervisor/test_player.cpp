// A stand-in for the player program, for end-to-end runs of the supervisor.
// It finds the supervisor's window, registers with 0x520 to 0x523 and sends
// heartbeats; what it does then is read from "TestPlayer.ini" in its current
// folder, section "StartN" for its N-th start (counted in "starts.txt"), else
// section "Default":
//   Heartbeat Interval = ms between heartbeats (200)
//   Stop Heartbeat     = main | render | resource | schedule
//   Hang               = stop everything (heartbeats, messages) and sleep
//   Crash              = access violation
//   Exit               = exit with "Exit Code"
//   After              = ms after registering when the above happens (500)
//   Backend Windows    = number of "PV5_Backend" windows (1)
//   Ignore Close       = true: the windows ignore 0x412
//   Attach Debugger    = true: send 0x524 with the own process id
//   Allocate MB        = memory to allocate and touch after registering
// Started with "--close-supervisor" it only posts WM_CLOSE to the supervisor;
// with "--touch <file>" it only writes that file (a cache program).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace {

std::string g_settings = "TestPlayer.ini";  // made a full path in main: profile files need one
std::string g_section = "Default";
std::vector<pf::WindowHandle> g_backend_windows;
bool g_ignore_close = false;

std::string Setting(const char* key, const char* default_text) {
  char buffer[256] = {};
  pf::ProfileGetString(g_section.c_str(), key, nullptr, buffer, sizeof buffer, g_settings.c_str());
  if (buffer[0]) return buffer;
  pf::ProfileGetString("Default", key, default_text, buffer, sizeof buffer, g_settings.c_str());
  return buffer;
}

int SettingInt(const char* key, int default_value) {
  return std::atoi(Setting(key, std::to_string(default_value).c_str()).c_str());
}

bool SettingBool(const char* key) { return Setting(key, "false") == "true"; }

// Appends "start N pid P" to starts.txt and gives N.
int CountStart() {
  std::vector<uint8_t> old;
  pf::ReadWholeFile("starts.txt", old);
  int lines = 0;
  for (uint8_t c : old) lines += c == '\n';
  const int number = lines + 1;
  const std::string line = "start " + std::to_string(number) + " pid " + std::to_string(pf::CurrentProcessId()) + "\n";
  pf::File file;
  if (file.Open("starts.txt", pf::OpenMode::Append) == 0) file.Write(line.data(), line.size());
  return number;
}

intptr_t BackendProcedure(pf::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  if (message == 0x412 && !g_ignore_close) {
    pf::DestroyWindowHandle(window);
    for (size_t i = 0; i < g_backend_windows.size(); ++i) {
      if (g_backend_windows[i] == window) g_backend_windows.erase(g_backend_windows.begin() + i);
    }
    if (g_backend_windows.empty()) std::exit(0);
    return 0;
  }
  return pf::DefaultWindowProcedure(window, message, first, second);
}

pf::WindowHandle FindSupervisor() {
  for (int i = 0; i < 200; ++i) {
    if (pf::WindowHandle found = pf::FindTopLevelWindow("PV5_Background_App")) return found;
    pf::SleepMs(50);
  }
  return 0;
}

int ThreadIndex(const std::string& name) {
  const char* const names[] = {"main", "render", "resource", "schedule"};
  for (int i = 0; i < 4; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

[[noreturn]] void Crash() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--close-supervisor") == 0) {
    const pf::WindowHandle supervisor = pf::FindTopLevelWindow("PV5_Background_App");
    return supervisor && pf::PostWindowMessage(supervisor, pf::kWmClose, 0, 0) ? 0 : 1;
  }
  std::string folder;
  if (pf::GetCurrentFolder(folder)) g_settings = pf::PathJoin(folder, g_settings);
  if (argc > 2 && std::strcmp(argv[1], "--touch") == 0) return pf::WriteWholeFile(argv[2], "ran", 3) ? 0 : 1;
  g_section = "Start" + std::to_string(CountStart());
  g_ignore_close = SettingBool("Ignore Close");

  pf::WindowClass backend;
  backend.name = "PV5_Backend";
  backend.procedure = BackendProcedure;
  pf::RegisterWindowClass(backend);
  const int windows = SettingInt("Backend Windows", 1);
  for (int i = 0; i < windows; ++i) {
    g_backend_windows.push_back(pf::CreateHiddenPopup("PV5_Backend", "PV5 Test Player", 0, 0, 100, 100));
  }

  const pf::WindowHandle supervisor = FindSupervisor();
  if (!supervisor) return 2;
  pf::SendWindowMessage(supervisor, 0x510, 0, 0);
  const uint32_t supervisor_pid = static_cast<uint32_t>(pf::SendWindowMessage(supervisor, 0x511, 0, 0));
  pf::ProcessHandle process = 0, thread = 0;
  if (!pf::ShareOwnHandlesWith(supervisor_pid, process, thread)) return 3;
  pf::SendWindowMessage(supervisor, 0x520, 0x400000, 0);
  pf::SendWindowMessage(supervisor, 0x521, g_backend_windows.empty() ? 1 : g_backend_windows[0], 0);
  pf::SendWindowMessage(supervisor, 0x522, process, 0);
  pf::SendWindowMessage(supervisor, 0x523, thread, 0);
  if (SettingBool("Attach Debugger")) pf::SendWindowMessage(supervisor, 0x524, pf::CurrentProcessId(), 0);

  std::vector<char> memory(static_cast<size_t>(SettingInt("Allocate MB", 0)) << 20);
  for (size_t i = 0; i < memory.size(); i += 4096) memory[i] = 1;

  const uint32_t interval = static_cast<uint32_t>(SettingInt("Heartbeat Interval", 200));
  const uint64_t act_at = pf::TickMs() + static_cast<uint64_t>(SettingInt("After", 500));
  const int stopped = ThreadIndex(Setting("Stop Heartbeat", ""));
  const bool hang = SettingBool("Hang");
  const bool crash = SettingBool("Crash");
  const bool exit = SettingBool("Exit");
  const int exit_code = SettingInt("Exit Code", 0);
  uint64_t next_beat = 0;
  for (;;) {
    const uint64_t now = pf::TickMs();
    const bool acting = now >= act_at;
    if (acting && hang) {
      for (;;) pf::SleepMs(1000);
    }
    if (acting && crash) Crash();
    if (acting && exit) std::exit(exit_code);
    if (now >= next_beat) {
      for (int i = 0; i < 4; ++i) {
        if (!(acting && i == stopped)) pf::PostWindowMessage(supervisor, 0x530 + i, 0, 0);
      }
      next_beat = now + interval;
    }
    int quit = 0;
    if (!pf::DrainMessages(quit)) return quit;
    pf::SleepMs(10);
  }
}
