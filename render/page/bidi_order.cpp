/*
 * Keeps the map from visual to logical columns and fills it by reversing runs in place.
 * BidiRunReverser must be fed cells in rising order through Visit and closed with Finish, or a run
 * that reaches the end stays unreversed. ShapeAndOrderString uses it for short texts with a fixed
 * left-to-right base, choosing each character's form in logical order before the visual text is
 * put together.
 */
#include "render/page/bidi_order.h"

#include <algorithm>

#include "render/page/bidi_tables.h"

void ReverseRun(int first, int last, BidiOrder* order) {
  for (int i = first, v = last; i <= last; ++i, --v) order->entries[i] = v;
}

int LogicalColumnOf(int visual, const BidiOrder* order) {
  if (!order->reordered || visual < 0 || visual >= order->count) return visual;
  return order->entries[visual];
}

int VisualColumnOf(int logical, const BidiOrder* order) {
  if (!order->reordered || logical < 0 || logical >= order->count) return logical;
  for (int v = 0; v < order->count; ++v)
    if (order->entries[v] == logical) return v;
  return 0;
}

int ContextualForm(int joining, int previous_joining, int next_joining) {
  const bool previous_joins = previous_joining == 2 || previous_joining == 3;
  const bool next_joins = next_joining == 1 || next_joining == 2;
  // The joining types double as form indexes: 1 final, 2 medial, 3 initial. The second test reads
  // the first one's result, so a type 2 letter with no joining neighbour goes from 2 to 3 to 0,
  // isolated.
  int form = joining;
  if (!previous_joins) {
    if (form == 1) form = kFormIsolated;
    else if (form == 2) form = kFormInitial;
  }
  if (!next_joins) {
    if (form == 2) form = kFormFinal;
    else if (form == 3) form = kFormIsolated;
  }
  return form;
}

bool BidiRunReverser::Visit(int i, int direction) {
  bool set_base = false;
  if (base_ == kNeutral && direction != kNeutral) {
    base_ = direction;
    set_base = true;
  }
  if (base_ != kNeutral && direction != kNeutral) {
    if (direction != base_) {
      if (run_start_ < 0) run_start_ = i;
      // Neutral cells do not move the run's end, so those inside a run are reversed with it and
      // those after it stay put. With a left-to-right base, the cells L R N R N L map to 0 3 2 1 4
      // 5.
      run_end_ = i;
    } else if (run_start_ >= 0) {
      CloseRun();
    }
  }
  // A run closed above ends before i, so this write cannot undo its reversal.
  order_->entries[i] = i;
  return set_base;
}

void BidiRunReverser::Finish() {
  if (run_start_ >= 0) CloseRun();
}

void BidiRunReverser::CloseRun() {
  order_->reordered = 1;
  ReverseRun(run_start_, run_end_, order_);
  run_start_ = -1;
}

int ShapeAndOrderString(const uint16_t* text, BidiOrder* order, uint16_t* output,
                        int output_size) {
  // Callers that want only the shaped text pass no order: a scratch one,
  // kept off the stack for its size, takes the map.
  static BidiOrder scratch;
  if (order == nullptr) order = &scratch;
  int len = 0;
  while (len < kShapedTextMax && text[len] != 0) ++len;
  order->reordered = 0;
  if (len == 0) return 0;
  std::fill(order->entries, order->entries + std::clamp(order->count, len, kBidiOrderEntries), 0);
  order->count = len;
  order->row = 0;

  uint16_t shaped[kShapedTextMax];
  BidiRunReverser runs(order, kLeftToRight);
  int previous_joining = 0;
  for (int i = 0; i < len; ++i) {
    const int joining = CodeJoiningType(text[i]);
    const int form = ContextualForm(joining, previous_joining, CodeJoiningType(text[i + 1]));
    shaped[i] = ShapedCode(text[i], form);
    runs.Visit(i, CodeDirection(text[i]));
    previous_joining = joining;
  }
  runs.Finish();
  if (!order->reordered) return 0;
  if (output_size <= 0) return 1;
  const int n = std::min(len, output_size - 1);
  for (int k = 0; k < n; ++k) output[k] = shaped[order->entries[k]];
  output[n] = 0;
  return 1;
}
