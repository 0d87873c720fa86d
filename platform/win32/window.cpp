/*
 * Wraps Win32 windows, messages, popup menus and tray icons behind plain handles and callbacks.
 * RegisterWindowClass stores a procedure under the class name and registers Thunk with Windows;
 * messages sent directly or dispatched by DrainMessages and RunMessageLoop arrive at Thunk, which
 * finds the procedure by that name. A class must therefore be registered before a window of it is
 * created. Test hooks can supply the cursor position and the menu answer.
 */
#include "platform/window.h"

#include <windows.h>
#include <shellapi.h>

#include <map>

#include "../common/window_test_hooks.h"

namespace pf {
namespace {

HWND AsWindow(WindowHandle h) { return reinterpret_cast<HWND>(h); }
WindowHandle FromWindow(HWND h) { return reinterpret_cast<WindowHandle>(h); }

// Built on first use, so a class can be registered even during static initialisation.
std::map<std::string, WindowProcedure>& Procedures() {
  static std::map<std::string, WindowProcedure> procedures;
  return procedures;
}

// One thunk for every class: the class name picks the registered procedure.
LRESULT CALLBACK Thunk(HWND window, UINT message, WPARAM first, LPARAM second) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  auto found = Procedures().find(name);
  if (found == Procedures().end()) return DefWindowProcA(window, message, first, second);
  return found->second(FromWindow(window), message, first, second);
}

HICON LoadIconOrDefault(int resource) {
  // Resource 0 asks for no icon of the program's own; a resource that fails to load ends at the
  // same stock icon.
  HICON icon = resource ? LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource)) : nullptr;
  return icon ? icon : LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

}  // namespace

bool RegisterWindowClass(const WindowClass& window_class) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Thunk;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hIcon = LoadIconOrDefault(window_class.icon_resource);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(window_class.black_background ? BLACK_BRUSH : WHITE_BRUSH));
  wc.lpszClassName = window_class.name.c_str();
  // The entry is in place before Windows knows the class, so the first message finds it. Storing a
  // known name again also switches existing windows to the new procedure, since Thunk looks it up
  // for each message.
  Procedures()[window_class.name] = window_class.procedure;
  return RegisterClassA(&wc) != 0;
}

// Without WS_VISIBLE the window stays hidden until shown. Its procedure already receives creation
// messages before this returns, when the caller does not have the handle yet.
WindowHandle CreateHiddenPopup(const std::string& class_name, const std::string& title, int x, int y, int width,
                               int height) {
  return FromWindow(CreateWindowExA(0, class_name.c_str(), title.c_str(), WS_POPUP, x, y, width, height, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr));
}

// Works only on the thread that created the window.
bool DestroyWindowHandle(WindowHandle window) { return DestroyWindow(AsWindow(window)) != 0; }
bool IsWindowHandle(WindowHandle window) { return window && IsWindow(AsWindow(window)); }

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  return DefWindowProcA(AsWindow(window), message, first, second);
}

// Queues the message and returns at once; true means queued, not handled.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  return PostMessageA(AsWindow(window), message, first, second) != 0;
}

// Waits until the window's procedure has handled the message and returns its result, so a window
// that does not respond holds up the caller.
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  return SendMessageA(AsWindow(window), message, first, second);
}

// Affects the calling thread's queue: the DrainMessages or RunMessageLoop running there ends with
// this code.
void PostQuit(int code) { PostQuitMessage(code); }

WindowHandle FindTopLevelWindow(const std::string& class_name) {
  return FromWindow(FindWindowA(class_name.c_str(), nullptr));
}

uint32_t WindowProcessId(WindowHandle window) {
  DWORD pid = 0;
  if (!window || !GetWindowThreadProcessId(AsWindow(window), &pid)) return 0;
  return pid;
}

// With no callback, ticks arrive at the window's procedure as WM_TIMER with the id as first
// parameter. Starting the same id again replaces the timer.
bool StartWindowTimer(WindowHandle window, uintptr_t id, uint32_t ms) {
  return SetTimer(AsWindow(window), id, ms, nullptr) != 0;
}

bool StopWindowTimer(WindowHandle window, uintptr_t id) { return KillTimer(AsWindow(window), id) != 0; }

