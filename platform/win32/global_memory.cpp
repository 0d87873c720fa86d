// Win32 movable global memory (GlobalAlloc family). Only handles this layer
// handed out and has not freed reach the Global* calls; anything else is
// refused before Windows sees it.
#include <windows.h>

#include <mutex>
#include <unordered_set>

#include "platform/global_memory.h"

namespace pf {
namespace {

struct Issued {
  std::mutex mutex;
  std::unordered_set<HGLOBAL> handles;
};

Issued& Handles() {
  static Issued issued;
  return issued;
}

bool KnownLocked(Issued& s, GlobalHandle h) {
  return h && s.handles.count(static_cast<HGLOBAL>(h)) != 0;
}

}  // namespace

// A size of 0 still gets one byte, so a valid block always locks to a pointer.
GlobalHandle GlobalAllocate(size_t size, bool zero) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | (zero ? GMEM_ZEROINIT : 0), size == 0 ? 1 : size);
  if (!h) return nullptr;
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.handles.insert(h);
  return h;
}

void* GlobalLockBlock(GlobalHandle h) {
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!KnownLocked(s, h)) return nullptr;
  return ::GlobalLock(static_cast<HGLOBAL>(h));
}

bool GlobalUnlockBlock(GlobalHandle h) {
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!KnownLocked(s, h)) return false;
  ::SetLastError(NO_ERROR);
  // Nonzero: still locked; zero with NO_ERROR: now unlocked; else not locked.
  return ::GlobalUnlock(static_cast<HGLOBAL>(h)) || ::GetLastError() == NO_ERROR;
}

size_t GlobalBlockSize(GlobalHandle h) {
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!KnownLocked(s, h)) return 0;
  return ::GlobalSize(static_cast<HGLOBAL>(h));
}

// A locked block stays where it is: callers hold pointers into it.
GlobalHandle GlobalReallocate(GlobalHandle h, size_t size) {
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!KnownLocked(s, h)) return nullptr;
  if (::GlobalFlags(static_cast<HGLOBAL>(h)) & GMEM_LOCKCOUNT) return nullptr;
  HGLOBAL moved = ::GlobalReAlloc(static_cast<HGLOBAL>(h), size == 0 ? 1 : size, GMEM_MOVEABLE);
  if (!moved) return nullptr;
  if (moved != h) {
    s.handles.erase(static_cast<HGLOBAL>(h));
    s.handles.insert(moved);
  }
  return moved;
}

bool GlobalFreeBlock(GlobalHandle h) {
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!KnownLocked(s, h)) return false;
  s.handles.erase(static_cast<HGLOBAL>(h));
  return ::GlobalFree(static_cast<HGLOBAL>(h)) == nullptr;
}

bool GlobalIsValid(GlobalHandle h) {
  Issued& s = Handles();
  std::lock_guard<std::mutex> lock(s.mutex);
  return KnownLocked(s, h);
}

// A caller's block may be ours or come straight from GlobalAlloc in another
// module; the system refuses handles its allocator does not know.
void* GlobalLockCallerBlock(GlobalHandle h, size_t* size) {
  if (size) *size = 0;
  if (!h) return nullptr;
  void* p = ::GlobalLock(static_cast<HGLOBAL>(h));
  if (p && size) *size = ::GlobalSize(static_cast<HGLOBAL>(h));
  return p;
}

bool GlobalUnlockCallerBlock(GlobalHandle h) {
  if (!h) return false;
  ::SetLastError(NO_ERROR);
  return ::GlobalUnlock(static_cast<HGLOBAL>(h)) || ::GetLastError() == NO_ERROR;
}

GlobalHandle GlobalAllocateCallerBlockForTests(size_t size) {
  return ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size == 0 ? 1 : size);
}

bool GlobalFreeCallerBlockForTests(GlobalHandle h) {
  Issued& s = Handles();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (KnownLocked(s, h)) return false;  // ours: GlobalFreeBlock
  }
  return h && ::GlobalFree(static_cast<HGLOBAL>(h)) == nullptr;
}

}  // namespace pf
