#include "render/frame/twin_renderings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/frame/text_line_drawing.h"
#include "render/frame/video_format.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/page_store.h"
#include "render/page/rendered_character.h"
#include "render/page/substitution.h"
#include "render/page/text_object.h"

bool g_CopyTwinRenderings = true;

namespace {

// A cell's bytes but its cache entry and change bits.
constexpr size_t kEntryAt = offsetof(TextObject, cacheEntry);
constexpr size_t kFormAt = offsetof(TextObject, form);
constexpr size_t kKernAt = offsetof(TextObject, kern);
static_assert(kFormAt == kEntryAt + 2 && kKernAt == offsetof(TextObject, changeBits) + 4);

// More than the rasteriser reserves: with this much free, its first write succeeds.
constexpr int32_t kCopyRoom = 65536;

bool Alike(const TextObject& a, const TextObject& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(&a);
  const auto* q = reinterpret_cast<const uint8_t*>(&b);
  return std::memcmp(p, q, kEntryAt) == 0 && a.form == b.form &&
         std::memcmp(p + kKernAt, q + kKernAt, sizeof(TextObject) - kKernAt) == 0;
}

// What the rasteriser reads besides the cell: the glyph in its loaded face,
// the face's design height and the pixel width.
struct GlyphInputs {
  const uint8_t* glyph = nullptr;
  const uint8_t* face_data = nullptr;
  int32_t face_length = 0;
  int design_height = 0;
  int32_t pixel_width = 0;
  bool operator==(const GlyphInputs& o) const {
    return glyph == o.glyph && face_data == o.face_data && face_length == o.face_length &&
           design_height == o.design_height && pixel_width == o.pixel_width;
  }
};

bool ReadInputs(const TextObject& cell, GlyphInputs* in) {
  const int slot = FindLoadedTypefaceSlot(cell.face);
  if (slot < 0) return false;
  in->glyph = g_FaceMemory.FindGlyph(cell);
  if (!in->glyph) return false;
  in->face_data = g_FaceSlots[slot].data;
  in->face_length = g_FaceSlots[slot].length;
  in->design_height = g_FaceMemory.GetFaceHeight(cell.face);
  in->pixel_width = g_PixelWidth;
  return true;
}

// Typeface glyphs only: logos and substitution texts are built by their own paths.
bool MayHaveTwin(const TextObject& cell) {
  return g_CopyTwinRenderings && cell.face >= 1 && cell.face <= 25 && cell.code != 9 &&
         !IsSubstitutionCode(cell.code) && cell.changeBits == 0;
}

struct Twin {
  const TextObject* cell = nullptr;
  GlyphInputs inputs;
};
constexpr int kTwinSlots = 256;
Twin g_twins[kTwinSlots];

// By character alone: a look-alike of other attributes takes the slot over.
Twin& SlotFor(const TextObject& cell) {
  const uint32_t h = (uint32_t(cell.code) * 31u + cell.face) * 2654435761u ^ cell.form;
  return g_twins[(h >> 16) & (kTwinSlots - 1)];
}

const TextObject* FindTwin(const TextObject& cell) {
  if (!MayHaveTwin(cell)) return nullptr;
  const Twin& t = SlotFor(cell);
  if (!t.cell || t.cell == &cell || g_PageStore.IsFreedCell(t.cell) || t.cell->changeBits != 0 || !Alike(*t.cell, cell))
    return nullptr;
  GlyphInputs now;
  if (!ReadInputs(cell, &now) || !(now == t.inputs)) return nullptr;
  return t.cell;
}

// Copies the twin's rendering of one variant behind the pool's free pointer
// and records it for the cell, as the rasteriser records one it wrote there.
// 1 copied, 0 not copied (the rasteriser builds it), -1 the cache refused it.
int CopyVariant(TextObject& cell, const TextObject& twin, int variant) {
  const RenderedCharacter* from = g_CharacterCache.Find(twin.cacheEntry, variant);
  if (!from) return 0;
  const int64_t bytes = int64_t(from->length_words) * 2;
  int32_t free_bytes = 0;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  if (bytes < int64_t(sizeof(RenderedCharacter)) || !out || free_bytes < bytes + kCopyRoom) return 0;
  std::memcpy(out, from, size_t(bytes));
  g_GlyphError = 0;
  g_CharacterCache.Add(cell, variant, reinterpret_cast<RenderedCharacter*>(out));
  // The rasteriser's crossings are of some other cell: it must not take them for this one's.
  g_GlyphRasteriser.SetupTransform(cell);
  return g_GlyphError == 0 ? 1 : -1;
}

}  // namespace

void NoteTwin(const TextObject& cell) {
  if (!MayHaveTwin(cell) || !CellDrawsFromCache(cell)) return;
  Twin& t = SlotFor(cell);
  if (ReadInputs(cell, &t.inputs)) t.cell = &cell;
}

void ForgetTwins() {
  for (Twin& t : g_twins) t = Twin{};
}

bool CopyTwinRenderings(TextObject& cell) {
  const TextObject* twin = FindTwin(cell);
  if (!twin) return false;
  const bool taken = cell.cacheEntry == 0;
  if (taken) {
    cell.cacheEntry = uint16_t(g_CharacterCache.NewEntry(false));
    if (cell.cacheEntry == 0) return false;
  }
  if (!g_CharacterCache.Find(cell.cacheEntry, kVariantFace) && CopyVariant(cell, *twin, kVariantFace) != 1) {
    // The entry taken here holds nothing: an empty entry reads as free.
    if (taken) cell.cacheEntry = 0;
    return false;
  }
  if (HasEdge(cell) && !EdgeIsFace(cell) && !g_CharacterCache.Find(cell.cacheEntry, kVariantEdge) &&
      CopyVariant(cell, *twin, kVariantEdge) != 1)
    return false;
  NoteTwin(cell);
  return true;
}

bool BuildCellRenderings(TextObject& cell) {
  // The same calls the drawing makes, so the renderings are the ones it would build.
  g_GlyphRasteriser.SetEdgeProfile(cell, nullptr);
  g_GlyphRasteriser.ClearEdgeProfile(cell, nullptr);
  const TextObject* twin = FindTwin(cell);
  if (!twin) {
    if (!g_GlyphRasteriser.RenderCharacter(cell, 0)) return false;
    if (HasEdge(cell)) g_GlyphRasteriser.RenderCharacterEdge(cell, 0);
    NoteTwin(cell);
    return true;
  }
  if (!g_CharacterCache.Find(cell.cacheEntry, kVariantFace)) {
    const int copied = CopyVariant(cell, *twin, kVariantFace);
    if (copied < 0 || (copied == 0 && !g_GlyphRasteriser.RenderCharacter(cell, 0))) return false;
  }
  if (HasEdge(cell) && !EdgeIsFace(cell) && !g_CharacterCache.Find(cell.cacheEntry, kVariantEdge)) {
    // The twin's edge is looked up again: recording the face may have flushed it.
    if (CopyVariant(cell, *twin, kVariantEdge) == 0) g_GlyphRasteriser.RenderCharacterEdge(cell, 0);
  }
  NoteTwin(cell);
  return true;
}
