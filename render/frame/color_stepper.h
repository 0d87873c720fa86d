// Five-channel 16.16 colour stepper over 5-byte colours.
#pragma once
#include <cstdint>

// A 5-byte colour: R, G, B and two further channels (bytes 3 and 4).
struct Color5 {
  uint8_t c[5];
};
static_assert(sizeof(Color5) == 5, "Color5 is 5 bytes");

class CColorStepper {
 public:
  // Set(from, to, 1 when n is 1, else n - 1).
  void Init(const Color5& from, const Color5& to, int32_t n);
  // Steps of (to - from) / n in 16.16; n of 0 or above 65535 keeps `from`.
  void Set(const Color5& from, const Color5& to, int32_t n);
  void Step(Color5& out);
  void StepBy(Color5& out, int32_t n);

 private:
  void Write(Color5& out) const;

  int32_t value_[5] = {};
  int32_t step_[5] = {};
};
