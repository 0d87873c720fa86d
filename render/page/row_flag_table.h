// Maps each screen row to the line buffer (slot) holding its pixels, with the
// state bits that drive drawing and composition, and hands slots out and back.
#pragma once
#include <cstdint>

constexpr int kRowCount = 1024;
constexpr int kSlotGroups = 64;  // 16 slots per group

// RowFlags bits.
enum : uint32_t {
  kRowSlotMask = 0x000003FFu,
  kRowExposed = 0x04000000u,
  kRowChanged = 0x08000000u,
  kRowRedraw = 0x10000000u,
  kRowMoved = 0x20000000u,
  kRowNeedsSlot = 0x40000000u,
  kRowValid = 0x80000000u,
};

class CRowFlagTable {
 public:
  CRowFlagTable();
  virtual ~CRowFlagTable() = default;

  void SetCapacity();
  int AssignSlots(int first, int last);
  int AssignFlaggedSlots(int first, int last);
  int QueueRelease(int first, int last);
  int ReleasePending(int n);
  void ScrollDown(int first, int end, int n, int block);
  void ScrollUp(int first, int end, int n, int block);
  void MarkAllRedraw();
  void MarkRange(int first, int last);
  void MarkRedraw(int first, int last);
  void ResetRange(int first, int last);
  void PromoteRedraw(int first, int last);
  void MarkExposed(int first, int last);
  void ClearValid(int first, int last);
  void MarkAllValid();
  void ClearRedraw(int first, int last);
  void ClearBits(int first, int last, uint32_t mask);
  void SetBits(int first, int last, uint32_t mask);
  void SetEntry(int row, uint32_t word) { rows_[row] = word; }
  uint32_t GetEntry(int row) const { return rows_[row]; }
  uint32_t* Entries() { return rows_; }

  bool IsSlotInUse(int slot) const { return (allocated_[slot >> 4] >> (slot & 15)) & 1; }
  bool IsSlotPending(int slot) const { return (pending_[slot >> 4] >> (slot & 15)) & 1; }
  int SearchPosition() const { return search_position_; }

 private:
  // The lowest free slot at or after `group`, taken; 0 when none is left.
  int TakeFreeSlot(int& group);
  void MarkPending(uint32_t word);
  // Clamps a scroll range; false when nothing is left to move (an empty range,
  // or one scrolled out whole, which this then handles).
  bool PrepareScroll(int& first, int& end, int n);
  void FreeSlot(int slot);
  // Clamps an inclusive range to 0..1023; false when it is empty.
  static bool Clamp(int& first, int& last);

  int32_t search_position_ = 0;
  int32_t capacity_ = kRowCount;  // slots from here up are marked used
  uint16_t allocated_[kSlotGroups];
  uint16_t pending_[kSlotGroups];
  uint32_t rows_[kRowCount];
};

extern CRowFlagTable g_RowFlagTable;

// The line buffers a row's slot refers to; the virtual frame buffer registers
// itself so that freed slots are zeroed and assigned rows get their background.
class RowSlotBuffers {
 public:
  virtual ~RowSlotBuffers() = default;
  virtual void ClearSlot(int slot) = 0;
  virtual void RefreshBackgroundRows(int first, int last) = 0;
};
void SetRowSlotBuffers(RowSlotBuffers* buffers);

void ScrollRowFlagsDown(int first, int end, int n, int block);
void ScrollRowFlagsUp(int first, int end, int n, int block);
void SetRowSlotCapacity();
