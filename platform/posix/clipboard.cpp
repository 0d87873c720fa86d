/*
 * Keeps the clipboard in process memory, as one static record of byte blocks keyed by format
 * number. A caller opens it, empties or fills it, reads copies out and closes it again. Emptying,
 * storing and reading fail while it is closed, whereas the format test and the owner title work
 * either way.
 */
#include "platform/clipboard.h"

#include <map>

namespace pf {
namespace {

struct MemoryClipboard {
  bool open = false;
  std::map<uint32_t, std::vector<uint8_t>> blocks;
  std::string owner_title;
};

MemoryClipboard& Clipboard() {
  static MemoryClipboard clipboard;
  return clipboard;
}

}  // namespace

bool OpenClipboard() {
  if (Clipboard().open) return false;
  Clipboard().open = true;
  return true;
}

bool CloseClipboard() {
  const bool was_open = Clipboard().open;
  Clipboard().open = false;
  return was_open;
}

bool EmptyClipboard() {
  if (!Clipboard().open) return false;
  Clipboard().blocks.clear();
  return true;
}

bool SetClipboardData(uint32_t format, const void* data, size_t size) {
  // Null data is accepted only with size 0; that stores an empty block, and the format then counts
  // as available.
  if (!Clipboard().open || (data == nullptr && size != 0)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  Clipboard().blocks[format].assign(bytes, bytes + size);
  return true;
}

bool IsClipboardFormatAvailable(uint32_t format) { return Clipboard().blocks.count(format) != 0; }

bool GetClipboardData(uint32_t format, std::vector<uint8_t>& out) {
  out.clear();
  if (!Clipboard().open) return false;
  const auto found = Clipboard().blocks.find(format);
  if (found == Clipboard().blocks.end()) return false;
  out = found->second;
  return true;
}

std::string ClipboardOwnerTitle(size_t max_chars) {
  return Clipboard().owner_title.substr(0, max_chars);
}

void SetClipboardOwnerTitleForTest(const std::string& title) { Clipboard().owner_title = title; }

}  // namespace pf
