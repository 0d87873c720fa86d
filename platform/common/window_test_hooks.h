// Test hooks of the window piece, shared by both backends.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace pf::detail {

// True when a queued answer was taken; `id` is 0 unless it names an item.
bool TakeQueuedMenuAnswer(const std::vector<MenuItem>& items, uint32_t& id);
// True when tests set the cursor position.
bool CursorOverride(int& x, int& y);

}  // namespace pf::detail
