// Face pool: compaction of a full pool, image scaler rows against a plain
// reference loop, and glyph lookup.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/image_scaler.h"
#include "render/page/text_object.h"
#include "support/typeface_writer.h"

namespace {

// A pool full of renderings (five variants on each of 600 text objects, 3000
// items) of which every other object's are dropped.
void FillPool(std::vector<TextObject>& objects, int block_words) {
  // The pool and the cache are emptied first, so each fill starts from the same state and no entry
  // of the previous round points into blocks about to be overwritten.
  g_FaceMemory.Allocate(64);
  g_CharacterCache.Clear();
  SetCacheTextObjects(nullptr);
  // Fresh objects each round, so that no cacheEntry of the previous fill survives the Clear above.
  objects.assign(600, TextObject{});
  for (TextObject& o : objects) {
    for (int variant = 0; variant < kCacheVariants; ++variant) {
      int32_t free_bytes;
      uint8_t* at = g_FaceMemory.GetFree(&free_bytes);
      // Returning here also skips the dropping loop at the end, so the caller must choose
      // block_words small enough for all 3000 blocks to fit. The size is in 16-bit words, hence
      // the doubling against a count of bytes.
      if (free_bytes < block_words * 2) return;
      auto* r = reinterpret_cast<RenderedCharacter*>(at);
      r->length_words = uint32_t(block_words);
      g_CharacterCache.Add(o, variant, r);
    }
  }
  // Objects 0, 2, 4 and so on lose their renderings, 300 of the 600, which leaves holes between
  // the groups of blocks that stay.
  for (size_t i = 0; i < objects.size(); i += 2) g_CharacterCache.DropEntry(objects[i].cacheEntry);
}

// Times CompactPool alone: refilling the pool and reading its free bytes happen while the clock is
// paused.
void BM_CompactFullPool(benchmark::State& state) {
  // FillPool sets the cache's text objects to null, so the current ones are remembered here and
  // put back at the end.
  CacheTextObjects* page = GetCacheTextObjects();
  std::vector<TextObject> objects;
  // Room for 3001 blocks rather than 3000, less 256 bytes, so the last of them still passes the
  // room check: 67108608 / 2 / 3001 = 11181 words, or 22362 bytes a block, and 3000 blocks take
  // 67086000 of the 67108864 bytes.
  const int block_words = (64 * 1048576 - 256) / 2 / 3001;
  int64_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FillPool(objects, block_words);
    int32_t before = g_FaceMemory.FreeBytes();
    state.ResumeTiming();
    benchmark::DoNotOptimize(g_CharacterCache.CompactPool(kCompactFresh));
    state.PauseTiming();
    // This holds because the blocks are of one size, as many are kept as dropped, and object 0 is
    // among the dropped: every kept block lies above a hole and has to move down.
    moved += int64_t(g_FaceMemory.FreeBytes() - before);  // as much is moved as is won back
    state.ResumeTiming();
  }
  state.SetBytesProcessed(moved);
  // The entries go before the local objects they were made for are destroyed, and before the
  // page's own objects are set again.
  g_CharacterCache.Clear();
  SetCacheTextObjects(page);
}
BENCHMARK(BM_CompactFullPool)->Unit(benchmark::kMillisecond);

struct ScaleCase {
  int source, destination;
};
// Source pixels per output pixel are 2, 1.5 and 0.5: a whole-number reduction, a fractional one
// and an enlargement. The benchmark argument indexes this table, so a new case also needs its own
// Arg on both scaling benchmarks.
constexpr ScaleCase kScaleCases[] = {{1000, 500}, {900, 600}, {400, 800}};

std::vector<uint8_t> Picture(int columns, int rows) {
  std::vector<uint8_t> p(size_t(columns) * rows * 4);
  // i * 7 alone repeats every 256 bytes; the shifted term adds one for every 4096 bytes, so byte 0
  // is 0 but byte 4096 is 1.
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7 + (i >> 12));
  return p;
}

