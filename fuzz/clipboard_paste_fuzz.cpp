// Clipboard blocks come from other programs: any text, UTF-16 and cell
// blocks must paste without a fault. Input: a flag byte (bit 0 cells from the
// authoring program, bit 1 a UTF-16 block, bit 2 a crawl page), two 16-bit
// lengths of the text and UTF-16 blocks, then the blocks; the rest is cells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clipboard.h"
#include "render/frame/video_format.h"
#include "render/page/clipboard_transfer.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"

namespace {

bool Prepare() {
  g_Prompts = g_PromptTable;
  g_ScreenLines = 576;
  g_ScreenColumns = 720;
  g_PageStore.ClearAll();
  return true;
}

size_t Length(const uint8_t* p) { return p[0] | size_t{p[1]} << 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = Prepare();
  (void)prepared;
  if (size < 5) return 0;
  const uint8_t flags = data[0];
  size_t text_length = Length(data + 1), unicode_length = Length(data + 3);
  data += 5, size -= 5;
  text_length = text_length < size ? text_length : size;
  std::vector<uint8_t> text(data, data + text_length);
  data += text_length, size -= text_length;
  unicode_length = unicode_length < size ? unicode_length : size;
  std::vector<uint8_t> unicode(data, data + unicode_length);
  std::vector<uint8_t> cells(data + unicode_length, data + size);
  // No picture file is opened on behalf of the input: logo records become plain cells.
  for (size_t at = 0; at + sizeof(TextObject) <= cells.size(); at += sizeof(TextObject)) {
    uint8_t& face = cells[at + offsetof(TextObject, face)];
    if (IsLogoFace(face)) face = 1;
  }

  g_PageStore.ResetAllLines();
  g_PageStore.ResetCursor();
  g_PageType = flags & 4 ? 5 : 0;
  pf::SetClipboardOwnerTitleForTest(flags & 1 ? kCellFormatOwner : "");
  if (!pf::OpenClipboard()) return 0;
  pf::EmptyClipboard();
  pf::SetClipboardData(pf::kClipboardText, text.data(), text.size());
  if (flags & 2) pf::SetClipboardData(pf::kClipboardUnicodeText, unicode.data(), unicode.size());
  pf::SetClipboardData(pf::kClipboardDisplayText, cells.data(), cells.size());
  pf::CloseClipboard();
  PasteFromClipboard();
  return 0;
}
