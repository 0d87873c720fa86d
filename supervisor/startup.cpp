/*
 * Runs the supervisor from its command line to its exit code. One command-line switch does a cache
 * job and returns; otherwise start-up opens the log, loads the settings and enters a loop that
 * polls for window messages, with a 10 ms sleep before each poll, until quit is reported. The
 * periodic work hangs on two window timers, so it depends on that loop being served.
 */
#include "supervisor/startup.h"

#include "platform/clock.h"
#include "platform/window.h"
#include "supervisor/background_window.h"
#include "supervisor/cache_manager.h"
#include "supervisor/clock_source.h"
#include "supervisor/external_apps.h"
#include "supervisor/protocol.h"
#include "supervisor/settings.h"
#include "supervisor/supervisor_state.h"

namespace pv5bg {
namespace {

int RunWindow() {
  SupervisorState& s = State();
  pf::WindowClass window_class;
  window_class.name = kBackgroundClass;
  window_class.procedure = BackgroundWndProc;
  window_class.icon_resource = kIconResource;
  window_class.black_background = true;
  pf::RegisterWindowClass(window_class);
  s.own_window = pf::CreateHiddenPopup(kBackgroundClass, kBackgroundTitle, 0, 0, 200, 200);
  if (!s.own_window) return 0;

  pf::AddTrayIcon(s.own_window, kTrayIconId, kMsgTrayCallback, kIconResource, kBackgroundTitle);
  pf::StartWindowTimer(s.own_window, kWatchdogTimer, 1000);
  pf::StartWindowTimer(s.own_window, kDebugPumpTimer, 100);
  int quit_code = 0;
  for (;;) {
    pf::SleepMs(10);
    if (!pf::DrainMessages(quit_code)) break;
  }
  // The window is gone by now; its timers and icon went with it on Windows,
  // and removing them again is harmless.
  pf::StopWindowTimer(s.own_window, kDebugPumpTimer);
  pf::StopWindowTimer(s.own_window, kWatchdogTimer);
  pf::RemoveTrayIcon(s.own_window, kTrayIconId);
  return quit_code;
}

}  // namespace

int RunSupervisor(uintptr_t program_instance, const std::string& command_line) {
  SupervisorState& s = State();
  s.program_instance = program_instance;
  // Exact match. Returning here keeps this run from the Open below, which would truncate LogC.txt.
  if (command_line == "/mc") {
    ManageCache();
    return 0;
  }
  LaunchCacheManager();
  // Opened before the settings are loaded, because unreadable values are reported to the log.
  s.log.Open(GetApplicationFolder() + "\\LogC.txt");
  CleanupVideoInFiles();
  ManageFtpServer();
  LoadWatchdogSettings(GetSettingsFolder() + "\\Settings.ini");
  s.external_last_start_tick = GetTickCountMs();
  s.player_interval_tick = GetTickCountMs();
  s.log.Event("Starting PV Background Application (");
  return RunWindow();
}

}  // namespace pv5bg