// Handles what is queued and returns without waiting for more. False means WM_QUIT was taken off
// the queue, and only then is quit_code written; the caller has to stop, because the next call
// will not see that quit again.
bool DrainMessages(int& quit_code) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_code = static_cast<int>(message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

int RunMessageLoop() {
  MSG message;
  // GetMessageA waits for a message and returns 0 for WM_QUIT, whose wParam is the code given to
  // PostQuit.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

bool GetCursorScreenPos(int& x, int& y) {
  if (detail::CursorOverride(x, y)) return true;
  POINT point{};
  if (!GetCursorPos(&point)) return false;
  x = point.x;
  y = point.y;
  return true;
}

namespace {
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  TopLevelWindow info{FromWindow(window), std::string(), std::string()};
  // The reported length can exceed the real text, so the buffer gets that length plus a NUL and is
  // then cut to the count actually copied.
  const int length = GetWindowTextLengthA(window);
  std::string title(static_cast<size_t>(length) + 1, '\0');
  title.resize(static_cast<size_t>(GetWindowTextA(window, &title[0], length + 1)));
  char class_name[1024] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  info.title = title;
  info.class_name = class_name;
  reinterpret_cast<std::vector<TopLevelWindow>*>(list)->push_back(info);
  // FALSE would end the enumeration at this window.
  return TRUE;
}
}  // namespace

std::vector<TopLevelWindow> ListTopLevelWindows() {
  std::vector<TopLevelWindow> windows;
  // EnumWindows makes its callbacks before it returns, so the pointer to the local vector stays
  // valid throughout.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsWindowMinimized(WindowHandle window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  return GetWindowPlacement(AsWindow(window), &placement) && placement.showCmd == SW_SHOWMINIMIZED;
}

// ShowWindow tells whether the window was visible before the call, so false does not mean that
// restoring failed.
bool RestoreWindow(WindowHandle window) { return ShowWindow(AsWindow(window), SW_RESTORE) != 0; }

WindowHandle CreateTopmostPopup(const std::string& class_name, int x, int y, int width, int height) {
  return FromWindow(CreateWindowExA(WS_EX_TOPMOST, class_name.c_str(), "", WS_POPUP | WS_VISIBLE, x, y, width, height,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
}

// Measures the primary monitor only.
void GetScreenSize(int& width, int& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
}

void HideCursor() { SetCursor(nullptr); }

// Owner and id together identify the icon, so RemoveTrayIcon needs the same pair. Mouse events on
// the icon reach the owner as callback_message.
bool AddTrayIcon(WindowHandle owner, uint32_t id, uint32_t callback_message, int icon_resource,
                 const std::string& tip) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = AsWindow(owner);
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = callback_message;
  data.hIcon = LoadIconOrDefault(icon_resource);
  // Cuts a long tip to the field's size, with its NUL included.
  lstrcpynA(data.szTip, tip.c_str(), sizeof data.szTip);
  return Shell_NotifyIconA(NIM_ADD, &data) != 0;
}

bool RemoveTrayIcon(WindowHandle owner, uint32_t id) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = AsWindow(owner);
  data.uID = id;
  return Shell_NotifyIconA(NIM_DELETE, &data) != 0;
}

// Returns the id of the chosen item, or 0 when the menu was dismissed or could not be shown. That
// leaves id 0 free to mark separators.
uint32_t TrackPopupMenuAt(WindowHandle owner, const std::vector<MenuItem>& items, int x, int y,
                          int menu_resource) {
  uint32_t queued = 0;
  if (detail::TakeQueuedMenuAnswer(items, queued)) return queued;
  // The program's own menu resource, else one built from the items.
  HMENU menu = menu_resource ? LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(menu_resource)) : nullptr;
  // A menu resource loads as a menu bar, which cannot pop up itself, so its first submenu is
  // shown.
  HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
  if (!popup) {
    if (menu) DestroyMenu(menu);
    menu = popup = CreatePopupMenu();
    if (!menu) return 0;
    for (const MenuItem& item : items) {
      if (item.id == 0) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      } else {
        AppendMenuA(menu, MF_STRING, item.id, item.text.c_str());
      }
    }
  }
  // TPM_RETURNCMD makes the call return the id instead of posting WM_COMMAND. The alignment flags
  // put the bottom right corner at x, y, so the menu opens up and to the left.
  const BOOL chosen = TrackPopupMenu(popup, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, x, y, 0,
                                     AsWindow(owner), nullptr);
  // Destroying the loaded bar takes its submenu along; for a built menu, both variables hold the
  // same handle.
  DestroyMenu(menu);
  return static_cast<uint32_t>(chosen);
}

}  // namespace pf
