/*
 * Runs one watchdog pass over the player process. A pass reloads the restart settings, then either
 * ends the player for a due system check or watches the registered one: heartbeat ages first, then
 * the daily restart and resource limits. When the player has ended, its exit codes are logged, its
 * handles closed and a restart tried if the cooldown allows. With no player process held, the pass
 * starts one at the configured interval. The steps share SupervisorState, whose time marks carry
 * over from one tick to the next.
 */
#include "supervisor/watchdog_tick.h"

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "supervisor/cache_manager.h"
#include "supervisor/clock_source.h"
#include "supervisor/crash_logger.h"
#include "supervisor/external_apps.h"
#include "supervisor/player_control.h"
#include "supervisor/protocol.h"
#include "supervisor/settings.h"
#include "supervisor/supervisor_state.h"

namespace pv5bg {
namespace {

struct ThreadTimeoutKey {
  const char* key;
  const char* text;
};

// Row i is paired with heartbeat_tick[i], so the rows must keep the order of the heartbeat slots.
const ThreadTimeoutKey kThreadKeys[kThreadCount] = {
    {"Main Thread Timeout", "PV Foreground Application's main thread has not responded for at least "},
    {"Render Thread Timeout", "PV Foreground Application's render thread has not responded for at least "},
    {"Resource Thread Timeout", "PV Foreground Application's resource thread has not responded for at least "},
    {"Schedule Thread Timeout", "PV Foreground Application's schedule thread has not responded for at least "},
};

// The tick lands once a second at any millisecond, so the configured second
// fires on the first tick that reaches it, once.
bool SystemCheckDue(FileTime now) {
  SupervisorState& s = State();
  const std::string& text = s.player_restart.system_check;
  // The first tick has no predecessor and uses now instead, so a configured second that is already
  // over is not made up for.
  const FileTime previous = s.previous_tick_local ? s.previous_tick_local : now;
  s.previous_tick_local = now;
  FileTime second = 0;
  if (text.empty() || text == s.system_check_done || !ParseSystemCheckTime(text, second)) return false;
  // For a second starting at 10.0, ticks at 9.9 and 11.2 still fire although neither lies inside
  // it. After a tick at 10.4 the one at 11.4 would pass as well, which is why the text is
  // remembered as done.
  if (!(previous < second + kUnitsPerSecond && now >= second)) return false;
  s.system_check_done = text;
  return true;
}

// True when a thread missed its time-out; the player has then been terminated.
bool ThreadTimedOut() {
  SupervisorState& s = State();
  // One reading judges the threads alike. The unsigned 32-bit subtraction below survives the wrap:
  // a beat at 0xFFFFFF00 and a tick of 0x100 give an age of 512 ms.
  const uint32_t tick = GetTickCountMs();
  for (int i = 0; i < kThreadCount; ++i) {
    const int32_t timeout = ReadThreadTimeout(kThreadKeys[i].key);
    // Aged by the monotonic tick: a step of the wall clock must not end a healthy player.
    const int64_t age_ms = static_cast<uint32_t>(tick - s.heartbeat_tick[i]);
    if (age_ms >= static_cast<int64_t>(timeout)) {
      s.log.Event(kThreadKeys[i].text + std::to_string(timeout) +
                  " millseconds.  The PV Foreground Application is now being forcibly terminated.  (");
      TerminatePlayer();
      return true;
    }
  }
  return false;
}

void ForgetEndedPlayer() {
  SupervisorState& s = State();
  // The pump may not have run since the player ended: log what the debugger still
  // holds (its exit event among it) before the handles go. Bounded to half a second.
  for (int i = 0; i < 5 && s.debugger_attached; ++i) PumpDebugEvents();
  uint32_t process_code = 0, thread_code = 0;
  // Both codes must be read while the handles are still open; they are closed further down.
  System().ProcessExitCode(s.player_process, process_code);
  System().ThreadExitCode(s.player_thread, thread_code);
  s.log.Event("PV Foreground Application has terminated.  Process exit code is 0x" + Hex8(process_code) +
              ", and main thread exit code is 0x" + Hex8(thread_code) + ".  (");
  s.debugger_attached = false;
  System().CloseHandle(s.player_process);
  System().CloseHandle(s.player_thread);
  s.player_process = 0;
  s.player_thread = 0;
  // Exit code 0 brings no restart here, but the interval in RunWhileNoPlayer can still start the
  // player.
  if (process_code == 0) return;
  // The cooldown counts from the registration, so a player that fails soon after it is not started
  // again here in a tight loop.
  if (IsAtOrAfter(GetUtcNow() - s.registered_at, s.watchdog.restart_cooldown)) {
    s.log.Event("Attempting to restart the PV Foreground Application.  (");
    StartPlayer();
  } else {
    s.log.Event("Restart cooldown time not reached.  Not attempting to restart the PV Foreground Application.  (");
  }
}

// Step 3: false when the tick ends here.
bool WatchRegisteredPlayer() {
  SupervisorState& s = State();
  // With any of the four values unset there is nothing to watch; true lets the tick go on to its
  // later steps.
  if (!s.player_instance || !s.player_window || !s.player_process || !s.player_thread) return true;
  // Whether it ended is decided by its handle: an exit code of 259 is a valid exit.
  if (!System().HasEnded(s.player_process, 0)) {
    if (ThreadTimedOut()) return false;
    // Read again before each limit check, so that changed limits count while the player keeps
    // running.
    LoadWatchdogSettings(GetSettingsFolder() + "\\Settings.ini");
    return CheckPlayerLimits();
  }
  ForgetEndedPlayer();
  return true;
}

void RunWhileNoPlayer() {
  SupervisorState& s = State();
  ProcessInstantFile();
  LoadPlayerRestartSettings();
  const uint32_t tick = GetTickCountMs();
  if (!s.player_restart.enabled || tick - s.player_interval_tick < s.player_restart.interval_ms) return;
  // The flag is cleared at the top of each tick, so it holds back a start only within the tick
  // that set it.
  if (!s.started_this_tick) {
    s.log.Line("Restart PV Player at " + std::to_string(s.player_restart.interval_ms) + " millseconds.");
    StartPlayer();
  }
  // Moved on even when the start was held back, so the next attempt is a full interval away.
  s.player_interval_tick = tick;
}

struct LimitCheck {
  const char* text;
  uint64_t value;
  uint32_t limit;
};

// A value equal to its limit still passes, and kNoLimit turns the check off.
bool Exceeds(uint64_t value, uint32_t limit) { return limit != kNoLimit && value > limit; }

bool SoftTargetPassed(FileTime previous, FileTime now, FileTime target) {
  return IsBefore(previous, target) && IsAtOrAfter(now, target);
}

// The result is a constant false, so that CheckPlayerLimits can return it directly as its "player
// restarted" answer.
bool RestartForLimit(const std::string& text, uint64_t value, uint32_t limit, bool hard) {
  State().log.Line(text + std::to_string(value) + ") has exceeded " + (hard ? "hard" : "soft") + " limit (" +
                   std::to_string(limit) +
                   (hard ? ").  Restarting the PV5 application immediately."
                         : ").  Restarting the PV5 application at the designated time."));
  RestartPlayer();
  return false;
}

}  // namespace

bool ParseSystemCheckTime(const std::string& text, FileTime& second_start) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
  // sscanf does not count %n, so a full match gives 6, and consumed tells where the seconds ended.
  if (std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                  &consumed) != 6) {
    return false;
  }
  const std::string rest = text.substr(static_cast<size_t>(consumed));
  // Text after a further colon is accepted but not read: "12:34:56:789" names the start of second
  // 56.
  if (!rest.empty() && rest[0] != ':') return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  uint64_t out = 0;
  // Month and day are judged by this conversion, which refuses dates such as 2023/02/29.
  if (!pf::FieldsToFileTime(pf::LocalTime{year, month, 0, day, hour, minute, second, 0}, out)) return false;
  second_start = static_cast<FileTime>(out);
  return true;
}

