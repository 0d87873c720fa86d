/*
 * Keeps menu answers and a cursor position that stand in for real input. Each menu request uses up
 * the oldest answer, while a cursor position, once set, is reported on every later query.
 */
#include "window_test_hooks.h"

#include <deque>

namespace pf {
namespace {
std::deque<uint32_t> g_menu_answers;
bool g_cursor_set = false;
int g_cursor_x = 0, g_cursor_y = 0;
}  // namespace

namespace detail {

bool TakeQueuedMenuAnswer(const std::vector<MenuItem>& items, uint32_t& id) {
  if (g_menu_answers.empty()) return false;
  const uint32_t answer = g_menu_answers.front();
  g_menu_answers.pop_front();
  // An answer that matches no item is still used up and yields 0.
  id = 0;
  for (const MenuItem& item : items) {
    if (item.id != 0 && item.id == answer) id = answer;
  }
  return true;
}

bool CursorOverride(int& x, int& y) {
  if (!g_cursor_set) return false;
  x = g_cursor_x;
  y = g_cursor_y;
  return true;
}

}  // namespace detail

void QueueMenuAnswer(uint32_t id) { g_menu_answers.push_back(id); }

void SetCursorScreenPosForTests(int x, int y) {
  g_cursor_set = true;
  g_cursor_x = x;
  g_cursor_y = y;
}

}  // namespace pf
