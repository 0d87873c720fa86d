// The supervisor's one module-wide state: the player's registration and
// handles, heartbeats, interval ticks, settings and the log.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "supervisor/file_time.h"
#include "supervisor/log.h"
#include "supervisor/system_ops.h"

namespace pv5bg {

// The ten resource limits, in the key order of section "Watchdog".
enum Limit {
  kHandleCountSoft, kHandleCountHard, kWorkingSetSoft, kWorkingSetHard, kPagedPoolSoft, kPagedPoolHard,
  kNonpagedPoolSoft, kNonpagedPoolHard, kPagefileSoft, kPagefileHard, kLimitCount
};
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

struct WatchdogSettings {
  FileTime restart_cooldown = 0;
  bool daily_restart = false;
  FileTime daily_restart_time = 0;
  bool soft_limit_restart = false;
  FileTime soft_limit_restart_time = 0;
  bool hard_limit_restart = false;
  uint32_t limits[kLimitCount] = {kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit,
                                  kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit};
  FileTime file_time = 0;  // last-write time of the watchdog file at its last load
};

struct ExternalAppSettings {
  bool enabled = false;
  std::string path;
  std::string folder;
  uint32_t interval_ms = 0;
};

struct PlayerRestartSettings {
  bool enabled = false;
  uint32_t interval_ms = 0;
  std::string system_check;
};

// The player's four threads, in heartbeat order 0x530 to 0x533.
enum PlayerThread { kMainThread, kRenderThread, kResourceThread, kScheduleThread, kThreadCount };

struct SupervisorState {
  Handle program_instance = 0;
  Handle own_window = 0;
  int tray_click_x = 0;
  int tray_click_y = 0;

  Handle player_instance = 0;
  Handle player_window = 0;
  // Owned handles, accepted once they proved to belong to the player's process.
  Handle player_process = 0;
  Handle player_thread = 0;
  // Values received before the player's window was known; not owned, never closed.
  Handle pending_process = 0;
  Handle pending_thread = 0;
  bool debugger_attached = false;

  FileTime heartbeat[kThreadCount] = {};       // UTC
  uint32_t heartbeat_tick[kThreadCount] = {};  // monotonic, what time-outs are measured by
  FileTime registered_at = 0;                  // UTC

  uint32_t external_last_start_tick = 0;
  uint32_t player_interval_tick = 0;
  FileTime instant_file_time = 0;

  WatchdogSettings watchdog;
  ExternalAppSettings external;
  PlayerRestartSettings player_restart;

  FileTime last_daily_restart = 0;  // local
  FileTime last_limit_check = 0;    // local

  // Inside a watchdog tick: at most one player start.
  bool in_tick = false;
  bool started_this_tick = false;
  // System check: local time of the previous tick, and the text already acted on.
  FileTime previous_tick_local = 0;
  std::string system_check_done;

  SupervisorLog log;
  // Setting texts already reported as unreadable, by key, so that a value
  // read every second is reported once and again only when it changes.
  std::map<std::string, std::string> reported_values;
};

SupervisorState& State();
// Back to the state the program loads with (tests).
void ResetState();

}  // namespace pv5bg