bool CheckPlayerLimits() {
  SupervisorState& s = State();
  const WatchdogSettings& w = s.watchdog;
  if (w.daily_restart) {
    const FileTime now = GetLocalNow();
    // Dividing and multiplying by kOneDay drops the time of day and leaves local midnight.
    const FileTime day_start = now / kOneDay * kOneDay;
    if (IsBefore(s.last_daily_restart, day_start)) {
      const FileTime target = day_start + w.daily_restart_time;
      if (now > target) {
        // Today's target is not before day_start, so storing it keeps later ticks out of this
        // branch until the next midnight.
        s.last_daily_restart = target;
        s.log.Line("Restarting PV5 application on specified Application Restart Time");
        RestartPlayer();
        return false;
      }
    }
  }
  if (!w.soft_limit_restart && !w.hard_limit_restart) return true;

  const FileTime now = GetLocalNow();
  const FileTime previous = s.last_limit_check;
  // Stored before the limits are tested, so one check alone sees the soft target crossed. A soft
  // limit first exceeded after that check waits for the next day's target.
  s.last_limit_check = now;
  const FileTime soft_target = now / kOneDay * kOneDay + w.soft_limit_restart_time;
  const bool soft_due = w.soft_limit_restart && SoftTargetPassed(previous, now, soft_target);

  uint32_t handles = 0;
  if (System().HandleCount(s.player_process, handles)) {
    if (w.hard_limit_restart && Exceeds(handles, w.limits[kHandleCountHard])) {
      return RestartForLimit("Handle count (", handles, w.limits[kHandleCountHard], true);
    }
    if (soft_due && Exceeds(handles, w.limits[kHandleCountSoft])) {
      return RestartForLimit("Handle count (", handles, w.limits[kHandleCountSoft], false);
    }
  }

  pf::MemoryCounters memory;
  // Without counters no memory limit can be judged, so the player is left running.
  if (!System().MemoryCounters(s.player_process, memory)) return true;
  // Hard limits come before soft ones, so memory above both is logged as a hard case and restarts
  // at any time of day.
  if (w.hard_limit_restart) {
    const LimitCheck hard[] = {
        {"Working set size (", memory.working_set, w.limits[kWorkingSetHard]},
        {"Paged pool usage (", memory.paged_pool, w.limits[kPagedPoolHard]},
        {"Nonpaged pool usage (", memory.nonpaged_pool, w.limits[kNonpagedPoolHard]},
        {"Pagefile usage (", memory.pagefile, w.limits[kPagefileHard]},
    };
    for (const LimitCheck& c : hard) {
      if (Exceeds(c.value, c.limit)) return RestartForLimit(c.text, c.value, c.limit, true);
    }
  }
  if (soft_due) {
    // The paged pool first, as it always was; the other soft limits after it.
    const LimitCheck soft[] = {
        {"Paged pool (", memory.paged_pool, w.limits[kPagedPoolSoft]},
        {"Working set size (", memory.working_set, w.limits[kWorkingSetSoft]},
        {"Nonpaged pool usage (", memory.nonpaged_pool, w.limits[kNonpagedPoolSoft]},
        {"Pagefile usage (", memory.pagefile, w.limits[kPagefileSoft]},
    };
    for (const LimitCheck& c : soft) {
      if (Exceeds(c.value, c.limit)) return RestartForLimit(c.text, c.value, c.limit, false);
    }
  }
  return true;
}

void OnWatchdogTick() {
  SupervisorState& s = State();
  s.in_tick = true;
  s.started_this_tick = false;
  LoadPlayerRestartSettings();
  // A due check takes up the whole tick: watching, starting and the external application wait for
  // the next one.
  if (SystemCheckDue(GetLocalNow())) {
    TerminatePlayer();
    s.log.Line("SYSTEM CHECK COMPLETE  " + s.player_restart.system_check + ". ");
  } else if (WatchRegisteredPlayer()) {
    // Tested after the watch, because ForgetEndedPlayer may have cleared the handle in this same
    // tick.
    if (!s.player_process) RunWhileNoPlayer();
    KeepExternalApplication();
  }
  s.in_tick = false;
}

}  // namespace pv5bg
