/*
 * Exercises the table that keeps one word per page row, with a line-buffer slot number in the low
 * bits and state flags in the high ones. Rows take the lowest free slots; giving one back takes
 * two steps, queuing it as pending and releasing it later, when the spy is told which slot was
 * cleared. How many slots exist follows the global screen line count through SetCapacity, so the
 * fixture saves and restores those globals. The assigning calls return how many rows went without
 * a slot, so 0 means full success.
 */
#include "render/page/row_flag_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/frame/video_format.h"

namespace {

struct SlotBufferSpy : RowSlotBuffers {
  std::vector<int> cleared;
  std::vector<std::pair<int, int>> refreshed;
  void ClearSlot(int slot) override { cleared.push_back(slot); }
  void RefreshBackgroundRows(int first, int last) override { refreshed.push_back({first, last}); }
};

class RowFlagTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_lines_ = g_ScreenLines;
    saved_slots_ = g_LineBufferSlots;
    SetRowSlotBuffers(&spy);
  }
  void TearDown() override {
    // The registered pointer has to go before the fixture does, since spy is a member and would
    // leave it dangling.
    SetRowSlotBuffers(nullptr);
    g_ScreenLines = saved_lines_;
    g_LineBufferSlots = saved_slots_;
  }
  void WithLines(int lines) {
    g_ScreenLines = lines;
    // SetCapacity takes the line count from the global and rewrites g_LineBufferSlots, so the
    // global must be set first.
    table.SetCapacity();
  }
  // Slot 0 is in use from the start and is counted too, so 900 rows with slots give 901.
  int UsedSlots() const {
    int n = 0;
    for (int s = 0; s < 1024; ++s) n += table.IsSlotInUse(s);
    return n;
  }

  CRowFlagTable table;
  SlotBufferSpy spy;
  int saved_lines_ = 0, saved_slots_ = 0;
};

TEST_F(RowFlagTableTest, FreshTableAssignsLowestSlots) {
  EXPECT_TRUE(table.IsSlotInUse(0));
  EXPECT_EQ(table.AssignSlots(0, 2), 0);
  // Row 0 gets slot 1, because a slot number of 0 in an entry means that the row holds none.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(table.GetEntry(row), (row + 1) | 0xA8000000u);
  // A row that holds a slot only gets valid.
  table.SetEntry(5, 7 | kRowRedraw);
  EXPECT_EQ(table.AssignSlots(5, 5), 0);
  EXPECT_EQ(table.GetEntry(5), 7 | kRowRedraw | kRowValid);
}

TEST_F(RowFlagTableTest, AssignSlotsRangeEdges) {
  EXPECT_EQ(table.AssignSlots(3, -1), 0);
  EXPECT_EQ(table.GetEntry(3), 0u);
  WithLines(1024);
  // The end is cut to the last row, 1023, so four rows are served and nothing is reported as
  // lacking.
  EXPECT_EQ(table.AssignSlots(1020, 5000), 0);
  EXPECT_NE(table.GetEntry(1023), 0u);
}

TEST_F(RowFlagTableTest, ShortfallLeavesRowsUnchanged) {
  WithLines(576);
  // 576 + 576 / 4 = 720, and without slot 0 that leaves 719 for rows.
  EXPECT_EQ(g_LineBufferSlots, 720);
  EXPECT_EQ(table.AssignSlots(0, 718), 0);  // slots 1..719
  EXPECT_EQ(table.GetEntry(718) & kRowSlotMask, 719u);
  EXPECT_EQ(table.AssignSlots(719, 1023), 1023 - 719 + 1);
  EXPECT_EQ(table.GetEntry(719), 0u);
}

TEST_F(RowFlagTableTest, SetCapacityMarksExactlyTheSlotsAboveIt) {
  for (int lines = 1; lines <= 1024; ++lines) {
    CRowFlagTable t;
    g_ScreenLines = lines;
    t.SetCapacity();
    // The quarter is a whole number and the sum is capped: 3 lines give 3 slots, while 820 give
    // 1025 and so 1024.
    int capacity = std::min(lines + lines / 4, 1024);
    ASSERT_EQ(g_LineBufferSlots, capacity);
    for (int s = 1; s < 1024; ++s) ASSERT_EQ(t.IsSlotInUse(s), s >= capacity) << lines << " " << s;
  }
}

