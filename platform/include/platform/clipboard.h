// The system clipboard: open, empty, set and read data blocks by format.
// Data are copied in and out, so a block is never read past its size.
// Posix backend: an in-memory clipboard of this process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

constexpr uint32_t kClipboardText = 1;          // 8-bit text, zero-terminated
constexpr uint32_t kClipboardUnicodeText = 13;  // UTF-16 text, zero-terminated
constexpr uint32_t kClipboardDisplayText = 129; // a private block format of the caller

// Opens the clipboard without an owner window; false when it cannot be had.
bool OpenClipboard();
bool CloseClipboard();
// Empties the open clipboard.
bool EmptyClipboard();
// Puts a copy of `size` bytes under `format` on the open clipboard.
bool SetClipboardData(uint32_t format, const void* data, size_t size);
bool IsClipboardFormatAvailable(uint32_t format);
// A copy of the block of `format` on the open clipboard; false when absent.
bool GetClipboardData(uint32_t format, std::vector<uint8_t>& out);
// The title of the clipboard owner's window, at most `max_chars` characters;
// empty when there is no owner.
std::string ClipboardOwnerTitle(size_t max_chars);

// Test hook, both backends: the owner title reported while set (an empty
// text removes the override).
void SetClipboardOwnerTitleForTest(const std::string& title);

}  // namespace pf
