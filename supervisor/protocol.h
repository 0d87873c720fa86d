// Window messages between the player and the supervisor, and the tray menu.
#pragma once
#include <cstdint>

namespace pv5bg {

constexpr const char* kBackgroundClass = "PV5_Background_App";
constexpr const char* kBackgroundTitle = "PV5 Background Application";
// CloseBackendWindowsBounded finds the player's windows by this class name, so it must match the
// player's spelling.
constexpr const char* kBackendClass = "PV5_Backend";
constexpr const char* kBackendMutex = "PV5 - Back-end Application";

constexpr uint32_t kMsgTrayCallback = 0x401;
constexpr uint32_t kMsgCloseBackend = 0x412;
constexpr uint32_t kMsgAskWatchdog = 0x510;
constexpr uint32_t kMsgAskProcessId = 0x511;
constexpr uint32_t kMsgInstance = 0x520;
constexpr uint32_t kMsgWindow = 0x521;
constexpr uint32_t kMsgProcess = 0x522;
constexpr uint32_t kMsgThread = 0x523;
constexpr uint32_t kMsgAttachDebugger = 0x524;
// The offset from this base is the PlayerThread index: 0x532 - 0x530 = 2, kResourceThread.
constexpr uint32_t kMsgHeartbeatMain = 0x530;  // to 0x533: main, render, resource, schedule

constexpr uint32_t kTrayIconId = 0x100010BA;
constexpr int kIconResource = 101;
constexpr int kTrayMenuResource = 102;  // pv5bg.rc
constexpr uintptr_t kWatchdogTimer = 0;
constexpr uintptr_t kDebugPumpTimer = 1;

constexpr uint32_t kMenuReboot = 40001;
constexpr uint32_t kMenuRestart = 40003;
constexpr uint32_t kMenuReinstall = 40004;
constexpr uint32_t kMenuClose = 40005;

// Windows gives this as the exit code of a process or thread that is still running, so one that
// really ended with 259 cannot be told apart by its code.
constexpr uint32_t kStillActive = 259;
constexpr uint32_t kTerminationCode = 0x8001;

}  // namespace pv5bg
