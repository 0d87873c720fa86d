/*
 * Keeps the rendered characters of text objects, stored beside the faces in one memory pool. A
 * text object names an entry, the entry holds an item number per variant, and items_ turns that
 * number into the block's address; 0 means none in both numbers. Dropping a rendering only clears
 * references: its bytes come back when CompactPool slides the remaining blocks down and releases
 * the tail. Reclaim compacts first and flushes the oldest renderings only if that frees nothing.
 * Items must stay in rising address order, because compaction walks them by number.
 */
#include "render/page/character_cache.h"

#include <cstring>

#include "render/page/face_memory.h"
#include "render/page/text_object.h"

CCharacterCache g_CharacterCache;
// Add sets this to -1 when it finds no entry or item number for a rendering; nothing in the cache
// clears it.
int32_t g_GlyphError = 0;

namespace {

CacheTextObjects* g_text_objects = nullptr;

// Each of these bits empties the whole entry, while the edge bits below can cost only the edge
// variant.
constexpr uint32_t kDropAllVariants = kAttrSpread | kAttrRotation | kAttrFace | kAttrCode | kAttrSize |
                                      kAttrAspect | kAttrSlant;  // 0x4FC0
constexpr uint32_t kEdgeBits = kAttrEdgeSpread | kAttrEdgeKind | kAttrEdgeStyle | kAttrEdgeSize;  // 0x2038
constexpr uint32_t kDropEdgeBits = kAttrEdgeSpread | kAttrEdgeKind | kAttrEdgeSize;              // 0x2028

// The pool as the last whole compaction pass left it, compact: while no
// rendering was dropped or added and the faces and the free pointer stayed,
// a fresh pass would move nothing and gain nothing.
struct CompactPool {
  bool valid = false;
  uint32_t drops = 0;
  int32_t items = 0;
  const uint8_t* free = nullptr;
  const uint8_t* data[kFaceSlotCount] = {};
  int32_t length[kFaceSlotCount] = {};
};
CompactPool g_compact;
uint32_t g_drops = 0;  // renderings dropped since the library was loaded

void NoteCompact(int32_t items) {
  g_compact.valid = true;
  g_compact.drops = g_drops;
  g_compact.items = items;
  g_compact.free = g_FaceMemory.GetFree(nullptr);
  for (int s = 0; s < kFaceSlotCount; ++s) {
    g_compact.data[s] = g_FaceSlots[s].data;
    g_compact.length[s] = g_FaceSlots[s].length;
  }
}

bool StillCompact(int32_t items) {
  // Adding raises the item count and dropping raises g_drops, so the two together catch changes
  // that leave the free pointer and the faces alike.
  if (!g_compact.valid || g_compact.drops != g_drops || g_compact.items != items ||
      g_compact.free != g_FaceMemory.GetFree(nullptr))
    return false;
  for (int s = 0; s < kFaceSlotCount; ++s)
    if (g_compact.data[s] != g_FaceSlots[s].data || g_compact.length[s] != g_FaceSlots[s].length) return false;
  return true;
}

bool EntryEmpty(const CharacterCacheEntry& e) {
  for (int16_t n : e.items)
    if (n) return false;
  return true;
}

}  // namespace

void SetCacheTextObjects(CacheTextObjects* objects) { g_text_objects = objects; }
CacheTextObjects* GetCacheTextObjects() { return g_text_objects; }

CCharacterCache::CCharacterCache() = default;

void CCharacterCache::Clear() {
  if (g_text_objects) g_text_objects->ResetPreparation();
  ++g_drops;
  std::memset(items_, 0, sizeof(items_));
  std::memset(entries_, 0, sizeof(entries_));
  item_count_ = 1;
}

// The address holds only until a compaction moves the block, so it has to be looked up again
// afterwards.
RenderedCharacter* CCharacterCache::Find(int entry, int variant) const {
  if (entry <= 0 || entry >= kCacheEntries || variant < 0 || variant >= kCacheVariants) return nullptr;
  int n = entries_[entry].items[variant];
  return n > 0 && n < kCacheItems ? items_[n] : nullptr;
}

