/*
 * Keeps one word per screen row, holding the number of the line-buffer slot the row uses together
 * with flags for the work it still needs. Two bit sets, 16 slots to a group, record which slots
 * are taken and which wait to be released. A slot is taken by one of the assigning methods and
 * moves with its row when rows scroll. When a row gives it up it only becomes pending, and
 * ReleasePending later clears its buffer and makes it free again. SetCapacity has to run once the
 * screen height is known, as it decides which slots may be handed out.
 */
#include "render/page/row_flag_table.h"

#include <cstring>

#include "render/frame/video_format.h"

CRowFlagTable g_RowFlagTable;

namespace {

RowSlotBuffers* g_slot_buffers = nullptr;

// The result is undefined for 0, so callers test the bits first.
int LowestSetBit(uint32_t v) { return __builtin_ctz(v); }

}  // namespace

void SetRowSlotBuffers(RowSlotBuffers* buffers) { g_slot_buffers = buffers; }

CRowFlagTable::CRowFlagTable() {
  std::memset(allocated_, 0, sizeof allocated_);
  std::memset(pending_, 0, sizeof pending_);
  std::memset(rows_, 0, sizeof rows_);
  allocated_[0] = 1;  // slot 0 means no slot
}

// Trims the caller's own variables to the table and returns false when no row is left, so the
// loops that follow need no bounds checks.
bool CRowFlagTable::Clamp(int& first, int& last) {
  if (first < 0) first = 0;
  if (last > kRowCount - 1) last = kRowCount - 1;
  return first <= last;
}

void CRowFlagTable::SetCapacity() {
  int lines = g_ScreenLines;
  // A quarter more slots than lines, so 480 lines ask for 600; the spare ones let new rows be
  // served while old slots are still pending.
  int capacity = lines + lines / 4;
  if (capacity > kRowCount) capacity = kRowCount;
  if (capacity < 1) capacity = 1;  // slot 0 is reserved whatever the size
  g_LineBufferSlots = capacity;
  // Slots at or above the old capacity were only ever marked by it: a larger
  // frame gets them back.
  for (int slot = capacity_; slot < capacity; ++slot)
    allocated_[slot >> 4] &= static_cast<uint16_t>(~(1u << (slot & 15)));
  capacity_ = capacity;
  if (capacity >= kRowCount) return;
  int word = capacity >> 4;
  // Slots past the capacity are marked as taken, so TakeFreeSlot needs no check of its own. For
  // 600 this is group 37 from bit 8 up, slots 600-607, and the loop closes the groups after it.
  allocated_[word] |= static_cast<uint16_t>(0xFFFFu << (capacity & 15));
  for (int w = word + 1; w < kSlotGroups; ++w) allocated_[w] = 0xFFFF;
}

// The group is passed by reference so that the next search goes on where this one stopped; the
// groups before it are full, and nothing is freed during an assigning loop. Returning 0 for a full
// table is unambiguous, because slot 0 is reserved from the start.
int CRowFlagTable::TakeFreeSlot(int& group) {
  for (; group < kSlotGroups; ++group) {
    uint32_t free_bits = static_cast<uint16_t>(~allocated_[group]);
    if (free_bits == 0) continue;
    int bit = LowestSetBit(free_bits);
    allocated_[group] |= static_cast<uint16_t>(1u << bit);
    return group * 16 + bit;
  }
  return 0;
}

int CRowFlagTable::AssignSlots(int first, int last) {
  if (last < 0 || !Clamp(first, last)) return 0;
  int group = 0;
  for (int row = first; row <= last; ++row) {
    if (rows_[row] & kRowSlotMask) {
      rows_[row] |= kRowValid;
      continue;
    }
    int slot = TakeFreeSlot(group);
    // Counts this row and all after it, including later ones that already have a slot: running out
    // at row 15 of 10-19 returns 5.
    if (slot == 0) return last - row + 1;
    rows_[row] |= static_cast<uint32_t>(slot) | kRowValid | kRowMoved | kRowChanged;
  }
  return 0;
}

