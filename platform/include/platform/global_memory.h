// Movable global memory blocks. A handle is an opaque 32-bit-safe token; a
// stale or foreign handle is refused, never dereferenced. On win32 the
// handles are real HGLOBALs, but only those this layer handed out and has not
// freed are accepted (a block another module allocated is foreign here).
#pragma once
#include <cstddef>
#include <cstdint>

namespace pf {

using GlobalHandle = void*;

// A size of 0 gets a 1-byte block, so a valid block always locks to a pointer.
GlobalHandle GlobalAllocate(size_t size, bool zero = true);  // nullptr on failure
void* GlobalLockBlock(GlobalHandle h);                       // nullptr for a bad handle
bool GlobalUnlockBlock(GlobalHandle h);
size_t GlobalBlockSize(GlobalHandle h);                      // 0 for a bad handle
// nullptr on failure or while the block is locked (h stays valid).
GlobalHandle GlobalReallocate(GlobalHandle h, size_t size);
bool GlobalFreeBlock(GlobalHandle h);                        // false for a bad handle
bool GlobalIsValid(GlobalHandle h);

}  // namespace pf
