// Luma and colour-difference colours of page streams.
#pragma once
#include <cstdint>

// in: Y, V, U, byte 3; out: the colour bytes 0-2 and byte 3 copied.
void YCbCrToRgb(uint8_t out[4], const uint8_t in[4]);
// The inverse: colour bytes 0-2 to Y, V, U; byte 3 copied.
void RgbToYCbCr(const uint8_t in[4], uint8_t out[4]);
