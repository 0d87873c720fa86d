/*
 * Wraps the Win32 clipboard calls, reports success as bool and copies data in and out through
 * global memory blocks. Win32 wants the clipboard open before it is emptied, set or read; the
 * caller does that with OpenClipboard and ends with CloseClipboard. A non-empty title set for
 * tests takes the place of the real owner window's title.
 */
#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>

namespace pf {
namespace {

std::string& OwnerTitleOverride() {
  static std::string title;
  return title;
}

}  // namespace

bool OpenClipboard() { return ::OpenClipboard(nullptr) != 0; }

bool CloseClipboard() { return ::CloseClipboard() != 0; }

bool EmptyClipboard() { return ::EmptyClipboard() != 0; }

bool SetClipboardData(uint32_t format, const void* data, size_t size) {
  if (data == nullptr && size != 0) return false;
  // Empty data still gets one byte, since a movable block of size 0 has no memory to lock.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!block) return false;
  void* bytes = GlobalLock(block);
  if (!bytes) {
    GlobalFree(block);
    return false;
  }
  if (size) std::memcpy(bytes, data, size);
  GlobalUnlock(block);
  if (!::SetClipboardData(format, block)) {  // the system owns the block once set
    // A failed set leaves the block with us, so it must be freed here.
    GlobalFree(block);
    return false;
  }
  return true;
}

bool IsClipboardFormatAvailable(uint32_t format) { return ::IsClipboardFormatAvailable(format) != 0; }

bool GetClipboardData(uint32_t format, std::vector<uint8_t>& out) {
  out.clear();
  HANDLE block = ::GetClipboardData(format);
  if (!block) return false;
  // GlobalSize may be larger than the size first asked for, so out can end with extra bytes.
  const SIZE_T size = GlobalSize(block);
  const void* bytes = GlobalLock(block);
  if (!bytes) return false;
  const uint8_t* first = static_cast<const uint8_t*>(bytes);
  out.assign(first, first + size);
  GlobalUnlock(block);
  return true;
}

std::string ClipboardOwnerTitle(size_t max_chars) {
  if (!OwnerTitleOverride().empty()) return OwnerTitleOverride().substr(0, max_chars);
  HWND owner = GetClipboardOwner();
  if (!owner) return std::string();
  // One extra place for the terminator: max_chars 5 needs 6 bytes.
  std::vector<char> title(max_chars + 1, '\0');
  const int n = GetWindowTextA(owner, title.data(), static_cast<int>(title.size()));
  return std::string(title.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

void SetClipboardOwnerTitleForTest(const std::string& title) { OwnerTitleOverride() = title; }

}  // namespace pf
