// The character cache: renderings of the page's characters, kept in the face
// pool behind the faces and indexed per text object, and the moving compaction
// of the whole pool.
#pragma once
#include <cstdint>

#include "render/page/rendered_character.h"

struct TextObject;

enum CacheVariant : int {
  kVariantFace = 0,
  kVariantEdge = 1,
  kVariantUnused = 2,
  kVariantUnderline = 3,
  kVariantBar = 4,
  kCacheVariants = 5,
};

constexpr int kCacheItems = 3100;    // item 0 is never used
constexpr int kCacheEntries = 1024;  // entry 0 is never used

struct CharacterCacheEntry {
  int16_t items[kCacheVariants];  // item numbers, 0 = none
};
static_assert(sizeof(CharacterCacheEntry) == 10);

// Compaction flags.
enum : int {
  kCompactContinue = 0,
  kCompactFresh = 1,
  kCompactStepBit = 2,
  kCompactReset = 3,
};

extern int32_t g_GlyphError;

// Reaches the page store: the drop of the preparation state when the cache is
// cleared, and the walk over the text objects that hold cache entries. The page
// side registers it; without it the cache sees no text objects.
class CacheTextObjects {
 public:
  virtual ~CacheTextObjects() = default;
  virtual void ResetPreparation() = 0;
  // Calls visit for every text object of every block in use.
  virtual void ForEachTextObject(void (*visit)(TextObject& object, void* context), void* context) = 0;
};
void SetCacheTextObjects(CacheTextObjects* objects);
CacheTextObjects* GetCacheTextObjects();

class CCharacterCache {
 public:
  CCharacterCache();
  virtual ~CCharacterCache() = default;

  void Clear();
  RenderedCharacter* Find(int entry, int variant) const;
  int GetItemNumber(int entry, int variant) const;
  bool GetMetrics(int entry, int* advance, int* vertical_move) const;
  int NewEntry(bool force);
  void Add(TextObject& object, int variant, RenderedCharacter* block);
  void Invalidate(TextObject& object);
  void DropEntry(int entry);
  bool Reclaim(bool allow_flush);
  void Flush();
  bool Renumber();
  void Purge();
  bool CompactPool(int flags);
  void SaveEntry(int entry);
  bool EntryChanged(int entry) const;

  int ItemCount() const { return item_count_; }
  RenderedCharacter* Item(int n) const { return items_[n]; }
  const CharacterCacheEntry& Entry(int n) const { return entries_[n]; }
  // Test and repair access: sets an item pointer directly.
  void SetItem(int n, RenderedCharacter* block);

 private:
  void DropItem(int item);
  int32_t compaction_active_ = 0;
  uint8_t* cursor_ = nullptr;
  uint8_t* next_rendering_ = nullptr;
  uint8_t* next_face_ = nullptr;
  int32_t candidate_slot_ = 0;
  int32_t scan_index_ = 0;
  int32_t item_count_ = 1;
  int32_t saved_[kCacheVariants] = {};
  RenderedCharacter* items_[kCacheItems] = {};
  CharacterCacheEntry entries_[kCacheEntries] = {};
};

extern CCharacterCache g_CharacterCache;

bool CompactFaceMemory(int flags);
void ResetCharacterCache();
