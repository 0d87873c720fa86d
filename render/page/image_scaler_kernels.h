// Inner loops of CImageScaler, picked once for the processor: plain loops
// everywhere, 16-byte and 32-byte vector forms on x86 where it has them.
// Every form gives the same bytes.
#pragma once
#include <cstdint>
#include <vector>

// Weights of one pair of output pixels for the column filter: for each pixel
// its taps 0 and 1, then for each its taps 2 and 3, every weight repeated over
// the four channels: [tap 0 x4, tap 1 x4] of pixel 0, the same of pixel 1,
// [tap 2 x4, tap 3 x4] of pixel 0, the same of pixel 1.
struct alignas(32) ScalerTapPair {
  uint16_t w[4][8];
};

struct ScalerKernels {
  // a[i] = b[i] x w (w at most 256).
  void (*start)(uint16_t* a, const uint8_t* b, int n, uint16_t w);
  // a[i] += b[i] x w.
  void (*accumulate)(uint16_t* a, const uint8_t* b, int n, uint16_t w);
  // h[i] = high byte of a[i] + b[i] x w; b may be null when w is 0.
  void (*complete)(uint8_t* h, const uint16_t* a, const uint8_t* b, int n, uint16_t w);
  // Output pixel i from the 4-byte pixels base[i]..base[i] + 3 of `high`,
  // written as 4 bytes every `step` bytes; null when there is no vector form.
  void (*filter)(const uint8_t* high, const uint16_t* base, const ScalerTapPair* pairs, int count, uint8_t* out,
                 int step);
};

const ScalerKernels& GetScalerKernels();

// Every form this processor can run, the plain one first, and a switch
// between them, so tests can hold each to the same results.
std::vector<ScalerKernels> AvailableScalerKernels();
void UseScalerKernels(const ScalerKernels& kernels);
