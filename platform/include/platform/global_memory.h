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

// A block the caller allocated and hands in (a player's page in memory). On
// win32 any handle the system's allocator accepts, moveable or fixed, ours or
// not: the system checks it. On posix only blocks of GlobalAllocate. The
// pointer and *size (0 when refused) hold until the matching unlock.
void* GlobalLockCallerBlock(GlobalHandle h, size_t* size);
bool GlobalUnlockCallerBlock(GlobalHandle h);

// Test hook, both backends: a block as another module of the process would
// allocate it (win32: straight from the system, unknown to this layer; posix:
// GlobalAllocate). Free it with GlobalFreeCallerBlockForTests.
GlobalHandle GlobalAllocateCallerBlockForTests(size_t size);
bool GlobalFreeCallerBlockForTests(GlobalHandle h);

}  // namespace pf
