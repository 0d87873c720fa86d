/*
 * Runs a transition from start to end and gives effects their shared base behaviour. Starting
 * picks an effect by display type; each step is scaled to progress of 0 to 65536 and passed to the
 * effect, which refreshes rectangles of the target. TransitionFields is passed by value but holds
 * references, so assignments here change the caller's own fields. A type without an effect is
 * revealed and presented at once.
 */
#include "render/frame/transition_effect.h"

#include <algorithm>

#include "platform/clock.h"
#include "render/frame/block_effect.h"
#include "render/frame/display_types.h"
#include "render/frame/edge_effects.h"
#include "render/frame/sparkle_effect.h"

int CTransitionEffect::Step(int32_t, int32_t flag, TransitionTarget& target) {
  Reveal(target, 0, rows_, 0, columns_, flag);
  return 0;
}

void CTransitionEffect::Finish(int32_t flag, TransitionTarget& target) {
  Reveal(target, 0, rows_, 0, columns_, flag);
}

void CTransitionEffect::Redraw(const TransitionRect& rect, int32_t flag,
                               TransitionTarget& target) {
  redraw_ = rect;
  RedrawRevealed(flag, target);
}

// Cuts the rectangle to the frame, and with clip also to redraw_. Ends are exclusive: first_row -2
// with row_count 5 refreshes rows 0 to 2.
void CTransitionEffect::Reveal(TransitionTarget& target, int32_t first_row, int32_t row_count,
                               int32_t first_column, int32_t column_count, int32_t flag,
                               bool clip) {
  int32_t top = std::max(first_row, 0), left = std::max(first_column, 0);
  int32_t bottom = std::min(first_row + row_count, rows_);
  int32_t right = std::min(first_column + column_count, columns_);
  if (clip) {
    top = std::max(top, redraw_.top), bottom = std::min(bottom, redraw_.bottom);
    left = std::max(left, redraw_.left), right = std::min(right, redraw_.right);
  }
  if (top >= bottom || left >= right) return;
  target.RefreshRect(top, bottom - top, left, right - left, flag);
  revealed_ = true;
}

int CTransitionEffect::EndStep(int32_t progress) {
  // Keeps a caller that steps in a tight loop from spinning while nothing changes; the flag is
  // then cleared for the next step.
  if (!revealed_) pf::SleepMs(1);
  revealed_ = false;
  return progress < kTransitionDone ? 1 : 0;
}

CTransitionEffect* CreateTransitionEffect(int type, int32_t rows, int32_t columns) {
  switch (type) {
    case 6: case 7: case 8: case 9: case 37: case 40: case 42: case 43:
      return new CWipeEffect(type, rows, columns);
    case kDisplaySparkle:
      return new CSparkleEffect(rows, columns);
    default:
      break;
  }
  if (type >= 46 && type <= 54) return new CIrisOpenEffect(type, rows, columns);
  if (type >= 55 && type <= 63) return new CIrisCloseEffect(type, rows, columns);
  BlockDisplay block;
  if (DecodeBlockDisplay(type, block)) return new CBlockEffect(block, rows, columns);
  return nullptr;
}

namespace {

void RevealAll(const TransitionFields& f, int32_t flag, TransitionTarget& target) {
  if (f.rows > 0 && f.columns > 0) target.RefreshRect(0, f.rows, 0, f.columns, flag);
}

void DropEffect(const TransitionFields& f) {
  delete f.effect;
  f.effect = nullptr;
}

}  // namespace

void StartTransition(TransitionFields f, int type, int32_t steps, int32_t flag,
                     TransitionTarget& target) {
  f.steps = std::max(steps, 10);
  if (f.effect) {
    // The old effect's frame is completed before its object goes, so no part of it stays hidden.
    RevealAll(f, flag, target);
    DropEffect(f);
  }
  f.effect = CreateTransitionEffect(type, f.rows, f.columns);
  if (!f.effect) {
    RevealAll(f, flag, target);
    target.Present(flag);
  }
}

int StepTransition(TransitionFields f, int32_t step, int32_t flag, TransitionTarget& target) {
  if (!f.effect) return 0;
  const int32_t steps = std::max(f.steps, 1);
  step = std::clamp(step, 0, steps);
  // The product needs 64 bits, as it passes the int32 range from step 32768 on. Step 5 of 10 gives
  // 32768, or 50 percent.
  const int32_t progress = static_cast<int32_t>(int64_t{step} * kTransitionDone / steps);
  f.percent_done = progress * 100 / kTransitionDone;
  // An effect that is not ready cannot finish by step count, even on the last step; only its own
  // answer of 0 can end it.
  if (!f.effect->IsReady()) step = steps - 1;
  const int answer = f.effect->Step(progress, flag, target);
  if (answer == 0) step = steps;
  if (!f.effect->PresentsItself()) target.Present(flag);
  if (answer == 1 || step < steps) return -1;
  f.effect->Finish(flag, target);
  DropEffect(f);
  return 0;
}

void EndTransition(TransitionFields f, TransitionTarget& target) {
  if (!f.effect) return;
  f.effect->Finish(0, target);
  DropEffect(f);
}

void SetTransitionParam(TransitionFields f, const TransitionRect& rect, int32_t flag,
                        TransitionTarget& target) {
  if (f.effect) f.effect->Redraw(rect, flag, target);
}

void CTransitionDriver::SetSize(int32_t rows, int32_t columns) {
  // Deleted without Finish, as there is no target here to reveal into.
  delete effect_;
  effect_ = nullptr;
  rows_ = rows;
  columns_ = columns;
  percent_done_ = 0;
}
