// Page streams come from outside (page files, pages handed over in memory):
// every byte sequence must parse without a fault.
#include <cstddef>
#include <cstdint>

#include "render/frame/video_format.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"

namespace {

void NoLoad(int, const char*) {}
void NoReload(int) {}
void NoBackground(const char*, int) {}

bool Prepare() {
  g_Prompts = g_PromptTable;
  // No file is opened on behalf of the input.
  g_PageReaderLinks.load_typeface_slot = NoLoad;
  g_PageReaderLinks.reload_logo = NoReload;
  g_PageReaderLinks.load_background = NoBackground;
  g_ScreenLines = 576;
  g_ScreenColumns = 720;
  g_PixelWidth = 17;
  g_PageStore.ClearAll();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = Prepare();
  (void)prepared;
  g_FaceMemory.Allocate(1);  // a small pool, emptied for every input
  ResetCharacterCache();
  g_PageStore.ResetAllLines();
  g_PageStore.ResetCursor();
  g_PageType = 0;
  // The first byte picks the read flags (keep variables, stop on a setup name).
  const uint32_t flags = size > 0 ? (data[0] & 6u) : 0;
  PageStreamState stream;
  stream.SetMemory(data, size);
  g_PageStore.ParseStream(&stream, size > 0 ? data[0] & 1 : 0, flags);
  return 0;
}
