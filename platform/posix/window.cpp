// In-process windows: a table of windows, one message queue and timers that
// fire while messages are drained.
#include "platform/window.h"

#include <unistd.h>

#include <deque>
#include <map>

#include "../common/window_test_hooks.h"
#include "platform/clock.h"

namespace pf {
namespace {

struct Window {
  std::string class_name;
  std::string title;
  WindowProcedure procedure = nullptr;
};

// due is an absolute TickMs value, not the time left.
struct Timer {
  uint32_t interval = 0;
  uint64_t due = 0;
};

struct Message {
  WindowHandle window;
  uint32_t message;
  uintptr_t first;
  intptr_t second;
};

// Timers are keyed by window and id, and tray icons by owner and id, so two windows can use the
// same id. Handles start above 0 because 0 stands for no window.
struct Desktop {
  std::map<std::string, WindowClass> classes;
  std::map<WindowHandle, Window> windows;
  std::map<std::pair<WindowHandle, uintptr_t>, Timer> timers;
  std::deque<Message> queue;
  std::map<std::pair<WindowHandle, uint32_t>, std::string> tray;
  WindowHandle next = 0x10000;
};

Desktop& TheDesktop() {
  static Desktop desktop;
  return desktop;
}

// Only DrainMessages calls this, so a timer can't fire while nobody drains the queue.
void QueueDueTimers(Desktop& desktop) {
  const uint64_t now = TickMs();
  for (auto& entry : desktop.timers) {
    if (now < entry.second.due) continue;
    // One WM_TIMER at a time, as Windows coalesces them.
    bool queued = false;
    for (const Message& m : desktop.queue) {
      if (m.window == entry.first.first && m.message == kWmTimer && m.first == entry.first.second) queued = true;
    }
    if (!queued) desktop.queue.push_back(Message{entry.first.first, kWmTimer, entry.first.second, 0});
    // Counted from now, not from the missed time, so late periods are not made up: with interval
    // 10, due 100 and now 135, one message is queued and the next is due at 145.
    entry.second.due = now + entry.second.interval;
  }
}

// The window is looked up at delivery, not when the message was posted. A message left over for a
// destroyed window finds nothing and is dropped with result 0.
intptr_t Dispatch(const Message& m) {
  Desktop& desktop = TheDesktop();
  auto found = desktop.windows.find(m.window);
  if (found == desktop.windows.end() || !found->second.procedure) return 0;
  return found->second.procedure(m.window, m.message, m.first, m.second);
}

}  // namespace

bool RegisterWindowClass(const WindowClass& window_class) {
  Desktop& desktop = TheDesktop();
  // A second registration under the same name is refused, and the first one stays in force.
  if (window_class.name.empty() || !window_class.procedure || desktop.classes.count(window_class.name)) return false;
  desktop.classes[window_class.name] = window_class;
  return true;
}

WindowHandle CreateHiddenPopup(const std::string& class_name, const std::string& title, int, int, int, int) {
  Desktop& desktop = TheDesktop();
  auto found = desktop.classes.find(class_name);
  if (found == desktop.classes.end()) return 0;
  const WindowHandle handle = desktop.next;
  // Handles count upwards (0x10000, 0x10002) instead of reusing a destroyed window's number, so
  // its leftover messages don't reach a newer window.
  desktop.next += 2;
  desktop.windows[handle] = Window{class_name, title, found->second.procedure};
  return handle;
}

bool DestroyWindowHandle(WindowHandle window) {
  Desktop& desktop = TheDesktop();
  if (!desktop.windows.count(window)) return false;
  // Sent directly and before the erase, because Dispatch could no longer find the procedure
  // afterwards.
  Dispatch(Message{window, kWmDestroy, 0, 0});
  desktop.windows.erase(window);
  // Messages already queued for the window stay there, and Dispatch drops them.
  for (auto it = desktop.timers.begin(); it != desktop.timers.end();) {
    it = it->first.first == window ? desktop.timers.erase(it) : std::next(it);
  }
  return true;
}

bool IsWindowHandle(WindowHandle window) { return TheDesktop().windows.count(window) != 0; }

// A procedure that passes kWmClose on to here loses its window before the call returns.
intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
  if (message == kWmClose) DestroyWindowHandle(window);
  return 0;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  Desktop& desktop = TheDesktop();
  if (!desktop.windows.count(window)) return false;
  desktop.queue.push_back(Message{window, message, first, second});
  return true;
}

