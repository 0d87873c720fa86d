// Drawing a colour box, or the video window's outline, as one run-list.
#pragma once
#include <cstdint>

// The run-list object of the last box drawn: a 24-byte header, then its codes.
// A box has at most five row segments (two crawl-limit bands cut it).
constexpr int kBoxRunListBytes = 24 + 5 * 8 + 1;
extern uint8_t g_BoxRunList[kBoxRunListBytes];

// Draws colour box n (0-31); 32, the video window, draws only its outline.
void DrawColorBox(int n);