int CRowFlagTable::AssignFlaggedSlots(int first, int last) {
  if (!Clamp(first, last)) return 0;
  int group = 0;
  for (int row = first; row <= last; ++row) {
    uint32_t word = rows_[row];
    // Only rows flagged by PromoteRedraw or an equivalent SetBits call are served; a flagged row
    // that already has a slot keeps it.
    if (!(word & kRowNeedsSlot)) continue;
    uint32_t slot = word & kRowSlotMask;
    if (slot == 0) slot = static_cast<uint32_t>(TakeFreeSlot(group));
    if (slot == 0) {
      // No row from here to the end of the range may count as valid, flagged or not.
      for (int r = row; r <= last; ++r) rows_[r] &= ~kRowValid;
      int left_over = last - row + 1;
      // Refreshes just the rows already handled. Failing at row 15 of 10-19 leaves 5 over, so rows
      // 10-14 are refreshed.
      if (g_slot_buffers) g_slot_buffers->RefreshBackgroundRows(first, last - left_over);
      return left_over;
    }
    // Assigned, not or-ed, so the slot request and other old flags are dropped and the row is not
    // served again next time.
    rows_[row] = slot | kRowValid | kRowRedraw | kRowChanged;
  }
  if (g_slot_buffers) g_slot_buffers->RefreshBackgroundRows(first, last);
  return 0;
}

// Rows without a slot have nothing to give back (slot 0 stays reserved).
void CRowFlagTable::MarkPending(uint32_t word) {
  int slot = static_cast<int>(word & kRowSlotMask);
  if (slot != 0) pending_[slot >> 4] |= static_cast<uint16_t>(1u << (slot & 15));
}

int CRowFlagTable::QueueRelease(int first, int last) {
  if (!Clamp(first, last)) return 0;
  int queued = 0;
  for (int row = first; row <= last; ++row) {
    if (!(rows_[row] & kRowSlotMask)) continue;
    MarkPending(rows_[row]);
    // The row forgets its slot at once, but the slot stays allocated until ReleasePending, so no
    // other row can get it before its buffer has been cleared.
    rows_[row] &= kRowChanged;
    ++queued;
  }
  return queued;
}

void CRowFlagTable::FreeSlot(int slot) {
  if (g_slot_buffers) g_slot_buffers->ClearSlot(slot);
  pending_[slot >> 4] &= static_cast<uint16_t>(~(1u << (slot & 15)));
  // A slot held across a shrink stays out of use: it has no line buffer now.
  if (slot < capacity_) allocated_[slot >> 4] &= static_cast<uint16_t>(~(1u << (slot & 15)));
}

// With n of 0 or less, one call looks at one group: it frees the lowest pending slot there and
// returns it, or moves on a group and returns 0. With a positive n it goes round all groups once
// and returns the last slot freed, or minus the number it could not find: asking for 5 with 3
// pending returns -2.
int CRowFlagTable::ReleasePending(int n) {
  if (n <= 0) {
    int group = search_position_ >> 4;
    if (pending_[group]) {
      int slot = group * 16 + LowestSetBit(pending_[group]);
      FreeSlot(slot);
      return slot;
    }
    // 1008 is the first slot of group 63, after which the search wraps to group 0.
    search_position_ = search_position_ >= 1008 ? 0 : search_position_ + 16;
    return 0;
  }
  int owed = n;
  int group = search_position_ >> 4;
  for (int visited = 0; visited < kSlotGroups; ++visited, group = (group + 1) % kSlotGroups) {
    while (pending_[group]) {
      int slot = group * 16 + LowestSetBit(pending_[group]);
      FreeSlot(slot);
      if (--owed == 0) {
        // The next call resumes in this group, which may still hold pending slots.
        search_position_ = group * 16;
        return slot;
      }
    }
  }
  search_position_ = 0;
  return -owed;
}

// Here end is one past the last row, unlike the inclusive last used elsewhere. True means some
// rows survive the scroll and the caller must move them; otherwise there was nothing to do or it
// has all been done here.
bool CRowFlagTable::PrepareScroll(int& first, int& end, int n) {
  if (n <= 0 || first >= end) return false;
  if (first < 0) first = 0;
  if (end > kRowCount) end = kRowCount;
  if (first >= end) return false;
  if (n < end - first) return true;
  // The whole range scrolls out: every slot is given back, every row redrawn.
  for (int row = first; row < end; ++row) {
    MarkPending(rows_[row]);
    rows_[row] = kRowRedraw;
  }
  return false;
}