// Runs the procedure at once, ahead of everything in the queue. The result 0 can also mean that
// the window doesn't exist.
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
  return Dispatch(Message{window, message, first, second});
}

// The quit message waits its turn, so messages posted earlier are still delivered. The exit code
// travels in the first parameter.
void PostQuit(int code) { TheDesktop().queue.push_back(Message{0, kWmQuit, static_cast<uintptr_t>(code), 0}); }

// The map is ordered by handle, so of several windows of the class the one with the lowest handle
// is returned.
WindowHandle FindTopLevelWindow(const std::string& class_name) {
  for (const auto& entry : TheDesktop().windows) {
    if (entry.second.class_name == class_name) return entry.first;
  }
  return 0;
}

uint32_t WindowProcessId(WindowHandle window) {
  return IsWindowHandle(window) ? static_cast<uint32_t>(getpid()) : 0;
}

bool StartWindowTimer(WindowHandle window, uintptr_t id, uint32_t ms) {
  Desktop& desktop = TheDesktop();
  if (!desktop.windows.count(window)) return false;
  // Starting a timer with an id already in use on the window replaces its interval and restarts
  // the wait.
  desktop.timers[{window, id}] = Timer{ms, TickMs() + ms};
  return true;
}

bool StopWindowTimer(WindowHandle window, uintptr_t id) { return TheDesktop().timers.erase({window, id}) == 1; }

// Timers are checked once at the start, but the loop also delivers whatever the procedures post
// while it runs. It returns false only on quit, sets quit_code only then, and leaves later
// messages in the queue.
bool DrainMessages(int& quit_code) {
  Desktop& desktop = TheDesktop();
  QueueDueTimers(desktop);
  while (!desktop.queue.empty()) {
    // Copied out because pop_front destroys the element before Dispatch uses it.
    const Message m = desktop.queue.front();
    desktop.queue.pop_front();
    if (m.message == kWmQuit) {
      quit_code = static_cast<int>(m.first);
      return false;
    }
    Dispatch(m);
  }
  return true;
}

int RunMessageLoop() {
  int code = 0;
  while (DrainMessages(code)) SleepMs(1);
  return code;
}

bool GetCursorScreenPos(int& x, int& y) {
  if (!detail::CursorOverride(x, y)) x = y = 0;
  return true;
}

std::vector<TopLevelWindow> ListTopLevelWindows() {
  std::vector<TopLevelWindow> windows;
  for (const auto& entry : TheDesktop().windows) {
    windows.push_back(TopLevelWindow{entry.first, entry.second.title, entry.second.class_name});
  }
  return windows;
}

bool IsWindowMinimized(WindowHandle) { return false; }
bool RestoreWindow(WindowHandle window) { return IsWindowHandle(window); }

WindowHandle CreateTopmostPopup(const std::string& class_name, int x, int y, int width, int height) {
  return CreateHiddenPopup(class_name, "", x, y, width, height);
}

// No display: a screen of the common size.
void GetScreenSize(int& width, int& height) {
  width = 1920;
  height = 1080;
}

void HideCursor() {}

// emplace keeps an existing entry, so adding the same owner and id again returns false and the old
// tip remains.
bool AddTrayIcon(WindowHandle owner, uint32_t id, uint32_t, int, const std::string& tip) {
  Desktop& desktop = TheDesktop();
  if (!desktop.windows.count(owner)) return false;
  return desktop.tray.emplace(std::make_pair(owner, id), tip).second;
}

bool RemoveTrayIcon(WindowHandle owner, uint32_t id) { return TheDesktop().tray.erase({owner, id}) == 1; }

// No menu is shown. The choice comes from an answer queued through the test hooks, and 0 is
// returned when there is none.
uint32_t TrackPopupMenuAt(WindowHandle, const std::vector<MenuItem>& items, int, int, int) {
  uint32_t queued = 0;
  return detail::TakeQueuedMenuAnswer(items, queued) ? queued : 0;
}

}  // namespace pf
