// A typeface block as a loaded ".FAC" file: glyph lookup through its index,
// outline tracing and the face and edge renderings of a few characters.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/frame/video_format.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/text_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetCacheTextObjects(nullptr);
    return g_FaceMemory.Allocate(2);
  }();
  if (!ready || size < sizeof(TypefaceHeader) || size > 1048576) return 0;
  g_FaceMemory.Allocate(2);
  g_CharacterCache.Clear();
  g_CharacterCache.CompactPool(kCompactReset);

  // As the loader takes it: the header's length must lie within what was read.
  uint32_t words;
  std::memcpy(&words, data + 16, 4);
  if (uint64_t(words) * 2 > size || uint64_t(words) * 2 < sizeof(TypefaceHeader)) return 0;
  uint8_t* at = g_FaceMemory.GetFree(nullptr);
  std::memcpy(at, data, size);
  FaceSlot& slot = g_FaceSlots[0];
  slot.data = at;
  slot.length = int32_t(words);
  uint16_t height;
  std::memcpy(&height, data + 20, 2);
  slot.design_height = height;
  g_FaceMemory.CommitBytes(int32_t(words) * 2);

  static const uint16_t kCodes[] = {'A', 'g', 0x141, 0x628, 0xFE91};
  for (uint16_t code : kCodes) {
    TextObject o;
    std::memset(&o, 0, sizeof o);
    o.face = 3;  // falls back to slot 0
    o.code = code;
    o.size = int16_t(code & 1 ? 24 : -60);
    o.aspect = 100;
    o.spread = uint8_t(1 + code % 12);
    o.edgeKind = 4;
    o.edgeSize = 2;
    o.edgeSpread = 1;
    o.rotation = int16_t(code % 360);
    g_GlyphRasteriser.BuildCharacter(o, 1);
  }
  slot.data = nullptr;
  return 0;
}