int CCharacterCache::GetItemNumber(int entry, int variant) const {
  if (entry <= 0 || entry >= kCacheEntries || variant < 0 || variant >= kCacheVariants) return 0;
  return entries_[entry].items[variant];
}

bool CCharacterCache::GetMetrics(int entry, int* advance, int* vertical_move) const {
  if (entry <= 0 || entry >= kCacheEntries) return false;
  for (int16_t n : entries_[entry].items) {
    if (!n) continue;
    const RenderedCharacter* r = n > 0 && n < kCacheItems ? items_[n] : nullptr;
    if (!r) return false;
    if (advance) *advance = r->advance_x;
    if (vertical_move) *vertical_move = -r->advance_y;
    return true;
  }
  return false;
}

// The entry returned is not reserved: it counts as free until an item number is stored in it.
// Entry 0 is never given out.
int CCharacterCache::NewEntry(bool force) {
  for (int attempt = 0;; ++attempt) {
    for (int e = 1; e < kCacheEntries; ++e)
      if (EntryEmpty(entries_[e])) return e;
    if (!force) return 0;
    // Each flush drops the oldest renderings; once nothing is left to flush a
    // purge frees the entries no text object holds, and then we give up.
    if (item_count_ >= 4) {
      Flush();
    } else if (attempt < kCacheItems) {
      Purge();
      attempt = kCacheItems;
    } else {
      return 0;
    }
  }
}

void CCharacterCache::DropItem(int item) {
  if (item > 0 && item < kCacheItems && items_[item]) {
    // The hole stays in items_, and item_count_ stays as it was, until Renumber closes it.
    items_[item] = nullptr;
    ++g_drops;
  }
}

void CCharacterCache::SetItem(int n, RenderedCharacter* block) {
  items_[n] = block;
  ++g_drops;
}

void CCharacterCache::Add(TextObject& object, int variant, RenderedCharacter* block) {
  if (variant < 0 || variant >= kCacheVariants || !block) return;
  bool new_entry = false;
  if (object.cacheEntry == 0 || object.cacheEntry >= kCacheEntries) {
    object.cacheEntry = uint16_t(NewEntry(true));
    new_entry = true;
  }
  // At the limit, Renumber makes room by closing holes; with no hole left the rendering is refused
  // and not committed.
  if (object.cacheEntry == 0 || (item_count_ >= kCacheItems && !Renumber())) {
    g_GlyphError = -1;
    // An entry left empty would read as free and could be handed to another
    // text object while this one still names it.
    if (object.cacheEntry && (new_entry || EntryEmpty(entries_[object.cacheEntry]))) object.cacheEntry = 0;
    return;
  }
  CharacterCacheEntry& e = entries_[object.cacheEntry];
  DropItem(e.items[variant]);  // a replaced rendering can no longer be reached
  // New blocks take the highest number, as CompactPool expects numbers to rise with addresses.
  items_[item_count_] = block;
  g_FaceMemory.CommitBlock(reinterpret_cast<const uint8_t*>(block));
  e.items[variant] = int16_t(item_count_);
  ++item_count_;
}

void CCharacterCache::Invalidate(TextObject& object) {
  const uint32_t bits = object.changeBits;
  const int entry = object.cacheEntry;
  if (bits == 0 && entry == 0) return;
  if (entry > 0 && entry < kCacheEntries) {
    if (bits & kDropAllVariants) {
      DropEntry(entry);
    } else {
      uint32_t b = bits & kEdgeBits;
      // A style change alone matters only when the bit of value 8 is set in edgeKind, where it is
      // treated as a change of kind. With edgeKind 1 the style bit is not among kDropEdgeBits, so
      // the edge rendering stays.
      if (b == kAttrEdgeStyle && (object.edgeKind & 8)) b = kAttrEdgeKind;
      if (b & kDropEdgeBits) {
        CharacterCacheEntry& e = entries_[entry];
        DropItem(e.items[kVariantEdge]);
        e.items[kVariantEdge] = 0;
      }
    }
    // An emptied entry is free; the text object takes a fresh one when rebuilt.
    if (EntryEmpty(entries_[entry])) object.cacheEntry = 0;
  } else if (entry >= kCacheEntries) {
    object.cacheEntry = 0;
  }
  object.changeBits = 0;
}

