// Windows, window messages, window timers, the notification-area icon with
// its popup menu, and the message loop. Message numbers are the Windows ones.
// Posix backend: windows live in this process only; one message queue,
// timers fire from DrainMessages, and popup menus choose nothing unless a
// test queued an answer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

using WindowHandle = uintptr_t;
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmUser = 0x0400;

struct WindowClass {
  std::string name;
  WindowProcedure procedure = nullptr;
  int icon_resource = 0;  // 0: the system's application icon
  bool black_background = false;
};

bool RegisterWindowClass(const WindowClass& window_class);
// A popup window that is not shown.
WindowHandle CreateHiddenPopup(const std::string& class_name, const std::string& title, int x, int y, int width,
                               int height);
bool DestroyWindowHandle(WindowHandle window);
bool IsWindowHandle(WindowHandle window);
intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
void PostQuit(int code);

// A top-level window of the class, any title; 0 when there is none.
WindowHandle FindTopLevelWindow(const std::string& class_name);
// Id of the process that owns the window; 0 for no window.
uint32_t WindowProcessId(WindowHandle window);

bool StartWindowTimer(WindowHandle window, uintptr_t id, uint32_t ms);
bool StopWindowTimer(WindowHandle window, uintptr_t id);

// Takes every queued message off the queue without waiting, translating and
// dispatching each. False once the quit message was taken (its code in `quit_code`).
bool DrainMessages(int& quit_code);
// Waits for messages and dispatches them until the quit message; returns its code.
int RunMessageLoop();

bool GetCursorScreenPos(int& x, int& y);

struct TopLevelWindow {
  WindowHandle handle;
  std::string title;
  std::string class_name;
};
std::vector<TopLevelWindow> ListTopLevelWindows();
bool IsWindowMinimized(WindowHandle window);
bool RestoreWindow(WindowHandle window);

// A visible, topmost popup window.
WindowHandle CreateTopmostPopup(const std::string& class_name, int x, int y, int width, int height);
// Width and height of the primary screen in pixels.
void GetScreenSize(int& width, int& height);
void HideCursor();
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uintptr_t kVkEscape = 0x1B;

bool AddTrayIcon(WindowHandle owner, uint32_t id, uint32_t callback_message, int icon_resource,
                 const std::string& tip);
bool RemoveTrayIcon(WindowHandle owner, uint32_t id);

struct MenuItem {
  uint32_t id;  // 0: separator
  std::string text;
};
// Shows a popup menu at a screen point, aligned right and bottom; the chosen
// item's id, 0 when none was chosen. With a menu resource the program file
// carries (win32), that menu's first popup is shown instead of `items`; the
// items still name the ids a queued test answer may choose.
uint32_t TrackPopupMenuAt(WindowHandle owner, const std::vector<MenuItem>& items, int x, int y,
                          int menu_resource = 0);

// Test hooks, both backends: the next popup menu answers `id` without being
// shown; the cursor reads as the given point from now on.
void QueueMenuAnswer(uint32_t id);
void SetCursorScreenPosForTests(int x, int y);

}  // namespace pf
