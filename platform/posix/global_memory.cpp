// Posix movable memory blocks. A handle is a 31-bit token (slot + 1 in the
// low 20 bits, the slot's generation above), looked up in a table and never
// dereferenced, so stale and foreign handles are refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/global_memory.h"

namespace pf {
namespace {

constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kMaxSlots = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = 0x7FF;

struct Block {
  void* data = nullptr;
  size_t size = 0;
  uint32_t locks = 0;
  uint32_t generation = 1;
  bool used = false;
};

struct Table {
  std::mutex mutex;
  std::vector<Block> blocks;
  std::vector<uint32_t> free_slots;
};

Table& Blocks() {
  static Table table;
  return table;
}

GlobalHandle MakeHandle(uint32_t slot, uint32_t generation) {
  const uintptr_t token = (static_cast<uintptr_t>(generation) << kSlotBits) | (slot + 1);
  return reinterpret_cast<GlobalHandle>(token);
}

// The block a handle names, or nullptr. Caller holds the table lock.
Block* Find(Table& t, GlobalHandle h) {
  const uintptr_t token = reinterpret_cast<uintptr_t>(h);
  if (token == 0 || token > 0x7FFFFFFFu) return nullptr;
  const uint32_t slot_plus_one = static_cast<uint32_t>(token & kMaxSlots);
  const uint32_t generation = static_cast<uint32_t>(token >> kSlotBits);
  if (slot_plus_one == 0 || slot_plus_one > t.blocks.size()) return nullptr;
  Block& b = t.blocks[slot_plus_one - 1];
  if (!b.used || b.generation != generation) return nullptr;
  return &b;
}

}  // namespace

// A size of 0 still gets one byte, so a valid block always locks to a pointer.
GlobalHandle GlobalAllocate(size_t size, bool zero) {
  const size_t bytes = size == 0 ? 1 : size;
  void* data = zero ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!data) return nullptr;
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  uint32_t slot;
  if (!t.free_slots.empty()) {
    slot = t.free_slots.back();
    t.free_slots.pop_back();
  } else if (t.blocks.size() < kMaxSlots) {
    slot = static_cast<uint32_t>(t.blocks.size());
    t.blocks.emplace_back();
  } else {
    std::free(data);
    return nullptr;
  }
  Block& b = t.blocks[slot];
  b.data = data;
  b.size = bytes;
  b.locks = 0;
  b.used = true;
  return MakeHandle(slot, b.generation);
}

void* GlobalLockBlock(GlobalHandle h) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  Block* b = Find(t, h);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

bool GlobalUnlockBlock(GlobalHandle h) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  Block* b = Find(t, h);
  if (!b || b->locks == 0) return false;
  --b->locks;
  return true;
}

size_t GlobalBlockSize(GlobalHandle h) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  Block* b = Find(t, h);
  return b ? b->size : 0;
}

// A locked block stays where it is: callers hold pointers into it.
GlobalHandle GlobalReallocate(GlobalHandle h, size_t size) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  Block* b = Find(t, h);
  if (!b || b->locks != 0) return nullptr;
  const size_t bytes = size == 0 ? 1 : size;
  void* data = std::realloc(b->data, bytes);
  if (!data) return nullptr;
  b->data = data;
  b->size = bytes;
  return h;
}

bool GlobalFreeBlock(GlobalHandle h) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  Block* b = Find(t, h);
  if (!b) return false;
  std::free(b->data);
  b->data = nullptr;
  b->size = 0;
  b->locks = 0;
  b->used = false;
  b->generation = (b->generation & kGenerationMask) + 1;
  if (b->generation > kGenerationMask) b->generation = 1;
  t.free_slots.push_back(static_cast<uint32_t>(b - t.blocks.data()));
  return true;
}

bool GlobalIsValid(GlobalHandle h) {
  Table& t = Blocks();
  std::lock_guard<std::mutex> lock(t.mutex);
  return Find(t, h) != nullptr;
}

// The stand-in player allocates through this table too.
void* GlobalLockCallerBlock(GlobalHandle h, size_t* size) {
  void* p = GlobalLockBlock(h);
  if (size) *size = p ? GlobalBlockSize(h) : 0;
  return p;
}

bool GlobalUnlockCallerBlock(GlobalHandle h) { return GlobalUnlockBlock(h); }

GlobalHandle GlobalAllocateCallerBlockForTests(size_t size) { return GlobalAllocate(size); }
bool GlobalFreeCallerBlockForTests(GlobalHandle h) { return GlobalFreeBlock(h); }

}  // namespace pf
