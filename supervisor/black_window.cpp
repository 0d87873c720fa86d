/*
 * Shows a bare popup over the screen and runs its message loop until the window is gone. The
 * timer, the release of Esc and a close request all meet in kWmClose, whose handler destroys the
 * window; the destroy message then posts the quit that ends the loop in RunBlackWindow.
 */
#include "supervisor/black_window.h"

namespace pv5bg {

intptr_t BlackWindowProc(pf::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  switch (message) {
    case pf::kWmTimer:
      pf::PostWindowMessage(window, pf::kWmClose, 0, 0);
      return 0;
    case pf::kWmKeyUp:
      if (first != pf::kVkEscape) break;
      pf::PostWindowMessage(window, pf::kWmClose, 0, 0);
      return 0;
    case pf::kWmMouseMove:
      pf::HideCursor();
      return 0;
    case pf::kWmClose:
      pf::DestroyWindowHandle(window);
      return 0;
    case pf::kWmDestroy:
      pf::PostQuit(0);
      return 0;
    default:
      break;
  }
  return pf::DefaultWindowProcedure(window, message, first, second);
}

int RunBlackWindow() {
  pf::WindowClass window_class;
  window_class.name = kBlackWindowClass;
  window_class.procedure = BlackWindowProc;
  window_class.black_background = true;
  pf::RegisterWindowClass(window_class);
  // The whole screen: width and height each from their own metric.
  int width = 0, height = 0;
  pf::GetScreenSize(width, height);
  const pf::WindowHandle window = pf::CreateTopmostPopup(kBlackWindowClass, 0, 0, width, height);
  // Without a window nothing would post the quit message, so the message loop must not be entered.
  if (!window) return 0;
  pf::HideCursor();
  pf::StartWindowTimer(window, 0, kBlackWindowMs);
  const int code = pf::RunMessageLoop();
  pf::StopWindowTimer(window, 0);
  return code;
}

}  // namespace pv5bg
