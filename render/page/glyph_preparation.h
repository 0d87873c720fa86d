// Glyph preparation state shared with the idle step.
#pragma once
#include <cstdint>

struct BidiOrder;

// The change mark the line in preparation had when it was taken.
extern uint16_t g_SavedChangeMark;
// The order of the row in preparation (kept off the stack: 256 KB).
BidiOrder& PreparationOrder();