TEST_F(RowFlagTableTest, CapacityFollowsTheFrameBothWays) {
  WithLines(60);  // 75 slots
  EXPECT_EQ(table.AssignSlots(0, 59), 0);
  WithLines(900);  // 1024: every slot comes back
  EXPECT_EQ(table.AssignSlots(60, 899), 0);
  EXPECT_EQ(UsedSlots(), 901);
  // A slot held across a shrink is not handed out again once freed.
  WithLines(40);  // 50 slots
  EXPECT_EQ(table.QueueRelease(0, 899), 900);
  table.ReleasePending(1024);
  // Slots from 50 up stay marked after their release because they lie above the new capacity: 974
  // of them plus slot 0 make 975.
  EXPECT_EQ(UsedSlots(), 1 + 1024 - 50);
  EXPECT_EQ(table.AssignSlots(0, 48), 0);
  EXPECT_EQ(table.AssignSlots(49, 49), 1);  // slots 1..49 only
}

TEST_F(RowFlagTableTest, AssignFlaggedSlots) {
  table.SetEntry(0, kRowNeedsSlot | kRowExposed);
  table.SetEntry(1, 9 | kRowNeedsSlot | kRowMoved);
  table.SetEntry(2, kRowMoved);  // not flagged: untouched
  table.AssignSlots(9, 9);       // takes slot 1
  EXPECT_EQ(table.AssignFlaggedSlots(0, 2), 0);
  // Row 9 already has slot 1, so row 0 gets slot 2, while row 1 keeps its slot 9 and only has its
  // flags replaced.
  EXPECT_EQ(table.GetEntry(0), 2 | 0x98000000u);
  EXPECT_EQ(table.GetEntry(1), 9 | 0x98000000u);
  EXPECT_EQ(table.GetEntry(2), kRowMoved);
  ASSERT_EQ(spy.refreshed.size(), 1u);
  EXPECT_EQ(spy.refreshed[0], std::make_pair(0, 2));
}

TEST_F(RowFlagTableTest, AssignFlaggedSlotsRunsOut) {
  WithLines(8);  // 10 slots: 1..9
  table.AssignSlots(100, 107);  // slots 1..8
  for (int row = 0; row < 4; ++row) table.SetEntry(row, kRowNeedsSlot | kRowValid);
  // Slot 9 is the last one free. Row 0 takes it; rows 1 to 3 lose kRowValid but keep their
  // request, so a later call can still serve them.
  EXPECT_EQ(table.AssignFlaggedSlots(0, 3), 3);
  EXPECT_EQ(table.GetEntry(0), 9 | 0x98000000u);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(table.GetEntry(row), kRowNeedsSlot);
  // The refreshed range ends at the last row that got a slot, not at the end of the range asked
  // for.
  EXPECT_EQ(spy.refreshed.back(), std::make_pair(0, 0));
}

TEST_F(RowFlagTableTest, QueueAndReleaseStepwise) {
  table.AssignSlots(0, 2);
  EXPECT_EQ(table.QueueRelease(0, 5), 3);
  EXPECT_EQ(table.GetEntry(0), kRowChanged);
  EXPECT_TRUE(table.IsSlotPending(1));
  // A pending slot still counts as in use, which keeps it from being handed to another row before
  // its release.
  EXPECT_TRUE(table.IsSlotInUse(1));
  // An argument of 0 frees a single slot and returns its number, or 0 if the group searched has
  // none.
  EXPECT_EQ(table.ReleasePending(0), 1);
  EXPECT_FALSE(table.IsSlotInUse(1));
  EXPECT_EQ(spy.cleared, std::vector<int>{1});
  EXPECT_EQ(table.ReleasePending(0), 2);
  EXPECT_EQ(table.ReleasePending(0), 3);
  EXPECT_EQ(table.ReleasePending(0), 0);  // empty group: the position moves on
  EXPECT_EQ(table.SearchPosition(), 16);
  // Each empty call moves on by 16 slots: 16 + 63 * 16 = 1024, which wraps to 0.
  for (int i = 0; i < 63; ++i) table.ReleasePending(0);
  EXPECT_EQ(table.SearchPosition(), 0);  // wrapped from 1008
}

TEST_F(RowFlagTableTest, ReleasePendingInBulk) {
  table.AssignSlots(0, 2);
  table.QueueRelease(0, 2);
  // Three slots are freed where five were wanted, and the shortfall comes back as a negative
  // number: 3 - 5 = -2.
  EXPECT_EQ(table.ReleasePending(5), -2);
  EXPECT_EQ(table.SearchPosition(), 0);
  EXPECT_EQ(table.ReleasePending(5), -5);
  table.AssignSlots(0, 39);  // slots 1..40
  table.QueueRelease(0, 39);
  // When the count is met, the result is the last slot freed, here 20, and the search position is
  // the start of its group of 16.
  EXPECT_EQ(table.ReleasePending(20), 20);
  EXPECT_EQ(table.SearchPosition(), 16);
  EXPECT_EQ(table.ReleasePending(20), 40);
  EXPECT_EQ(table.SearchPosition(), 32);
  EXPECT_EQ(UsedSlots(), 1);
}

