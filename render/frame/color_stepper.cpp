/*
 * Moves five colour channels in 16.16 fixed point. Init or Set loads the start; Step adds before
 * it writes, so only StepBy with 0 outputs the start colour.
 */
#include "render/frame/color_stepper.h"

void CColorStepper::Init(const Color5& from, const Color5& to, int32_t n) {
  // With n of 5 each step is a quarter of the way, so the fourth Step arrives.
  Set(from, to, n == 1 ? 1 : n - 1);
}

void CColorStepper::Set(const Color5& from, const Color5& to, int32_t n) {
  const bool stepping = n > 0 && n <= 65535;
  for (int i = 0; i < 5; ++i) {
    value_[i] = int32_t{from.c[i]} * 65536;
    step_[i] = stepping ? (int32_t{to.c[i]} - from.c[i]) * 65536 / n : 0;
  }
}

void CColorStepper::Step(Color5& out) {
  for (int i = 0; i < 5; ++i) value_[i] += step_[i];
  Write(out);
}

void CColorStepper::StepBy(Color5& out, int32_t n) {
  for (int i = 0; i < 5; ++i)
    value_[i] = static_cast<int32_t>(int64_t{value_[i]} + int64_t{n} * step_[i]);
  Write(out);
}

void CColorStepper::Write(Color5& out) const {
  for (int i = 0; i < 5; ++i) out.c[i] = static_cast<uint8_t>(value_[i] >> 16);
}
