/*
 * Checks that the glyph cache stores renderings, finds them again and gives their memory back. A
 * test writes a rendering at the free end of the face pool and hands it to the cache, which
 * commits the bytes and records an entry number in the text object. Dropping, flushing,
 * invalidating or purging then removes renderings, and compaction closes the gaps they leave.
 * Pool, cache, face slots and page are globals shared by the tests, so the pool guard has to exist
 * before any rendering is written. The last test swaps the stub page for the real page store.
 */
#include "render/page/character_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "render/page/page_store.h"
#include "support/face_pool.h"

namespace {

using namespace testing_support;

// Writes a rendering of `words` words at the free pointer, its body filled with `tag`.
RenderedCharacter* WriteRendering(int words, uint8_t tag, int advance = 10) {
  // The bytes are written but not committed, so the free pointer stays where it is. Adding the
  // rendering to the cache is what claims them; a second call before that would write over the
  // first.
  uint8_t* at = g_FaceMemory.GetFree(nullptr);
  // The fill comes first because the header fields set below lie over the first 8 bytes. Checks on
  // a rendering's body therefore skip bytes 0 to 8.
  std::memset(at, tag, size_t(words) * 2);
  auto* r = reinterpret_cast<RenderedCharacter*>(at);
  r->length_words = uint32_t(words);
  r->advance_x = int16_t(advance);
  r->advance_y = int16_t(-advance / 2);
  return r;
}

// Places a face-like block of `words` words in `slot`, its length at byte 16.
uint8_t* PlaceFaceBlock(int slot, int words, uint8_t tag) {
  // Unlike a rendering, a face block is committed here at once, so the next block or rendering
  // starts behind it.
  uint8_t* at = g_FaceMemory.GetFree(nullptr);
  std::memset(at, tag, size_t(words) * 2);
  uint32_t w = uint32_t(words);
  // The length overwrites four tag bytes, which is why later checks of these blocks skip bytes 16
  // to 20.
  std::memcpy(at + 16, &w, 4);
  g_FaceSlots[slot].data = at;
  g_FaceSlots[slot].length = words;
  // Lengths are kept in 16-bit words, while the pool counts bytes: 40 words take 80 bytes.
  g_FaceMemory.CommitBytes(words * 2);
  return at;
}

// Tells whether a block still carries its tag after a move. The skipped range is half open, so 16
// and 20 leave out bytes 16, 17, 18 and 19.
bool BlockHolds(const uint8_t* block, int words, uint8_t tag, size_t skip_from, size_t skip_to) {
  for (size_t i = 0; i < size_t(words) * 2; ++i)
    if ((i < skip_from || i >= skip_to) && block[i] != tag) return false;
  return true;
}

class CharacterCache : public ::testing::Test {
 protected:
  // Each object is allocated on its own, so the raw pointers given to the page stay valid when the
  // vector grows. An object has to be listed on the page for the cache to reach it when entries
  // are dropped or renumbered.
  TextObject& NewObject(int face = 1) {
    objects.push_back(std::make_unique<TextObject>(MakeTextObject(face, 'A', 20)));
    pool.page.objects.push_back(objects.back().get());
    return *objects.back();
  }
  void AddRendering(TextObject& o, int variant, int words, uint8_t tag) {
    g_CharacterCache.Add(o, variant, WriteRendering(words, tag));
  }
  FacePoolGuard pool;
  std::vector<std::unique_ptr<TextObject>> objects;
};

TEST_F(CharacterCache, AddFindAndMetrics) {
  TextObject& o = NewObject();
  int32_t before = g_FaceMemory.FreeBytes();
  AddRendering(o, kVariantEdge, 20, 7);
  ASSERT_NE(o.cacheEntry, 0);
  // 20 words are 40 bytes, claimed from the pool by the add itself.
  EXPECT_EQ(g_FaceMemory.FreeBytes(), before - 40);
  EXPECT_EQ(g_CharacterCache.Find(o.cacheEntry, kVariantFace), nullptr);
  ASSERT_NE(g_CharacterCache.Find(o.cacheEntry, kVariantEdge), nullptr);
  int advance = 0, move = 0;
  // The face rendering is missing: the edge rendering's values are reported.
  ASSERT_TRUE(g_CharacterCache.GetMetrics(o.cacheEntry, &advance, &move));
  EXPECT_EQ(advance, 10);
  // The rendering was written with advance_y = -10 / 2 = -5, and the metrics report it with the
  // sign turned round.
  EXPECT_EQ(move, 5);
  EXPECT_FALSE(g_CharacterCache.GetMetrics(0, &advance, &move));
  // The first rendering gets item 1, since item 0 is reserved; an empty cache therefore counts one
  // item.
  EXPECT_EQ(g_CharacterCache.GetItemNumber(o.cacheEntry, kVariantEdge), 1);
  // Remembers the entry's present state. Adding another variant to the same entry afterwards is
  // enough to make it count as changed.
  g_CharacterCache.SaveEntry(o.cacheEntry);
  EXPECT_FALSE(g_CharacterCache.EntryChanged(o.cacheEntry));
  AddRendering(o, kVariantFace, 12, 8);
  EXPECT_TRUE(g_CharacterCache.EntryChanged(o.cacheEntry));
}

TEST_F(CharacterCache, FullItemTableThatCannotRenumberRefusesTheRendering) {
  // 3099 live items: five variants on each of 620 objects, less one.
  for (int i = 0; g_CharacterCache.ItemCount() < kCacheItems; ++i) {
    TextObject& filler = NewObject();
    // The limit is tested in both loops, because the table fills up in the middle of the last
    // object's variants.
    for (int v = 0; v < kCacheVariants && g_CharacterCache.ItemCount() < kCacheItems; ++v)
      AddRendering(filler, v, 2, 1);
  }
  TextObject& o = NewObject();
  // The error is cleared first, so the -1 below can only come from the refused rendering.
  g_GlyphError = 0;
  int32_t free_before = g_FaceMemory.FreeBytes();
  g_CharacterCache.Add(o, kVariantFace, WriteRendering(2, 2));
  EXPECT_EQ(g_GlyphError, -1);
  EXPECT_EQ(g_CharacterCache.ItemCount(), kCacheItems);
  EXPECT_EQ(g_FaceMemory.FreeBytes(), free_before);  // not committed
  EXPECT_EQ(o.cacheEntry, 0);  // no empty entry stays behind for another object to take
}

TEST_F(CharacterCache, FlushDropsTheOldestButKeepsTheTwoNewest) {
  // The expected drops fit the smaller of items - 2 and 31: two items lose none, three lose one,
  // and 99 lose 31 rather than 97.
  const struct { int items, dropped; } cases[] = {{2, 0}, {3, 1}, {99, 31}};
  for (const auto& c : cases) {
    // The cache is cleared while the page still lists living objects. The objects and the page's
    // raw pointers to them then go together, before the next case adds new ones.
    g_CharacterCache.Clear();
    objects.clear();
    pool.page.objects.clear();
    for (int i = 0; i < c.items; ++i) AddRendering(NewObject(), 0, 2, 1);
    // One more than was added, for the reserved item 0.
    ASSERT_EQ(g_CharacterCache.ItemCount(), c.items + 1);
    g_CharacterCache.Flush();
    EXPECT_EQ(g_CharacterCache.ItemCount(), c.items + 1 - c.dropped) << c.items;
    int with_entry = 0;
    // An object whose rendering was flushed has its entry number set back to 0, so counting
    // non-zero entries counts the survivors.
    for (auto& o : objects) with_entry += o->cacheEntry != 0;
    EXPECT_EQ(with_entry, c.items - c.dropped);
    // Entries follow the renumbering: each object finds its own rendering.
    for (auto& o : objects)
      if (o->cacheEntry) {
        EXPECT_NE(g_CharacterCache.Find(o->cacheEntry, 0), nullptr);
      }
  }
}

TEST_F(CharacterCache, InvalidationByChangeBits) {
  // A change of size or face costs both renderings, and edge size or spread just the edge. A
  // change of edge style matters for edge kind 8 but not for kind 4. In the combined case the face
  // bit decides, so nothing is kept.
  const struct {
    uint32_t bits;
    uint8_t edge_kind;
    bool face_kept, edge_kept;
  } cases[] = {
      {kAttrSize, 4, false, false},        {kAttrEdgeStyle, 4, true, true},
      {kAttrEdgeStyle, 8, true, false},    {kAttrEdgeSize, 4, true, false},
      {kAttrEdgeSpread, 4, true, false},   {kAttrByteA, 4, true, true},
      {kAttrFace | kAttrEdgeStyle, 8, false, false},
  };
  for (const auto& c : cases) {
    TextObject& o = NewObject();
    o.edgeKind = c.edge_kind;
    AddRendering(o, kVariantFace, 4, 1);
    AddRendering(o, kVariantEdge, 4, 2);
    // The number is saved because the object's own copy becomes 0 once both renderings are gone,
    // and the lookups below still need it.
    int entry = o.cacheEntry;
    o.changeBits = c.bits;
    g_CharacterCache.Invalidate(o);
    EXPECT_EQ(o.changeBits, 0u);
    EXPECT_EQ(g_CharacterCache.Find(entry, kVariantFace) != nullptr, c.face_kept) << std::hex << c.bits;
    EXPECT_EQ(g_CharacterCache.Find(entry, kVariantEdge) != nullptr, c.edge_kept) << std::hex << c.bits;
    EXPECT_EQ(o.cacheEntry != 0, c.face_kept || c.edge_kept);
  }
}

TEST_F(CharacterCache, NewEntryWithoutForceAndWithForce) {
  // Entry 0 means no entry, so kCacheEntries - 1 objects fill the table.
  for (int e = 1; e < kCacheEntries; ++e) AddRendering(NewObject(), 0, 2, 1);
  EXPECT_EQ(g_CharacterCache.NewEntry(false), 0);
  // With force, a full table is flushed to make room. That costs 31 objects their entries, which
  // the count below confirms.
  int e = g_CharacterCache.NewEntry(true);
  EXPECT_GT(e, 0);
  int kept = 0;
  for (auto& o : objects) kept += o->cacheEntry != 0;
  EXPECT_EQ(kept, kCacheEntries - 1 - 31);
}

TEST_F(CharacterCache, ResetOnlyMovesNothing) {
  TextObject& o = NewObject();
  AddRendering(NewObject(), 0, 8, 1);
  AddRendering(o, 0, 8, 2);
  // objects[0] is o and objects[1] the temporary one added first, so its rendering lies below o's.
  // Dropping it leaves a gap under o that a moving pass would close; an unchanged address shows
  // that the reset moved nothing.
  g_CharacterCache.DropEntry(objects[1]->cacheEntry);
  RenderedCharacter* r = g_CharacterCache.Find(o.cacheEntry, 0);
  EXPECT_FALSE(g_CharacterCache.CompactPool(kCompactReset));
  EXPECT_EQ(g_CharacterCache.Find(o.cacheEntry, 0), r);
}

TEST_F(CharacterCache, CompactionOfAMixedPoolKeepsEverySlotAndEntry) {
  // Faces, a texture, logos and renderings interleaved as pages bring them.
  TypefaceSpec spec;
  spec.name = "Mixed";
  spec.design_height = 100;
  spec.glyphs = {SquareGlyph('A', 0, 0, 50, 50, 60)};
  std::vector<uint8_t> face = BuildTypeface(spec);
  std::string host = WriteFixture("Mixed.FAC", face);
  g_FaceMemory.SetFacePath(0, LibraryPath(host).c_str());
  ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  PlaceFaceBlock(25, 40, 0x25);   // texture 1
  PlaceFaceBlock(33, 30, 0x33);   // logo 1
  std::vector<TextObject*> live;
  for (int i = 0; i < 60; ++i) {
    TextObject& o = NewObject();
    // Sizes run from 6 to 10 words and the tag is the object's index, so a rendering moved to a
    // wrong place or mixed up with another is noticed.
    AddRendering(o, 0, 6 + i % 5, uint8_t(i));
    if (i % 3) live.push_back(&o);
    if (i == 20) PlaceFaceBlock(34, 50, 0x34);  // logo 2, loaded behind renderings
    if (i == 40) PlaceFaceBlock(26, 12, 0x26);  // texture 2
  }
  // Drop every third rendering and logo 1.
  int32_t dropped = 30 * 2;
  for (int i = 0; i < 60; i += 3) {
    // Twenty renderings go, 160 words or 320 bytes together. With the 60 bytes of logo 1 the pass
    // has to win 380 bytes.
    dropped += (6 + i % 5) * 2;
    g_CharacterCache.DropEntry(objects[size_t(i)]->cacheEntry);
  }
  g_FaceMemory.ReleaseLogo(1);

  int32_t free_before = g_FaceMemory.FreeBytes();
  EXPECT_TRUE(g_CharacterCache.CompactPool(kCompactFresh));
  EXPECT_EQ(g_FaceMemory.FreeBytes(), free_before + dropped);
  // The used part and the free part must still add up to the whole pool after the move.
  EXPECT_EQ(g_FaceMemory.GetFree(nullptr) - g_FaceMemory.PoolBase() + g_FaceMemory.FreeBytes(),
            g_FaceMemory.PoolSize());
  EXPECT_FALSE(g_CharacterCache.CompactPool(kCompactFresh));  // nothing more to win

  // The typeface was loaded first, with nothing below it, so compaction has no reason to move it.
  EXPECT_EQ(g_FaceSlots[0].data, g_FaceMemory.PoolBase());
  EXPECT_EQ(std::memcmp(g_FaceSlots[0].data, face.data(), face.size()), 0);
  EXPECT_NE(g_FaceMemory.FindGlyph(1, 'A'), nullptr);
  EXPECT_TRUE(BlockHolds(g_FaceSlots[25].data, 40, 0x25, 16, 20));
  EXPECT_TRUE(BlockHolds(g_FaceSlots[34].data, 50, 0x34, 16, 20));
  EXPECT_TRUE(BlockHolds(g_FaceSlots[26].data, 12, 0x26, 16, 20));
  EXPECT_EQ(g_FaceSlots[33].data, nullptr);
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i % 3 == 0) continue;
    RenderedCharacter* r = g_CharacterCache.Find(objects[i]->cacheEntry, 0);
    ASSERT_NE(r, nullptr);
    int words = 6 + int(i % 5);
    EXPECT_EQ(int(r->length_words), words);
    EXPECT_TRUE(BlockHolds(reinterpret_cast<uint8_t*>(r), words, uint8_t(i), 0, 8)) << i;
  }
}

