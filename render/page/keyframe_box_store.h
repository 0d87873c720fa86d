// Numbered keyframe boxes: a scale, a flag and six points in frame
// coordinates, with a 16.16 form and linear interpolation between two boxes.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct KeyframePoint {
  int16_t x, y;
};

struct KeyframeBox {
  int16_t percent;
  int16_t flag;
  KeyframePoint points[6];  // rectangle corners 1 and 2, then top-left,
                            // bottom-right, top-right, bottom-left
};
static_assert(sizeof(KeyframeBox) == 28, "KeyframeBox is 28 bytes");

struct FixedKeyframeBox {
  int32_t coordinates[12];  // 16.16, in point order, x before y
  int32_t percent256;
  int32_t flag;
  int32_t changed;
};
#pragma pack(pop)
static_assert(sizeof(FixedKeyframeBox) == 60, "FixedKeyframeBox is 60 bytes");

struct KeyframeSize {
  int32_t width, height;
};

void ResetKeyframeBox(KeyframeBox* box);
// A box over `extent`; fills it only when `size` has room for it. Returns
// the size a box needs.
int InitKeyframeBox(KeyframeBox* box, const KeyframeSize* extent, int size);
void RescaleKeyframeBox(KeyframeBox* box, int old_columns, int old_lines);
void KeyframeBoxToFixed(const KeyframeBox* box, FixedKeyframeBox* fixed);
void KeyframeBoxFromFixed(const FixedKeyframeBox* fixed, KeyframeBox* box);
// Box `step` of `steps` from A to B; 0 when the step is outside 0..steps.
int InterpolateKeyframeBoxes(const KeyframeBox* a, const KeyframeBox* b, int steps, int step,
                             FixedKeyframeBox* out);

class CKeyframeBoxStore {
 public:
  static constexpr int kSlots = 10000;

  void Clear();
  int AllocateBox();  // -1 when every slot is used
  void FreeBox(int n);
  int GetBox(int n, KeyframeBox* box) const;
  int SetBox(int n, const KeyframeBox* box);
  int SetBoxFromFixed(int n, const FixedKeyframeBox* fixed);

 private:
  bool IsUsed(int n) const { return n >= 0 && n < kSlots && in_use_[n]; }

  KeyframeBox boxes_[kSlots] = {};
  uint8_t in_use_[kSlots] = {};
  int32_t search_ = 0;
};
