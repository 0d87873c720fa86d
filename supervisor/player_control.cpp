/*
 * Starts, ends and replaces the player process, and reboots the machine, through the calls of
 * System() and the handles and flags in State(). A restart first asks the player's windows to
 * close and starts a new player only once they are gone; otherwise it falls back to termination.
 * Waiting here blocks the caller, so debug events are pumped during the waits for windows and
 * installers.
 */
#include "supervisor/player_control.h"

#include <string>

#include "platform/window.h"
#include "supervisor/clock_source.h"
#include "supervisor/crash_logger.h"
#include "supervisor/file_helpers.h"
#include "supervisor/protocol.h"
#include "supervisor/settings.h"
#include "supervisor/supervisor_state.h"

namespace pv5bg {
namespace {

// Sleeps in small steps, keeping the debug-event pump going: a player
// stopped at a debug event cannot close its windows or end.
void WaitAttentively(uint32_t ms) {
  System().Sleep(ms);
  if (State().debugger_attached) PumpDebugEvents();
}

bool RunInstaller(const std::string& folder, const std::string& name) {
  pf::StartedProcess installer;
  // The command line repeats the program's name as its first word, as Windows programs expect, so
  // the first installer gets "PV5BgInst.exe /w".
  if (!System().StartProcess(folder + "\\" + name, name + " /w", folder, installer)) return false;
  while (!System().HasEnded(installer.process, 100)) {
    if (State().debugger_attached) PumpDebugEvents();
  }
  System().CloseHandle(installer.process);
  System().CloseHandle(installer.thread);
  return true;
}

}  // namespace

bool StartPlayer() {
  SupervisorState& s = State();
  if (s.in_tick && s.started_this_tick) return false;
  const std::string folder = GetApplicationFolder();
  const std::string executable = GetApplicationExecutable();
  pf::StartedProcess player;
  if (!System().StartProcess(folder + "\\" + executable, executable, folder, player)) return false;
  System().CloseHandle(player.process);
  System().CloseHandle(player.thread);
  // Outside a tick the flag does not limit starts. It is set only after a successful start, so a
  // failed one can be tried again in the same tick.
  if (s.in_tick) s.started_this_tick = true;
  return true;
}

void TerminatePlayer() {
  SupervisorState& s = State();
  if (s.player_process) System().Terminate(s.player_process, kTerminationCode);
}

BackendClose CloseBackendWindowsBounded() {
  bool found = false;
  Handle previous = 0;
  uint32_t waited = 0;
  for (;;) {
    const Handle window = System().FindWindowOfClass(kBackendClass);
    if (!window) return found ? BackendClose::Closed : BackendClose::NoWindow;
    if (waited >= kBackendCloseLimitMs) {
      State().log.Event("The PV Foreground Application's windows did not close within " +
                        std::to_string(kBackendCloseLimitMs) + " millseconds.  Gave up waiting.  (");
      return BackendClose::GaveUp;
    }
    // A window is asked to close once and then only watched while it stays the one found. One that
    // never closes costs 500 ms and then 118 waits of 250 ms, which makes 30000, and the next pass
    // gives up.
    if (window == previous) {
      WaitAttentively(250);
      waited += 250;
    } else {
      System().PostMessageTo(window, kMsgCloseBackend, 0, 0);
      found = true;
      WaitAttentively(500);
      waited += 500;
    }
    previous = window;
  }
}

bool CloseBackendWindows() { return CloseBackendWindowsBounded() != BackendClose::NoWindow; }

bool RestartPlayer() {
  if (CloseBackendWindowsBounded() == BackendClose::Closed) return StartPlayer();
  // No window, or a player too hung to close one: end it; the tick restarts
  // it after the cool-down.
  TerminatePlayer();
  return false;
}

bool WaitForBackendExit() {
  const uint32_t start = GetTickCountMs();
  while (GetTickCountMs() - start <= 10000) {
    if (!System().MutexExists(kBackendMutex)) return true;
    System().Sleep(10);
  }
  return false;
}

bool RebootMachine() {
  System().EnableShutdownPrivilege();  // refused: the calls below still try
  if (!System().RebootExitWindows() && !System().RebootSystemShutdown()) return false;
  // Posted rather than sent, so this returns without waiting for the window to handle the message.
  System().PostMessageTo(State().own_window, pf::kWmClose, 0, 0);
  return true;
}

bool ReinstallPlayer() {
  std::string folder, file_name;
  GetOwnModulePath(folder, file_name);
  if (!RunInstaller(folder, "PV5BgInst.exe")) return false;
  if (!RunInstaller(folder, "PV5BgUpdt.exe")) return false;
  return RebootMachine();
}

}  // namespace pv5bg
