// The hidden window's procedure: the player's registration, heartbeats and
// debugger request, the timers and the tray icon with its menu.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace pv5bg {

intptr_t BackgroundWndProc(pf::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

// The tray menu's command (ids of the "System Tray Popup" menu).
void RunTrayCommand(uint32_t command);

}  // namespace pv5bg
