// Glyphs the face memory makes itself: the box face and the line glyphs.
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/message_funnel.h"
#include "render/page/text_object.h"

namespace {

constexpr int32_t kBoxFaceMinimumFree = 5000;
constexpr int kBoxFaceMaxWidth = 16000;

// Copies bytewise, so the record may start at an address that is not aligned for GlyphRecord.
void PutGlyphRecord(uint8_t* at, const GlyphRecord& record) { std::memcpy(at, &record, sizeof(record)); }

}  // namespace

void CFaceMemory::BuildBoxFace(int shape, int size) {
  if (free_bytes_ < kBoxFaceMinimumFree) {
    // Reclaims until the cache has nothing more to give, but this call still builds no face and
    // leaves the slot unwritten.
    while (g_CharacterCache.Reclaim(true)) {
    }
    ShowMessage(kInsufficientFaceMemory, 0);
    return;
  }
  const int height = size * 8;
  const int s = shape & 0xFF;
  // The low byte sets the proportion: 0 gives a square, 1 twice the height, while with the top bit
  // set 255 gives height / 2 and 254 height / 3.
  int width = (s & 0x80) ? height / (257 - s) : height * ((s & 127) + 1);
  // The cap keeps the width within the record's 16-bit fields.
  if (width > kBoxFaceMaxWidth) width = kBoxFaceMaxWidth;
  const int radius = (shape >> 8) - 1;

  uint8_t* out = free_;
  uint8_t* glyph = out + sizeof(TypefaceHeader);
  const int32_t outline_words = EncodeRoundedBox(height, width, radius, 0, 0, glyph + sizeof(GlyphRecord));
  TypefaceHeader header = {};
  header.length_words = uint32_t(outline_words + 8);
  header.design_height = uint16_t(height);
  std::memcpy(out, &header, sizeof(header));
  GlyphRecord record = {};
  record.outline_words = int16_t(outline_words);
  record.advance = int16_t(width);
  record.right = int16_t(width);
  record.top = int16_t(height);
  PutGlyphRecord(glyph, record);

  FaceSlot& slot = g_FaceSlots[kBoxFaceSlot];
  slot.data = out;
  // Counted in 16-bit words, hence the doubling for CommitBytes.
  slot.length = outline_words + 32;
  slot.design_height = height;
  CommitBytes(slot.length * 2);
}

// Returns a new[] block that the caller must release with delete[], or null for kind 0 or when
// allocation fails.
uint8_t* CFaceMemory::BuildLineGlyph(const TextObject& object, int advance, int kind) const {
  if (kind == 0) return nullptr;
  const int h = GetFaceHeight(object.face);
  // Size 0 counts as 1, which keeps the division below defined.
  const int magnitude = object.size == 0 ? 1 : std::abs(int(object.size));
  const int e = h / magnitude;
  int thickness, offset;
  // With h = 1000, kind 1 gives a bar from -150 to -50; other kinds give a box from -167 to 1167,
  // reaching equally far beyond both ends of the face height.
  if (kind == 1) {
    thickness = h / 10;
    offset = -(thickness * 3 / 2);
  } else {
    offset = -((h + 2) / 6);
    thickness = h - 2 * offset;
  }
  uint8_t* block = new (std::nothrow) uint8_t[kLineGlyphBytes];
  if (!block) return nullptr;
  std::memset(block, 0, kLineGlyphBytes);
  const int32_t words =
      EncodeRoundedBox(thickness, advance + 2 * e, 0, offset, 0, block + sizeof(GlyphRecord));
  GlyphRecord record = {};
  record.outline_words = int16_t(words);
  record.advance = int16_t(advance);
  record.right = int16_t(advance);
  record.bottom = int16_t(offset);
  record.top = int16_t(offset + thickness);
  PutGlyphRecord(block, record);
  return block;
}

// A nonzero form takes the place of the character code.
const uint8_t* CFaceMemory::FindGlyph(const TextObject& object, const uint8_t** end) const {
  return FindGlyph(object.face, object.form ? object.form : object.code, end);
}

void CFaceMemory::CollectUsedFaces(uint8_t* map, int length) const {
  std::memset(map, 0, size_t(length));
  CacheTextObjects* objects = GetCacheTextObjects();
  if (!objects) return;
  struct Context {
    uint8_t* map;
    int length;
  } context{map, length};
  objects->ForEachTextObject(
      [](TextObject& object, void* p) {
        auto* c = static_cast<Context*>(p);
        // Faces the map has no room for are skipped.
        if (object.face < c->length) c->map[object.face] = 255;
      },
      &context);
}