void CCharacterCache::DropEntry(int entry) {
  if (entry <= 0 || entry >= kCacheEntries) return;
  for (int16_t& n : entries_[entry].items) {
    DropItem(n);
    n = 0;
  }
}

bool CCharacterCache::Reclaim(bool allow_flush) {
  if (CompactPool(kCompactContinue)) return true;
  for (;;) {
    // Flush brings item_count_ down each time, so the loop ends at the latest when the count falls
    // below 4.
    if (CompactPool(kCompactFresh)) return true;
    if (!allow_flush || item_count_ < 4) return false;
    Flush();
  }
}

void CCharacterCache::Flush() {
  // The two highest numbers are kept and at most 32 are cleared, the unused item 0 among them. A
  // count of 10 clears items 0 to 7; items 8 and 9 then become 1 and 2, and the count 3.
  int n = item_count_ - 2;
  if (n <= 0) return;
  if (n > 32) n = 32;
  for (int i = 0; i < n; ++i) items_[i] = nullptr;
  ++g_drops;
  // Entries must lose the dropped numbers first, so that Purge can see which of them are now
  // empty.
  Renumber();
  Purge();
}

bool CCharacterCache::Renumber() {
  static int16_t mapping[kCacheItems];
  mapping[0] = 0;
  int next = 1;
  for (int i = 1; i < kCacheItems; ++i) {
    if (items_[i]) {
      // next never passes i, so items move down over the holes and keep their order.
      items_[next] = items_[i];
      mapping[i] = int16_t(next++);
    } else {
      mapping[i] = 0;
    }
  }
  item_count_ = next;
  // A full table has no hole, so every number already maps to itself and the entries need no
  // update.
  if (item_count_ == kCacheItems) return false;
  for (int i = next; i < kCacheItems; ++i) items_[i] = nullptr;
  for (CharacterCacheEntry& e : entries_)
    for (int16_t& n : e.items) n = n > 0 && n < kCacheItems ? mapping[n] : 0;
  CompactPool(kCompactReset);
  return true;
}

void CCharacterCache::Purge() {
  static uint8_t used[kCacheEntries];
  std::memset(used, 0, sizeof(used));
  struct Context {
    CCharacterCache* cache;
    uint8_t* used;
  } context{this, used};
  if (g_text_objects) {
    g_text_objects->ForEachTextObject(
        [](TextObject& object, void* p) {
          auto* c = static_cast<Context*>(p);
          int e = object.cacheEntry;
          if (e == 0) return;
          if (e < kCacheEntries && !EntryEmpty(c->cache->entries_[e])) {
            c->used[e] = 1;
          } else {
            object.cacheEntry = 0;
          }
        },
        &context);
  }
  // Without registered text objects no entry is marked as used, and all are dropped.
  for (int e = kCacheEntries - 1; e >= 0; --e)
    if (!used[e]) DropEntry(e);
  CompactPool(kCompactReset);
}