TEST_F(CharacterCache, StepwiseCompactionEndsWhereAFullPassEnds) {
  for (int i = 0; i < 10; ++i) AddRendering(NewObject(), 0, 4, uint8_t(i));
  for (int i = 0; i < 10; i += 2) g_CharacterCache.DropEntry(objects[size_t(i)]->cacheEntry);
  int32_t free_before = g_FaceMemory.FreeBytes();
  // The fresh bit starts a new pass and the step bit limits it to one step. Later calls leave out
  // the fresh bit, as it would start the pass over.
  g_CharacterCache.CompactPool(kCompactFresh | kCompactStepBit);
  int calls = 1;
  while (!g_CharacterCache.CompactPool(kCompactStepBit) && calls < 1000) ++calls;
  EXPECT_LT(calls, 1000);
  // Five dropped renderings of 4 words give back 8 bytes each, 40 in all.
  EXPECT_EQ(g_FaceMemory.FreeBytes(), free_before + 5 * 8);
  for (int i = 1; i < 10; i += 2)
    EXPECT_TRUE(BlockHolds(reinterpret_cast<uint8_t*>(g_CharacterCache.Find(objects[size_t(i)]->cacheEntry, 0)), 4,
                           uint8_t(i), 0, 8));
}

// A fresh pass over a pool the last pass left compact may end at once, but
// only while nothing was dropped since; a drop behind a stepping pass's cursor
// leaves the pool uncompacted at its end.
TEST_F(CharacterCache, AFreshPassGainsWhatWasDroppedSinceThePoolWasCompact) {
  for (int i = 0; i < 10; ++i) AddRendering(NewObject(), 0, 4, uint8_t(i));
  // The logo lies between renderings 9 and 10, so releasing it later leaves a 60-byte gap below a
  // live rendering.
  PlaceFaceBlock(33, 30, 0x33);
  AddRendering(NewObject(), 0, 4, 10);
  g_CharacterCache.CompactPool(kCompactFresh);
  EXPECT_FALSE(g_CharacterCache.CompactPool(kCompactFresh));

  int32_t free_before = g_FaceMemory.FreeBytes();
  g_CharacterCache.DropEntry(objects[5]->cacheEntry);
  EXPECT_TRUE(g_CharacterCache.CompactPool(kCompactFresh));
  EXPECT_EQ(g_FaceMemory.FreeBytes(), free_before + 8);

  free_before = g_FaceMemory.FreeBytes();
  g_FaceMemory.ReleaseLogo(1);
  EXPECT_TRUE(g_CharacterCache.CompactPool(kCompactFresh));
  EXPECT_EQ(g_FaceMemory.FreeBytes(), free_before + 60);

  free_before = g_FaceMemory.FreeBytes();
  g_CharacterCache.CompactPool(kCompactFresh | kCompactStepBit);
  // These steps carry the cursor past the lowest rendering before it is dropped, so the running
  // pass cannot win that gap.
  for (int i = 0; i < 8; ++i) g_CharacterCache.CompactPool(kCompactStepBit);
  g_CharacterCache.DropEntry(objects[0]->cacheEntry);  // the lowest block: behind the cursor
  EXPECT_FALSE(g_CharacterCache.CompactPool(kCompactContinue));  // the pass ends past it
  EXPECT_TRUE(g_CharacterCache.CompactPool(kCompactFresh));
  EXPECT_EQ(g_FaceMemory.FreeBytes(), free_before + 8);
  for (int i = 1; i < 11; ++i) {
    if (i == 5) continue;
    EXPECT_TRUE(BlockHolds(reinterpret_cast<uint8_t*>(g_CharacterCache.Find(objects[size_t(i)]->cacheEntry, 0)), 4,
                           uint8_t(i), 0, 8))
        << i;
  }
}

