// Rasterising the 95 printable ASCII characters of a typeface made by the
// typeface maker, at 24, 48 and 96 pixels, against FreeType rendering the same
// font at the same pixel sizes to 8-bit coverage. BM_Ratio runs both in turn
// and reports glyphs per second of each and Glyphane's over FreeType's.
// BM_EdgedGlyph builds a face and an edge rendering of each character, as a
// page's edged cells are built.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "render/frame/video_format.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/text_object.h"

namespace {

#ifndef PV_FIXTURE_DIR
#define PV_FIXTURE_DIR "."
#endif
const char kFace[] = PV_FIXTURE_DIR "/SANS.FAC";
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Setup {
  Setup() {
    g_PixelWidth = 16;
    g_FaceMemory.Allocate(8);
    g_FaceMemory.SetFacePath(0, (std::string("Z:") + kFace).c_str());
    loaded = g_FaceMemory.LoadTypefaceFile(0, ".FAC") && g_FaceSlots[0].data;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kFont, 0, &ft_face) == 0) ft_ready = true;
  }
  bool loaded = false;
  bool ft_ready = false;
  FT_Library library = nullptr;
  FT_Face ft_face = nullptr;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// One glyph: transform, trace, scan convert and code its coverage at the free
// pointer (not kept, so the pool never fills).
int64_t OurGlyph(TextObject& object) {
  const uint8_t* end = nullptr;
  const uint8_t* glyph = g_FaceMemory.FindGlyph(object, &end);
  int ax = 0, ay = 0;
  if (!glyph || !g_GlyphRasteriser.SetupTransform(object)) return 0;
  g_GlyphRasteriser.RasteriseCharacter(object, glyph, end, &ax, &ay, 0);
  int32_t free_bytes;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  return g_GlyphRasteriser.EncodeFaceCoverage(out, free_bytes, 1);
}

int64_t FreeTypeGlyph(FT_Face face, unsigned code) {
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL)) return 0;
  return face->glyph->bitmap.rows * face->glyph->bitmap.width;
}

TextObject ObjectOfSize(int size) {
  TextObject o;
  std::memset(&o, 0, sizeof o);
  o.face = 1;
  o.size = int16_t(size);
  o.aspect = 100;
  o.spread = 1;
  return o;
}

void BM_Glyphane(benchmark::State& state) {
  if (!Shared().loaded) return state.SkipWithError("no typeface fixture");
  TextObject o = ObjectOfSize(int(state.range(0)));
  for (auto _ : state) {
    for (uint16_t c = 32; c < 127; ++c) {
      o.code = c;
      benchmark::DoNotOptimize(OurGlyph(o));
    }
  }
  state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_Glyphane)->Arg(24)->Arg(48)->Arg(96);

void BM_FreeType(benchmark::State& state) {
  if (!Shared().ft_ready) return state.SkipWithError("no font");
  FT_Set_Pixel_Sizes(Shared().ft_face, 0, FT_UInt(state.range(0)));
  for (auto _ : state)
    for (unsigned c = 32; c < 127; ++c) benchmark::DoNotOptimize(FreeTypeGlyph(Shared().ft_face, c));
  state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_FreeType)->Arg(24)->Arg(48)->Arg(96);

void BM_Ratio(benchmark::State& state) {
  if (!Shared().loaded || !Shared().ft_ready) return state.SkipWithError("fixtures missing");
  const int size = int(state.range(0));
  TextObject o = ObjectOfSize(size);
  FT_Set_Pixel_Sizes(Shared().ft_face, 0, FT_UInt(size));
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (uint16_t c = 32; c < 127; ++c) {
      o.code = c;
      benchmark::DoNotOptimize(OurGlyph(o));
    }
    auto t1 = Clock::now();
    for (unsigned c = 32; c < 127; ++c) benchmark::DoNotOptimize(FreeTypeGlyph(Shared().ft_face, c));
    auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  const double glyphs = double(state.iterations()) * 95;
  const double ours_rate = glyphs / std::chrono::duration<double>(ours).count();
  const double theirs_rate = glyphs / std::chrono::duration<double>(theirs).count();
  state.counters["glyphane_glyphs_per_s"] = ours_rate;
  state.counters["freetype_glyphs_per_s"] = theirs_rate;
  state.counters["ratio"] = ours_rate / theirs_rate;
}
BENCHMARK(BM_Ratio)->Arg(24)->Arg(48)->Arg(96);

// Args: pixel size, edge kind, style, size, edge spread. Each character is built
// from an empty cache (face and edge); kind 0 builds the face alone.
void BM_EdgedGlyph(benchmark::State& state) {
  if (!Shared().loaded) return state.SkipWithError("no typeface fixture");
  TextObject o = ObjectOfSize(int(state.range(0)));
  o.edgeKind = uint8_t(state.range(1));
  o.edgeStyle = uint8_t(state.range(2));
  o.edgeSize = uint8_t(state.range(3));
  o.edgeSpread = uint8_t(state.range(4));
  for (auto _ : state) {
    for (uint16_t c = 32; c < 127; ++c) {
      g_CharacterCache.Clear();
      g_CharacterCache.CompactPool(kCompactReset);
      o.code = c;
      o.cacheEntry = 0;
      benchmark::DoNotOptimize(g_GlyphRasteriser.BuildCharacter(o, 1));
    }
  }
  state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_EdgedGlyph)
    ->ArgNames({"px", "kind", "style", "size", "spread"})
    ->Args({24, 0, 0, 0, 1})   // the face alone
    ->Args({24, 4, 0, 2, 1})   // a page's outline of 2 pixels
    ->Args({24, 4, 0, 4, 1})
    ->Args({24, 8, 0, 3, 1})   // extrusion to the lower right
    ->Args({24, 9, 0, 3, 4})   // a soft drop shadow
    ->Args({24, 10, 1, 2, 1})  // widened sweep down
    ->Args({48, 4, 0, 2, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