bool CCharacterCache::CompactPool(int flags) {
  uint8_t* const base = g_FaceMemory.PoolBase();
  // A continued pass takes up cursor_ and scan_index_ where the last call left them.
  const bool from_base = (flags & kCompactFresh) || !compaction_active_;
  if (from_base) {
    cursor_ = base;
    next_rendering_ = next_face_ = nullptr;
    scan_index_ = 0;
    compaction_active_ = 1;
    if (flags == kCompactReset) return false;
    if (flags == kCompactFresh && StillCompact(item_count_)) return false;
  }
  const bool stepping = (flags & kCompactStepBit) != 0;
  // Within one whole pass nothing else runs: once no face lies above the
  // cursor none will, and the slots need not be searched again.
  bool faces_passed = false;
  for (;;) {
    // The lowest face block at or above the cursor.
    if (!faces_passed && (!next_face_ || next_face_ < cursor_ || g_FaceSlots[candidate_slot_].data != next_face_)) {
      next_face_ = nullptr;
      for (int s = 0; s < kFaceSlotCount; ++s) {
        uint8_t* d = g_FaceSlots[s].data;
        if (d && d >= cursor_ && (!next_face_ || d < next_face_)) {
          next_face_ = d;
          candidate_slot_ = s;
        }
      }
      faces_passed = next_face_ == nullptr && !stepping;
    }
    // The lowest rendering at or above the cursor: items lie in rising address order.
    next_rendering_ = nullptr;
    while (scan_index_ < kCacheItems) {
      uint8_t* r = reinterpret_cast<uint8_t*>(items_[scan_index_]);
      if (r && r >= cursor_) {
        next_rendering_ = r;
        break;
      }
      if (scan_index_ >= item_count_) break;
      ++scan_index_;
      if (stepping) return false;
    }
    // Blocks are taken in address order across both kinds, since moving a higher one first could
    // overwrite a lower one not yet placed.
    const bool face = next_face_ && (!next_rendering_ || next_face_ <= next_rendering_);
    uint8_t* block = face ? next_face_ : next_rendering_;
    if (!block) break;

    uint32_t words;
    if (face) {
      words = uint32_t(g_FaceSlots[candidate_slot_].length);
    } else {
      std::memcpy(&words, block, 4);
    }
    if (words == 0) {  // a block of no length cannot be moved past: forget it
      if (face) {
        g_FaceSlots[candidate_slot_].data = nullptr;
        next_face_ = nullptr;
      } else {
        items_[scan_index_] = nullptr;
        ++g_drops;
      }
      continue;
    }
    // Lengths count 16-bit words. With the cursor at base + 200, a rendering of 80 words found at
    // base + 500 moves down to base + 200 and the cursor goes on to base + 360.
    const size_t bytes = size_t(words) * 2;
    if (block == cursor_) {
      cursor_ += bytes;
    } else {
      // Source and target overlap when the gap is smaller than the block. The owning slot or item
      // must take the new address before the scan goes on.
      std::memmove(cursor_, block, bytes);
      if (face) {
        g_FaceSlots[candidate_slot_].data = cursor_;
        next_face_ = cursor_;
      } else {
        items_[scan_index_] = reinterpret_cast<RenderedCharacter*>(cursor_);
      }
    }
    if (stepping) return false;
  }

  int32_t free_bytes = 0;
  uint8_t* free_pointer = g_FaceMemory.GetFree(&free_bytes);
  bool gained = false;
  if (cursor_ && cursor_ < free_pointer) {
    g_FaceMemory.ReleaseTail(cursor_);
    gained = true;
  }
  cursor_ = base;
  next_rendering_ = next_face_ = nullptr;
  scan_index_ = 0;
  // A pass cut into steps may have seen renderings dropped behind its cursor.
  if (from_base && !stepping) {
    // This has to follow ReleaseTail, because it records the free pointer.
    NoteCompact(item_count_);
  } else {
    g_compact.valid = false;
  }
  return gained;
}

void CCharacterCache::SaveEntry(int entry) {
  // Stored item numbers are not negative, so after saving an invalid entry a comparison with a
  // valid one reports a change.
  for (int v = 0; v < kCacheVariants; ++v)
    saved_[v] = entry > 0 && entry < kCacheEntries ? entries_[entry].items[v] : -1;
}

bool CCharacterCache::EntryChanged(int entry) const {
  if (entry <= 0 || entry >= kCacheEntries) return false;
  // Numbers are compared, not blocks, so a Renumber that shifts them counts as a change too.
  for (int v = 0; v < kCacheVariants; ++v)
    if (entries_[entry].items[v] != saved_[v]) return true;
  return false;
}

// True means the pass released memory at the end of the pool; false can also mean that a stepped
// pass is not finished yet.
bool CompactFaceMemory(int flags) { return g_CharacterCache.CompactPool(flags); }
void ResetCharacterCache() { g_CharacterCache.Clear(); }