void BM_ScalerRows(benchmark::State& state) {
  const ScaleCase c = kScaleCases[state.range(0)];
  auto scaler = std::make_unique<CImageScaler>();
  // Setup stays outside the loop, so the figure is that of ScaleBitmap alone.
  scaler->Setup(c.source, c.source, c.destination, c.destination, 4);
  std::vector<uint8_t> source = Picture(c.source, c.source), destination(size_t(c.destination) * c.destination * 4);
  for (auto _ : state) {
    scaler->ScaleBitmap(0, c.destination, 0, c.destination, source.data(), destination.data());
    benchmark::ClobberMemory();
  }
  // Items are output rows, counted as in the reference loop, so the two rates can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * c.destination);
  state.SetLabel("rows");
}
BENCHMARK(BM_ScalerRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plain loop: every output pixel weighs its source area (or its two
// neighbours) directly, in floating point.
void BM_ReferenceScaleRows(benchmark::State& state) {
  const ScaleCase c = kScaleCases[state.range(0)];
  std::vector<uint8_t> source = Picture(c.source, c.source), destination(size_t(c.destination) * c.destination * 4);
  const double ratio = double(c.source) / c.destination;
  for (auto _ : state) {
    for (int y = 0; y < c.destination; ++y) {
      for (int x = 0; x < c.destination; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          double sum = 0, weight = 0;
          // The span is at least one source pixel long. At ratio 2, y = 3 covers 6 to 8; at ratio
          // 0.5 it covers 1.5 to 2.5 instead of 1.5 to 2, and so blends rows 1 and 2 half and
          // half.
          const double y0 = y * ratio, y1 = std::max(y0 + ratio, y0 + 1.0);
          const double x0 = x * ratio, x1 = std::max(x0 + ratio, x0 + 1.0);
          // Adding 0.999 rounds the end up: 2.5 gives 3, so row 2 is still visited, while 8.0
          // stays 8. The second test stops at the picture's edge, where an enlarged span reaches
          // past the last row.
          for (int sy = int(y0); sy < int(y1 + 0.999) && sy < c.source; ++sy) {
            // The part of source row sy inside the span: at ratio 1.5, y = 1 spans 1.5 to 3, which
            // weighs row 1 by 0.5 and row 2 by 1.
            const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
            for (int sx = int(x0); sx < int(x1 + 0.999) && sx < c.source; ++sx) {
              const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
              sum += w * source[(size_t(sy) * c.source + sx) * 4 + ch];
              weight += w;
            }
          }
          // Dividing by the weight gathered, not by the nominal area, keeps the brightness right
          // where the span was cut off at the edge. The cast drops the fraction.
          destination[(size_t(y) * c.destination + x) * 4 + ch] = uint8_t(sum / weight);
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c.destination);
  state.SetLabel("rows");
}
BENCHMARK(BM_ReferenceScaleRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GlyphLookup(benchmark::State& state) {
  g_FaceMemory.Allocate(1);
  testing_support::TypefaceSpec spec;
  spec.name = "Lookup";
  spec.paged = state.range(0) != 0;
  for (uint16_t code = 32; code < 127; ++code) {
    testing_support::OutlineGlyph g;
    g.code = code;
    g.advance = 10;
    g.contours = {{{0, 0}, {0, 10}, {10, 10}}};
    spec.glyphs.push_back(g);
  }
  std::vector<uint8_t> face = testing_support::BuildTypeface(spec);
  // The face is copied to the free pointer first and committed afterwards; until CommitBytes runs,
  // GetFree could hand out the same room again.
  uint8_t* at = g_FaceMemory.GetFree(nullptr);
  std::memcpy(at, face.data(), face.size());
  g_FaceSlots[0].data = at;
  // Slot lengths count 16-bit words, while CommitBytes takes bytes.
  g_FaceSlots[0].length = int32_t(face.size() / 2);
  g_FaceMemory.CommitBytes(int32_t(face.size()));
  uint16_t code = 32;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_FaceMemory.FindGlyph(5, code));  // falls back to face 1
    // Steps through all 95 codes, 32 to 126, so the lookups don't repeat a single glyph.
    code = code == 126 ? 32 : code + 1;
  }
  state.SetItemsProcessed(state.iterations());
  // The slot is global and outlives this run, so it must not keep pointing into a pool that
  // another benchmark allocates anew.
  g_FaceSlots[0].data = nullptr;
}
BENCHMARK(BM_GlyphLookup)->Arg(0)->Arg(1);

}  // namespace
