// The page store's and page reader's calls into the rest of the renderer.
// Parts registered by the frame side, or not in the library yet, keep a
// stand-in that does the least that keeps the page consistent.
#include <cstring>

#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"

namespace {

// Store hooks.
void DropCacheEntry(uint16_t entry) { g_CharacterCache.DropEntry(entry); }
void ReleaseLogo(int logo) { g_FaceMemory.ReleaseLogo(logo); }
void NoLayout(int, int) {}
void MarkLinesFrom(int row) { g_PageStore.MarkLinesChangedFrom(row); }
void NoRowStates() {}
int SameColumn(BidiOrder*, int, int column) { return column; }

// The character cache walks the page's cells through this.
class PageCells : public CacheTextObjects {
 public:
  void ResetPreparation() override { g_PageStore.glyph_prep = GlyphPrepState(); }
  void ForEachTextObject(void (*visit)(TextObject& object, void* context), void* context) override {
    for (int n = 1; n <= kBlockCount; ++n) {
      if (ObjectBlock* block = g_PageStore.GetBlock(n)) {
        for (TextObject& cell : block->cells) visit(cell, context);
      }
    }
  }
};
PageCells g_page_cells;
struct RegisterPageCells {
  RegisterPageCells() { SetCacheTextObjects(&g_page_cells); }
} g_register_page_cells;

// Reader links.
void Nothing() {}
void ClearGlyphBuffers() {}
void CompactFaces(int flags) { CompactFaceMemory(flags); }
char* FacePath(int slot) { return slot >= 0 && slot < kFaceSlotCount ? g_FaceSlots[slot].path : nullptr; }
bool FaceHasData(int slot) { return slot >= 0 && slot < kFaceSlotCount && g_FaceSlots[slot].data != nullptr; }
void UnloadFace(int slot) { g_FaceMemory.UnloadFace(slot); }
void UnloadLogos() { g_FaceMemory.UnloadLogos(); }
void LoadTypefaceSlot(int slot, const char* extension) {
  if (g_FaceMemory.LoadTypefaceFile(slot, extension)) {
    for (int row = kPageRows - 1; row >= 0; --row) g_PageStore.MarkLineChanged(row, 1);
  }
}
void ReloadLogo(int slot) {
  char path[kFacePathChars];
  std::memcpy(path, g_FaceSlots[slot].path, sizeof(path));
  path[kFacePathChars - 1] = 0;
  g_FaceMemory.LoadLogoImage(path, slot);
}
uint8_t* PoolFree(int32_t* free_bytes) { return g_FaceMemory.GetFree(free_bytes); }
void PoolCommit(int32_t bytes) { g_FaceMemory.CommitBytes(bytes); }
// The face name of a header in page data: the long name `value at byte 32`
// words in when that is set, else the 16 characters at the start; never read
// past the data.
void CopyFaceNameWithin(char* name, const uint8_t* data, int64_t bytes) {
  int64_t start = 0;
  int64_t limit = 16;
  if (bytes >= 36) {
    const uint32_t words = data[32] | data[33] << 8 | data[34] << 16 | static_cast<uint32_t>(data[35]) << 24;
    if (words != 0) {
      start = static_cast<int64_t>(words) * 2;
      limit = kFacePathChars - 1;
    }
  }
  for (int64_t i = 0; i < limit && start + i < bytes && data[start + i] != 0; ++i) name[i] = static_cast<char>(data[start + i]);
}

void AdoptSlotData(int slot, uint8_t* data, int32_t words, bool name_from_header) {
  if (slot < 0 || slot >= kFaceSlotCount) return;
  FaceSlot& s = g_FaceSlots[slot];
  s.data = data;
  s.length = words;
  std::memset(s.name, 0, sizeof(s.name));
  if (name_from_header) CopyFaceNameWithin(s.name, data, static_cast<int64_t>(words) * 2);
}

// The frame side registers its colour boxes, video window and background.
int NoBoxes() { return 0; }
void NoBox(const PageBoxSpec&) {}
void NoWindow(const PageVideoWindowSpec&) {}
void NoWindowValues(const int16_t*) {}
void NoWindowColors(const TextColor&, const TextColor&) {}
void NoPalette(int, const TextColor&) {}
TextColor NoPaletteColor(int) { return TextColor{}; }

// Styles stand in here until the layout's default text objects register.
TextObject g_styles[61];
TextObject* StyleObject(int n) { return n >= 0 && n <= 60 ? &g_styles[n] : nullptr; }
void CaptureStyle(int n) {
  if (TextObject* style = StyleObject(n)) g_PageStore.ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, style);
}
const uint8_t* FaceData(int slot, int32_t* words) {
  *words = 0;
  if (slot < 0 || slot >= kFaceSlotCount || g_FaceSlots[slot].data == nullptr) return nullptr;
  *words = g_FaceSlots[slot].length;
  return g_FaceSlots[slot].data;
}
void NoBackground(const char*, int) {}

// First line of a text block, 0 when none.
int FirstLineOfBlock(int block_id) {
  for (int row = 0; row < kPageRows; ++row) {
    if (g_PageStore.GetLine(row)->blockId == block_id) return row;
  }
  return 0;
}

}  // namespace

PageStoreHooks g_PageStoreHooks = {DropCacheEntry, ReleaseLogo, NoLayout,  MarkLinesFrom,
                                   NoRowStates,    SameColumn,  nullptr,   RestoreCurrentAttributes};

PageReaderLinks g_PageReaderLinks = {
    ResetCharacterCache, ClearGlyphBuffers, CompactFaces,     FacePath,
    FaceHasData,         UnloadFace,        UnloadLogos,      LoadTypefaceSlot,
    ReloadLogo,          PoolFree,          PoolCommit,       AdoptSlotData,
    Nothing,             NoBoxes,           NoBox,            Nothing,
    NoWindow,            NoWindowValues,    NoWindowColors,   NoPalette,
    CaptureStyle,        Nothing,           NoBackground,     Nothing,
    Nothing,             Nothing,           FirstLineOfBlock, FaceData,
    StyleObject,         NoPaletteColor,
};
