// Ties the face pool and the character cache to the page store: the cache sees
// the page's text objects, and the store drops cache entries and logos of the
// cells it removes.
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"

namespace {

void (*g_reset_preparation)() = nullptr;

class PageStoreTextObjects : public CacheTextObjects {
 public:
  void ResetPreparation() override {
    if (g_reset_preparation) g_reset_preparation();
  }
  void ForEachTextObject(void (*visit)(TextObject&, void*), void* context) override {
    for (int n = 1; n <= kBlockCount; ++n) {
      if (!g_PageStore.IsBlockInUse(n)) continue;
      ObjectBlock* block = g_PageStore.GetBlock(n);
      if (!block) continue;
      for (TextObject& cell : block->cells) visit(cell, context);
    }
  }
};

void DropCacheEntry(uint16_t entry) { g_CharacterCache.DropEntry(entry); }
void ReleaseLogo(int logo) { g_FaceMemory.ReleaseLogo(logo); }

}  // namespace

void SetPreparationReset(void (*reset)()) { g_reset_preparation = reset; }

CacheTextObjects* DefaultCacheTextObjects() {
  static PageStoreTextObjects page;
  g_PageStoreHooks.drop_cache_entry = &DropCacheEntry;
  g_PageStoreHooks.release_logo = &ReleaseLogo;
  return &page;
}
