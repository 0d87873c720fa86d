// Movable global memory blocks. A handle is an opaque 32-bit-safe token; a
// stale or foreign handle is refused, never dereferenced.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pf {

using GlobalHandle = void*;

GlobalHandle GlobalAllocate(size_t size, bool zero = true);  // nullptr on failure
void* GlobalLockBlock(GlobalHandle h);                       // nullptr for a bad handle
bool GlobalUnlockBlock(GlobalHandle h);
size_t GlobalBlockSize(GlobalHandle h);                      // 0 for a bad handle
GlobalHandle GlobalReallocate(GlobalHandle h, size_t size);  // nullptr on failure (h stays valid)
bool GlobalFreeBlock(GlobalHandle h);                        // false for a bad handle
bool GlobalIsValid(GlobalHandle h);

}  // namespace pf
