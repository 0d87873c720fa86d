// PV5BlackWindow: a black, topmost window over the whole screen, without a
// cursor, for ten seconds or until Esc is released.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace pv5bg {

constexpr const char* kBlackWindowClass = "PV5_BlackWindow";
constexpr uint32_t kBlackWindowMs = 10000;

intptr_t BlackWindowProc(pf::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
// The program: returns its exit code (0).
int RunBlackWindow();

}  // namespace pv5bg
