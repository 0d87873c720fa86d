/*
 * Serves the supervisor's window: BackgroundWndProc receives timer ticks, tray clicks and messages
 * from the player, and passes them to the helpers above it. The player registers its instance,
 * window, process and main thread in separate messages, in any order. Process and thread handles
 * wait as pending until the window's owner confirms them, and heartbeats are started once all four
 * are known. Tray choices go through RunTrayCommand. Everything shares the one State() object.
 */
#include "supervisor/background_window.h"

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "supervisor/clock_source.h"
#include "supervisor/crash_logger.h"
#include "supervisor/player_control.h"
#include "supervisor/protocol.h"
#include "supervisor/supervisor_state.h"
#include "supervisor/watchdog_tick.h"

namespace pv5bg {
namespace {

// Indexed by message - kMsgInstance, so the order must follow the message numbers from
// kMsgInstance to kMsgThread.
const char* const kRegistrationTexts[] = {"Instance Handle", "Window Handle", "Process Handle", "Main Thread Handle"};

void LogRegistration(uint32_t message, uintptr_t value) {
  State().log.Event(std::string("PV Foreground Application informed the Background Application that its ") +
                    kRegistrationTexts[message - kMsgInstance] + " is 0x" + Hex8(static_cast<uint32_t>(value)) +
                    ".  (");
}

void LogRefused(const char* what, uintptr_t value) {
  State().log.Event(std::string("PV Foreground Application's ") + what + " 0x" + Hex8(static_cast<uint32_t>(value)) +
                    " does not belong to the process of its window.  It is ignored.  (");
}

// The process that owns the registered player window, or 0 when that is
// unknown or is this very process.
uint32_t PlayerProcessId() {
  SupervisorState& s = State();
  if (!s.player_window) return 0;
  const uint32_t owner = System().WindowProcessId(s.player_window);
  // Returning 0 for the supervisor's own process makes the handle and attach checks refuse it, so
  // the supervisor can't register or debug itself as the player.
  return owner == System().OwnProcessId() ? 0 : owner;
}

// Handles become the supervisor's only once they name the player window's
// process: any program can post these messages, and a forged value would
// otherwise be closed or terminated later.
void AcceptPendingHandles() {
  SupervisorState& s = State();
  // Without a window there is nothing to compare with. The handles stay pending and are examined
  // when kMsgWindow arrives.
  if (!s.player_window) return;
  const uint32_t owner = PlayerProcessId();
  if (s.pending_process) {
    // An unknown owner is 0, so it is tested first; otherwise it would match a lookup that also
    // yields 0.
    if (owner && System().ProcessIdOf(s.pending_process) == owner) {
      s.player_process = s.pending_process;
    } else {
      LogRefused("Process Handle", s.pending_process);
    }
    // Cleared on both paths, so each value is judged once. A refused handle is forgotten without
    // being closed, because it was never established as the player's.
    s.pending_process = 0;
  }
  if (s.pending_thread) {
    if (owner && System().ProcessIdOfThread(s.pending_thread) == owner) {
      s.player_thread = s.pending_thread;
    } else {
      LogRefused("Main Thread Handle", s.pending_thread);
    }
    s.pending_thread = 0;
  }
}

// Does nothing until all four registrations are in. It then stamps every thread's heartbeat with
// the current time, so that silence is counted from registration rather than from an older value.
// Once registration is complete, a further registration message restarts these times.
void CheckRegistration() {
  SupervisorState& s = State();
  if (!s.player_instance || !s.player_window || !s.player_process || !s.player_thread) return;
  const FileTime now = GetUtcNow();
  const uint32_t tick = GetTickCountMs();
  s.registered_at = now;
  for (int i = 0; i < kThreadCount; ++i) {
    s.heartbeat[i] = now;
    s.heartbeat_tick[i] = tick;
  }
}

// The held handle belongs to the supervisor and is closed before it is given up. The new value
// goes only to pending, so held stays 0 until AcceptPendingHandles confirms it. A value of 0
// therefore just releases the old handle.
void ReplaceHandle(Handle& held, Handle& pending, uintptr_t value) {
  if (held && held == value) return;  // the same handle again: closing it would leave it dead
  if (held) System().CloseHandle(held);
  held = 0;
  pending = value;
}

void OnRegistration(uint32_t message, uintptr_t value) {
  SupervisorState& s = State();
  LogRegistration(message, value);
  switch (message) {
    case kMsgInstance: s.player_instance = value; break;
    case kMsgWindow: s.player_window = value; break;
    case kMsgProcess: ReplaceHandle(s.player_process, s.pending_process, value); break;
    case kMsgThread: ReplaceHandle(s.player_thread, s.pending_thread, value); break;
  }
  // Runs after every message because the window may come last. If process and thread arrive first,
  // both are accepted when the window is registered, and CheckRegistration must follow to see the
  // result.
  AcceptPendingHandles();
  CheckRegistration();
}

void OnAttachRequest(uintptr_t value) {
  SupervisorState& s = State();
  if (s.debugger_attached) return;
  const uint32_t pid = static_cast<uint32_t>(value);
  // Zero is refused explicitly, since PlayerProcessId also returns 0 when the player is unknown
  // and the two would match.
  if (pid == 0 || pid != PlayerProcessId()) {
    LogRefused("Process Id", value);
    return;
  }
  // A failed attach leaves the flag false, so a later request can try again.
  s.debugger_attached = System().AttachDebugger(pid);
}

bool AskReinstallTwice() {
  const char* const caption = "Reinstall PV";
  pf::BoxOptions options;
  options.owner = State().own_window;
  options.second_is_default = true;  // No
  options.foreground = true;
  // Only an explicit Yes goes on to the second question; any other answer ends here.
  if (pf::ShowMessageBox(caption,
                         "This will attempt to reset the PV machine back to it's original shipped state.\n\nProceed?",
                         pf::BoxKind::YesNo, pf::BoxIcon::Warning, options) != pf::BoxAnswer::Yes) {
    return false;
  }
  return pf::ShowMessageBox(caption,
                            "Note that this will delete all media, schedules, and sets for the PV that were not "
                            "originally on the shipped machine, and will reset all settings to their original "
                            "values.\n\nAre you absolutely sure you want to proceed?",
                            pf::BoxKind::YesNo, pf::BoxIcon::Warning, options) == pf::BoxAnswer::Yes;
}

void OnTrayCallback(intptr_t mouse_message) {
  SupervisorState& s = State();
  if (mouse_message == pf::kWmRButtonDown) {
    pf::GetCursorScreenPos(s.tray_click_x, s.tray_click_y);
  } else if (mouse_message == pf::kWmRButtonUp) {
    int x = 0, y = 0;
    pf::GetCursorScreenPos(x, y);
    // The menu opens only if the button is released on the very pixel where it was pressed, so
    // dragging away cancels the click.
    if (x == s.tray_click_x && y == s.tray_click_y) {
      static const std::vector<pf::MenuItem> kMenu = {{kMenuReboot, "Re&boot Machine"},
                                                      {kMenuRestart, "&Restart PV5"},
                                                      {kMenuReinstall, "Re&install PV5"},
                                                      {0, ""},
                                                      {kMenuClose, "&Close"}};
      // RunTrayCommand ignores ids it doesn't know.
      RunTrayCommand(pf::TrackPopupMenuAt(s.own_window, kMenu, x, y, kTrayMenuResource));
    }
    s.tray_click_x = 0;
    s.tray_click_y = 0;
  }
}

}  // namespace

// Each entry is logged before its action, so the reason is already recorded if the action ends
// this process or the machine. Reinstall is logged only after both confirmations.
void RunTrayCommand(uint32_t command) {
  SupervisorLog& log = State().log;
  switch (command) {
    case kMenuReboot:
      log.Event(
          "A reboot machine command has been manually entered from the system notification area icon.  The machine "
          "will be rebooted now.  (");
      RebootMachine();
      break;
    case kMenuRestart:
      log.Event(
          "A command to restart the PV software has been manually entered from the system notification area icon.  "
          "The software will be executed now.  (");
      StartPlayer();
      break;
    case kMenuReinstall:
      if (!AskReinstallTwice()) break;
      log.Event(
          "A reinstall PV software command has been manually entered from the system notification area icon.  The "
          "software will be reinstalled now.  (");
      ReinstallPlayer();
      break;
    case kMenuClose:
      log.Event(
          "A command to close the PV Background Application has been manually entered from the system notification "
          "area icon.  The PV Background Application will terminate now.  (");
      // Posted rather than called directly, so the menu handling returns first and shutdown takes
      // the usual route: kWmClose destroys the window, and kWmDestroy then posts the quit.
      System().PostMessageTo(State().own_window, pf::kWmClose, 0, 0);
      break;
    default:
      break;
  }
}

// The return value is the reply to a sender that waits for one: 1 for the watchdog question, the
// process id for kMsgAskProcessId, and 0 for the other messages handled here. Unrecognised timers
// and messages go to the default procedure.
intptr_t BackgroundWndProc(pf::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  SupervisorState& s = State();
  switch (message) {
    case pf::kWmTimer:
      if (first == kWatchdogTimer) {
        OnWatchdogTick();
        return 0;
      }
      if (first == kDebugPumpTimer) {
        // This timer may fire with no debugger attached; debug events are pumped only while one
        // is.
        if (s.debugger_attached) PumpDebugEvents();
        return 0;
      }
      break;
    case pf::kWmClose:
      pf::DestroyWindowHandle(window);
      return 0;
    case pf::kWmDestroy:
      pf::PostQuit(0);
      return 0;
    case kMsgTrayCallback:
      OnTrayCallback(second);
      return 0;
    case kMsgAskWatchdog:
      s.log.Event(
          "PV Foreground Application requested to know if the Background Application is acting as crash/freeze "
          "watchdog.  Returning true.  (");
      return 1;
    case kMsgAskProcessId: {
      const uint32_t pid = System().OwnProcessId();
      s.log.Event("PV Foreground Application requested the Background Application's Process Id.  Returning 0x" +
                  Hex8(pid) + ".  (");
      return static_cast<intptr_t>(pid);
    }
    case kMsgInstance:
    case kMsgWindow:
    case kMsgProcess:
    case kMsgThread:
      OnRegistration(message, first);
      return 0;
    case kMsgAttachDebugger:
      OnAttachRequest(first);
      return 0;
    // Four consecutive message numbers, one for each thread slot: kMsgHeartbeatMain + 2 refreshes
    // index 2. Both the UTC time and the tick count are updated, as in CheckRegistration, so the
    // two records stay in step.
    case kMsgHeartbeatMain:
    case kMsgHeartbeatMain + 1:
    case kMsgHeartbeatMain + 2:
    case kMsgHeartbeatMain + 3:
      s.heartbeat[message - kMsgHeartbeatMain] = GetUtcNow();
      s.heartbeat_tick[message - kMsgHeartbeatMain] = GetTickCountMs();
      return 0;
    default:
      break;
  }
  return pf::DefaultWindowProcedure(window, message, first, second);
}

}  // namespace pv5bg
