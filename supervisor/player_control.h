// Starting, ending and restarting the player; reboot and reinstall.
#pragma once

namespace pv5bg {

// Starts the registry's application executable in the application folder.
// Inside a watchdog tick at most one player is started.
bool StartPlayer();
// Terminates the registered player with exit code 0x8001 (handles are kept).
void TerminatePlayer();

enum class BackendClose { NoWindow, Closed, GaveUp };
// Posts 0x412 to every "PV5_Backend" window until none is left, waiting at
// most kBackendCloseLimitMs in all.
BackendClose CloseBackendWindowsBounded();
bool CloseBackendWindows();  // true when at least one window was found
// Closes the player's windows and starts a new player; terminates the player
// when it has no window or its windows would not close.
bool RestartPlayer();
// Waits up to 10 s until the mutex "PV5 - Back-end Application" is gone.
bool WaitForBackendExit();

bool RebootMachine();
bool ReinstallPlayer();

constexpr unsigned kBackendCloseLimitMs = 30000;

}  // namespace pv5bg
