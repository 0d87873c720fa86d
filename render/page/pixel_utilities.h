// Two pixel helpers of the frame-file writers and the pattern fill.
#pragma once
#include <cstddef>
#include <cstdint>

// For 4-byte pixels whose fourth byte a is neither 0 nor 255: b := b * 255 / a
// for the first three bytes.
void UnpremultiplyPixels(uint8_t* pixels, size_t n);
// Writes n 3-byte pixels from a pattern of `count` entries `step` bytes apart;
// at the end it starts again, or with `mirror` runs back from the entry before the end.
void FillPatternPixels(uint8_t* out, size_t n, const uint8_t* pattern, int count, int step, bool mirror);
// The largest r with r * r <= value.
uint32_t IntegerSquareRoot(uint32_t value);
