// S[i] = round(32768 * sin i degrees), i = 0..90. S[90] = 32768 does not fit a
// signed 16-bit value, so the table and every product with it are 32-bit.
#pragma once
#include <cstdint>

extern const int32_t kSineTable[91];
