// What the shared platform code needs from each backend, and the shared
// test-hook state both backends consult. Not part of the public interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/message_box.h"

namespace pf::detail {

// Clock: unscaled monotonic microseconds and an unscaled sleep.
uint64_t RawTickUs();
void RawSleepUs(uint64_t us);

// Message boxes: shows a box (posix: writes it to stderr). `queued` is the
// answer a test queued, or nullptr; the backend returns it when given.
BoxAnswer ShowNativeBox(const std::string& caption, const std::string& text, BoxKind kind,
                        BoxIcon icon, const BoxOptions& options, const BoxAnswer* queued);

// Process exit without running the hook.
[[noreturn]] void NativeExit(int code);

// Write-failure injection: how many of `count` bytes may be written now. When
// fewer than `count`, the write must fail with *error after writing them.
size_t WriteAllowance(size_t count, int* error);

}  // namespace pf::detail
