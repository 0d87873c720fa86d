// The one-second watchdog tick.
#pragma once
#include <string>

#include "supervisor/file_time.h"

namespace pv5bg {

void OnWatchdogTick();
// Daily restart and resource limits of the running player; false when it
// restarted or stopped the player.
bool CheckPlayerLimits();

// The second named by a system-check text "yyyy/MM/dd HH:mm:ss[:lll]" (local
// time); false for any other text.
bool ParseSystemCheckTime(const std::string& text, FileTime& second_start);

}  // namespace pv5bg
