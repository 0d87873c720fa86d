/*
 * Keeps keyframe boxes in a fixed table of slots and converts them between whole coordinates,
 * 16.16 form and other frame sizes. AllocateBox hands out a slot number whose box covers the
 * frame, and GetBox and SetBox copy whole boxes by that number. Interpolation widens both boxes to
 * 16.16 and moves between them; SetBoxFromFixed narrows such a box and stores it. Default and
 * rescaled boxes follow the global frame size at the time of the call.
 */
#include "render/page/keyframe_box_store.h"

#include <cstring>

#include "render/frame/video_format.h"

namespace {

// Coordinates on a far edge round up to the end of their pixel.
constexpr bool kFarEdge[12] = {false, false, true, true, false, false,
                               true, true, true, false, false, true};

void FillBox(KeyframeBox* box, int16_t right, int16_t bottom) {
  box->percent = 100;
  box->flag = 0;
  const KeyframePoint points[6] = {{0, 0}, {right, bottom}, {0, 0},
                                   {right, bottom}, {right, 0}, {0, bottom}};
  std::memcpy(box->points, points, sizeof points);
}

// Views the six points as twelve numbers, x at even and y at odd indexes, which relies on the
// points having no padding.
int16_t* Coordinates(KeyframeBox* box) { return &box->points[0].x; }
const int16_t* Coordinates(const KeyframeBox* box) { return &box->points[0].x; }

}  // namespace

void ResetKeyframeBox(KeyframeBox* box) {
  FillBox(box, static_cast<int16_t>(g_ScreenColumns - 1), static_cast<int16_t>(g_ScreenLines - 1));
}

// A size that is too small leaves the box untouched and still returns 28, so a caller can ask for
// the size first.
int InitKeyframeBox(KeyframeBox* box, const KeyframeSize* extent, int size) {
  if (size >= static_cast<int>(sizeof(KeyframeBox)))
    FillBox(box, static_cast<int16_t>(extent->width), static_cast<int16_t>(extent->height));
  return sizeof(KeyframeBox);
}

void RescaleKeyframeBox(KeyframeBox* box, int old_columns, int old_lines) {
  int16_t* c = Coordinates(box);
  for (int i = 0; i < 12; i += 2) {
    // An old size of 0 is skipped because it is the divisor. Halfway across 720 columns, x 360
    // becomes 720 at 1440 columns.
    if (old_columns != 0 && old_columns != g_ScreenColumns)
      c[i] = static_cast<int16_t>(int64_t{c[i]} * g_ScreenColumns / old_columns);
    if (old_lines != 0 && old_lines != g_ScreenLines)
      c[i + 1] = static_cast<int16_t>(int64_t{c[i + 1]} * g_ScreenLines / old_lines);
  }
}

void KeyframeBoxToFixed(const KeyframeBox* box, FixedKeyframeBox* fixed) {
  const int16_t* c = Coordinates(box);
  // The 65535 of a far edge vanishes in the shift by 16 on the way back: 719 becomes 719 x 65536 +
  // 65535 and returns as 719.
  for (int i = 0; i < 12; ++i)
    fixed->coordinates[i] = c[i] * 65536 + (kFarEdge[i] ? 65535 : 0);
  fixed->percent256 = box->percent * 256 / 100;
  fixed->flag = box->flag;
}

void KeyframeBoxFromFixed(const FixedKeyframeBox* fixed, KeyframeBox* box) {
  int16_t* c = Coordinates(box);
  for (int i = 0; i < 12; ++i) c[i] = static_cast<int16_t>(fixed->coordinates[i] >> 16);
  box->percent = static_cast<int16_t>(int64_t{fixed->percent256} * 100 / 256);
  box->flag = static_cast<int16_t>(fixed->flag);
}

int InterpolateKeyframeBoxes(const KeyframeBox* a, const KeyframeBox* b, int steps, int step,
                             FixedKeyframeBox* out) {
  const int16_t *ca = Coordinates(a), *cb = Coordinates(b);
  out->changed = 0;
  for (int i = 1; i < 8; i += 2)  // the y coordinates of points 1 to 4
    if (ca[i] != cb[i]) out->changed = 1;
  // Testing the last step first gives exactly B and also takes steps 0, so the divisions below
  // have a divisor of at least 1.
  if (step == steps) {
    KeyframeBoxToFixed(b, out);
    return 1;
  }
  if (step < 0 || step > steps) return 0;
  KeyframeBoxToFixed(a, out);
  if (step == 0) return 1;
  FixedKeyframeBox to;
  KeyframeBoxToFixed(b, &to);
  for (int i = 0; i < 12; ++i)
    out->coordinates[i] += static_cast<int32_t>(
        int64_t{step} * ((int64_t{to.coordinates[i]} - out->coordinates[i]) / steps));
  out->percent256 += static_cast<int32_t>(int64_t{step} * (to.percent256 - out->percent256) / steps);
  out->flag += static_cast<int32_t>(int64_t{step} * (to.flag - out->flag) / steps);
  return 1;
}

void CKeyframeBoxStore::Clear() {
  std::memset(in_use_, 0, sizeof in_use_);
  search_ = 0;
}

int CKeyframeBoxStore::AllocateBox() {
  for (int k = 0; k < kSlots; ++k) {
    // The search starts at the slot handed out last and wraps round, so freed lower slots are
    // reached after the higher ones.
    const int n = (search_ + k) % kSlots;
    if (in_use_[n]) continue;
    in_use_[n] = 1;
    ResetKeyframeBox(&boxes_[n]);
    search_ = n;
    return n;
  }
  return -1;
}

void CKeyframeBoxStore::FreeBox(int n) {
  if (n >= 0 && n < kSlots) in_use_[n] = 0;
}

int CKeyframeBoxStore::GetBox(int n, KeyframeBox* box) const {
  if (!IsUsed(n)) {
    ResetKeyframeBox(box);
    return 0;
  }
  *box = boxes_[n];
  return 1;
}

int CKeyframeBoxStore::SetBox(int n, const KeyframeBox* box) {
  if (!IsUsed(n)) return 0;
  boxes_[n] = *box;
  return 1;
}

int CKeyframeBoxStore::SetBoxFromFixed(int n, const FixedKeyframeBox* fixed) {
  KeyframeBox box;
  KeyframeBoxFromFixed(fixed, &box);
  return SetBox(n, &box);
}
