/*
 * Checks global memory blocks that are reached through handles: locking gives the pointer,
 * unlocking gives it back, and size, resize and free take the handle. Handles that were freed or
 * never came from the allocator must be refused by these calls. A second pair of lock calls serves
 * blocks that another module may have allocated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/global_memory.h"

namespace {

TEST(GlobalMemory, BlocksLockUnlockResizeAndFree) {
  pf::GlobalHandle h = pf::GlobalAllocate(100);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(pf::GlobalIsValid(h));
  EXPECT_EQ(pf::GlobalBlockSize(h), 100u);
  auto* p = static_cast<uint8_t*>(pf::GlobalLockBlock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << "zeroed";
  for (int i = 0; i < 100; ++i) p[i] = static_cast<uint8_t>(i);
  // True means that a lock was released, even the last one; the Windows GlobalUnlock itself
  // returns 0 in that case.
  EXPECT_TRUE(pf::GlobalUnlockBlock(h));
  EXPECT_FALSE(pf::GlobalUnlockBlock(h));  // no longer locked

  // A locked block keeps its place; an unlocked one may move and keeps its bytes.
  ASSERT_NE(pf::GlobalLockBlock(h), nullptr);
  // The refused resize leaves the block valid and still locked, as the successful unlock below
  // shows.
  EXPECT_EQ(pf::GlobalReallocate(h, 5000), nullptr);
  EXPECT_TRUE(pf::GlobalIsValid(h));
  EXPECT_TRUE(pf::GlobalUnlockBlock(h));
  pf::GlobalHandle bigger = pf::GlobalReallocate(h, 5000);
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(pf::GlobalBlockSize(bigger), 5000u);
  // The pointer is fetched again, because the old one is stale if the block moved.
  p = static_cast<uint8_t*>(pf::GlobalLockBlock(bigger));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], i);
  // Locks nest.
  EXPECT_EQ(pf::GlobalLockBlock(bigger), p);
  EXPECT_TRUE(pf::GlobalUnlockBlock(bigger));
  EXPECT_TRUE(pf::GlobalUnlockBlock(bigger));
  EXPECT_FALSE(pf::GlobalUnlockBlock(bigger));

  EXPECT_TRUE(pf::GlobalFreeBlock(bigger));
  EXPECT_FALSE(pf::GlobalIsValid(bigger));
  // From here each call gets the freed handle and must report failure rather than reach the old
  // memory.
  EXPECT_EQ(pf::GlobalLockBlock(bigger), nullptr);
  EXPECT_EQ(pf::GlobalBlockSize(bigger), 0u);
  EXPECT_FALSE(pf::GlobalUnlockBlock(bigger));
  EXPECT_EQ(pf::GlobalReallocate(bigger, 10), nullptr);
  EXPECT_FALSE(pf::GlobalFreeBlock(bigger));  // no double free
}

TEST(GlobalMemory, ForeignHandlesAreRefused) {
  int local = 0;
  auto heap = std::make_unique<uint64_t[]>(4);
  // Made-up values that may not be readable, followed by real stack and heap addresses that are. A
  // check that simply followed the handle could crash on the first kind and take the second for a
  // block.
  const pf::GlobalHandle foreign[] = {
      nullptr,
      reinterpret_cast<pf::GlobalHandle>(static_cast<uintptr_t>(1)),
      reinterpret_cast<pf::GlobalHandle>(static_cast<uintptr_t>(0x100001)),
      reinterpret_cast<pf::GlobalHandle>(static_cast<uintptr_t>(0x7FFFFFFF)),
      reinterpret_cast<pf::GlobalHandle>(~static_cast<uintptr_t>(0)),
      &local,
      heap.get(),
  };
  for (pf::GlobalHandle h : foreign) {
    EXPECT_FALSE(pf::GlobalIsValid(h)) << h;
    EXPECT_EQ(pf::GlobalLockBlock(h), nullptr) << h;
    EXPECT_FALSE(pf::GlobalUnlockBlock(h)) << h;
    EXPECT_EQ(pf::GlobalBlockSize(h), 0u) << h;
    EXPECT_EQ(pf::GlobalReallocate(h, 8), nullptr) << h;
    EXPECT_FALSE(pf::GlobalFreeBlock(h)) << h;
  }
  // None of the refused calls may have written through the stack address.
  EXPECT_EQ(local, 0);
}

// A block the player allocated is locked through the caller entries, whichever
// module allocated it; its bytes and size are the player's.
TEST(GlobalMemory, CallerBlocksLockWhereverTheyWereAllocated) {
  pf::GlobalHandle theirs = pf::GlobalAllocateCallerBlockForTests(300);
  ASSERT_NE(theirs, nullptr);
  size_t size = 0;
  auto* p = static_cast<uint8_t*>(pf::GlobalLockCallerBlock(theirs, &size));
  ASSERT_NE(p, nullptr);
  // Only a lower bound, as the allocating side may round up; a block of our own reports exactly 40
  // below.
  EXPECT_GE(size, 300u);
  // The pattern wraps past 255 from i = 37 (259 becomes 3), so neighbouring bytes still differ.
  for (int i = 0; i < 300; ++i) p[i] = static_cast<uint8_t>(i * 7);
  EXPECT_TRUE(pf::GlobalUnlockCallerBlock(theirs));
  p = static_cast<uint8_t*>(pf::GlobalLockCallerBlock(theirs, &size));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7));
  EXPECT_TRUE(pf::GlobalUnlockCallerBlock(theirs));
  EXPECT_TRUE(pf::GlobalFreeCallerBlockForTests(theirs));

  // Our own blocks are callers' blocks too.
  pf::GlobalHandle ours = pf::GlobalAllocate(40);
  p = static_cast<uint8_t*>(pf::GlobalLockCallerBlock(ours, &size));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 40u);
  EXPECT_TRUE(pf::GlobalUnlockCallerBlock(ours));
  pf::GlobalFreeBlock(ours);

  // Starts at 99, so that the 0 below proves the failed lock wrote the size.
  size = 99;
  EXPECT_EQ(pf::GlobalLockCallerBlock(nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(pf::GlobalUnlockCallerBlock(nullptr));
}

TEST(GlobalMemory, ManyBlocksStayApart) {
  // The 500 blocks are alive together, each holding its own index, so two that overlapped would
  // show a wrong number in the second loop.
  std::vector<pf::GlobalHandle> handles;
  for (int i = 0; i < 500; ++i) {
    pf::GlobalHandle h = pf::GlobalAllocate(16, false);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<int*>(pf::GlobalLockBlock(h));
    ASSERT_NE(p, nullptr);
    *p = i;
    pf::GlobalUnlockBlock(h);
    handles.push_back(h);
  }
  for (int i = 0; i < 500; ++i) {
    auto* p = static_cast<int*>(pf::GlobalLockBlock(handles[i]));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, i);
    pf::GlobalUnlockBlock(handles[i]);
    EXPECT_TRUE(pf::GlobalFreeBlock(handles[i]));
  }
#ifndef _WIN32
  // Our handles carry a generation, so a stale handle stays refused even when
  // its slot is used again (Windows may hand the same value out again).
  pf::GlobalHandle again = pf::GlobalAllocate(16);
  // Any of the freed slots may be the one used again, so each old handle is tried.
  for (pf::GlobalHandle old : handles) {
    EXPECT_NE(old, again);
    EXPECT_FALSE(pf::GlobalIsValid(old));
  }
  pf::GlobalFreeBlock(again);
#endif
}

}  // namespace