TEST_F(RowFlagTableTest, ScrollUpMovesSlotsUp) {
  table.AssignSlots(0, 9);
  // The end row is exclusive. Row 0 takes over the entry of row 3 with slot 4, and the rows
  // scrolled out queue slots 1 to 3.
  table.ScrollUp(0, 10, 3, -1);
  for (int s = 1; s <= 3; ++s) EXPECT_TRUE(table.IsSlotPending(s));
  for (int row = 0; row < 7; ++row) EXPECT_EQ(table.GetEntry(row), (row + 4) | 0xA8000000u | kRowMoved);
  for (int row = 7; row < 10; ++row) EXPECT_EQ(table.GetEntry(row), kRowRedraw);
}

TEST_F(RowFlagTableTest, ScrollWholeRange) {
  // A distance of 12 is more than the 10 rows of the range and must act like 10, leaving row 10
  // alone.
  for (int n : {10, 12}) {
    for (bool up : {true, false}) {
      CRowFlagTable t;
      t.AssignSlots(0, 10);
      if (up) t.ScrollUp(0, 10, n, -1); else t.ScrollDown(0, 10, n, -1);
      for (int s = 1; s <= 10; ++s) EXPECT_TRUE(t.IsSlotPending(s));
      EXPECT_FALSE(t.IsSlotPending(11));
      EXPECT_FALSE(t.IsSlotPending(0));
      for (int row = 0; row < 10; ++row) EXPECT_EQ(t.GetEntry(row), kRowRedraw);
      EXPECT_EQ(t.GetEntry(10), 11 | 0xA8000000u);
    }
  }
}

TEST_F(RowFlagTableTest, ScrollDownAndSlotlessRows) {
  table.AssignSlots(0, 1);      // rows 0, 1: slots 1, 2; rows 2.. none
  table.ScrollDown(0, 6, 2, -1);
  EXPECT_FALSE(table.IsSlotPending(0));  // rows without a slot give nothing back
  EXPECT_EQ(table.GetEntry(2), 1 | 0xA8000000u | kRowMoved);
  EXPECT_EQ(table.GetEntry(3), 2 | 0xA8000000u | kRowMoved);
  EXPECT_EQ(table.GetEntry(0), kRowRedraw);
  EXPECT_EQ(table.GetEntry(1), kRowRedraw);
  table.ScrollDown(0, 6, 0, -1);
  EXPECT_EQ(table.GetEntry(0), kRowRedraw);
}

TEST_F(RowFlagTableTest, BitOperations) {
  table.AssignSlots(0, 0);
  table.SetEntry(1, kRowMoved | kRowExposed);
  table.PromoteRedraw(0, 1);
  EXPECT_EQ(table.GetEntry(0), 1 | 0xA8000000u | kRowNeedsSlot);
  EXPECT_EQ(table.GetEntry(1), kRowMoved | kRowNeedsSlot | kRowValid);
  table.ClearValid(-5, 1);
  EXPECT_FALSE(table.GetEntry(0) & (kRowValid | kRowNeedsSlot));
  // Row 1 holds no slot, so it does not become valid.
  table.MarkAllValid();
  EXPECT_TRUE(table.GetEntry(0) & kRowValid);
  EXPECT_FALSE(table.GetEntry(1) & kRowValid);
  table.MarkRedraw(0, 1);
  table.ClearRedraw(0, 1);
  EXPECT_FALSE(table.GetEntry(0) & (kRowRedraw | kRowMoved));
  EXPECT_TRUE(table.GetEntry(1) & kRowRedraw);  // no slot: kept
  table.ResetRange(0, 1);
  EXPECT_EQ(table.GetEntry(0), kRowChanged);
  // MarkAllRedraw goes by the screen line count: row 3 is the last one marked.
  g_ScreenLines = 4;
  table.MarkAllRedraw();
  EXPECT_TRUE(table.GetEntry(3) & kRowRedraw);
  EXPECT_FALSE(table.GetEntry(4) & kRowRedraw);
  table.SetBits(1020, 2000, kRowExposed);
  EXPECT_TRUE(table.GetEntry(1023) & kRowExposed);
  table.ClearBits(1020, 2000, kRowExposed);
  EXPECT_FALSE(table.GetEntry(1023) & kRowExposed);
}

}  // namespace