void CRowFlagTable::ScrollDown(int first, int end, int n, int) {
  if (!PrepareScroll(first, end, n)) return;
  // The rows pushed out must give up their slots before the copy overwrites their words. With rows
  // 0-9 and n 3, rows 7-9 are queued, 9 takes 6 down to 3 taking 0, and rows 0-2 start without a
  // slot.
  for (int row = end - n; row < end; ++row) MarkPending(rows_[row]);
  // Runs from the bottom up so that each source word is read before it is overwritten.
  for (int row = end - 1; row >= first + n; --row) rows_[row] = rows_[row - n] | kRowMoved;
  for (int row = first; row < first + n; ++row) rows_[row] = kRowRedraw;
}

void CRowFlagTable::ScrollUp(int first, int end, int n, int) {
  if (!PrepareScroll(first, end, n)) return;
  for (int row = first; row < first + n; ++row) MarkPending(rows_[row]);
  // Copies from the top down, the reverse of ScrollDown, because here the source lies below the
  // target.
  for (int row = first; row < end - n; ++row) rows_[row] = rows_[row + n] | kRowMoved;
  for (int row = end - n; row < end; ++row) rows_[row] = kRowRedraw;
}

void CRowFlagTable::MarkAllRedraw() {
  int last = g_ScreenLines - 1;
  if (last > kRowCount - 1) last = kRowCount - 1;
  for (int row = 0; row <= last; ++row) rows_[row] |= kRowRedraw;
}

void CRowFlagTable::MarkRange(int first, int last) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) rows_[row] |= kRowRedraw;
}

void CRowFlagTable::MarkRedraw(int first, int last) {
  if (!Clamp(first, last)) return;
  // Unlike MarkRange, this also makes the rows valid.
  for (int row = first; row <= last; ++row) rows_[row] |= kRowRedraw | kRowValid;
}

void CRowFlagTable::ResetRange(int first, int last) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) rows_[row] = kRowChanged;
}

void CRowFlagTable::PromoteRedraw(int first, int last) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) {
    uint32_t word = rows_[row];
    // Turns a pending redraw or move into the slot request that AssignFlaggedSlots looks for, so
    // this has to run before it. The exposed flag is dropped from every row in the range.
    if (word & (kRowRedraw | kRowMoved)) word |= kRowNeedsSlot | kRowValid;
    rows_[row] = word & ~kRowExposed;
  }
}

void CRowFlagTable::MarkExposed(int first, int last) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) rows_[row] |= kRowExposed;
}

void CRowFlagTable::ClearValid(int first, int last) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) rows_[row] &= ~(kRowNeedsSlot | kRowValid);
}

void CRowFlagTable::MarkAllValid() {
  for (uint32_t& word : rows_)
    if (word & kRowSlotMask) word |= kRowValid;
}

void CRowFlagTable::ClearRedraw(int first, int last) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) {
    uint32_t& word = rows_[row];
    // A row that is not valid or has no slot keeps its flags, so its redraw is still due later.
    if ((word & kRowValid) && (word & kRowSlotMask)) word &= ~(kRowRedraw | kRowMoved);
  }
}

// The mask should leave out the kRowSlotMask bits: a slot number cleared here is not queued for
// release.
void CRowFlagTable::ClearBits(int first, int last, uint32_t mask) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) rows_[row] &= ~mask;
}

void CRowFlagTable::SetBits(int first, int last, uint32_t mask) {
  if (!Clamp(first, last)) return;
  for (int row = first; row <= last; ++row) rows_[row] |= mask;
}

void ScrollRowFlagsDown(int first, int end, int n, int block) { g_RowFlagTable.ScrollDown(first, end, n, block); }

void ScrollRowFlagsUp(int first, int end, int n, int block) { g_RowFlagTable.ScrollUp(first, end, n, block); }

// The capacity follows g_ScreenLines only when this is called, so call it after the screen height
// changes.
void SetRowSlotCapacity() { g_RowFlagTable.SetCapacity(); }