TEST_F(CharacterCache, ReclaimFlushesWhenCompactionWinsNothing) {
  // Nothing is dropped between the adds, so there are no gaps to close and memory can be won only
  // by flushing renderings.
  for (int i = 0; i < 40; ++i) AddRendering(NewObject(), 0, 4, 1);
  int32_t free_before = g_FaceMemory.FreeBytes();
  EXPECT_TRUE(g_CharacterCache.Reclaim(true));
  EXPECT_GT(g_FaceMemory.FreeBytes(), free_before);
  // Without permission to flush, the call depends on compaction alone, which finds nothing after
  // the reclaim just done.
  EXPECT_FALSE(g_CharacterCache.Reclaim(false));
}

TEST_F(CharacterCache, ClearResetsThePreparation) {
  AddRendering(NewObject(), 0, 4, 1);
  int resets = pool.page.resets;
  g_CharacterCache.Clear();
  EXPECT_EQ(pool.page.resets, resets + 1);
  EXPECT_EQ(g_CharacterCache.ItemCount(), 1);
}

}  // namespace

namespace {

TEST(CacheAndPageStore, RemovedCellsDropTheirEntriesAndPurgesSeeThePage) {
  testing_support::FacePoolGuard pool;
  ASSERT_NE(pool.PageWalker(), nullptr);
  // Points the cache at the real page's cells, so that a purge can see which entries are still
  // held.
  SetCacheTextObjects(pool.PageWalker());
  g_PageStore.ClearPage();
  TextObject* kept = g_PageStore.GetOrAllocateTextObject(3, 1);
  TextObject* removed = g_PageStore.GetOrAllocateTextObject(3, 2);
  ASSERT_TRUE(kept && removed);
  kept->face = removed->face = 1;
  g_CharacterCache.Add(*kept, 0, WriteRendering(4, 1));
  g_CharacterCache.Add(*removed, 0, WriteRendering(4, 2));
  // Clearing the cell resets its entry number, so the number is kept for the lookup afterwards.
  const int removed_entry = removed->cacheEntry;
  g_PageStore.ClearCell(removed);
  EXPECT_EQ(g_CharacterCache.Find(removed_entry, 0), nullptr);
  // An entry no cell holds any more is dropped by a purge; the kept one stays.
  TextObject stray = testing_support::MakeTextObject(1, 'A', 20);
  g_CharacterCache.Add(stray, 0, WriteRendering(4, 3));
  g_CharacterCache.Purge();
  EXPECT_EQ(g_CharacterCache.Find(stray.cacheEntry, 0), nullptr);
  EXPECT_NE(g_CharacterCache.Find(kept->cacheEntry, 0), nullptr);
  // The page is emptied while the pool guard still lives, so no cell keeps an entry beyond the
  // pool it refers to.
  g_PageStore.ClearPage();
}

}  // namespace
