// Logo renderings and the box blur: RenderLogo of a 256 x 256 logo, and the
// blur's cost per pixel at spreads 3 and 12 (it should not depend on the spread).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/frame/video_format.h"
#include "render/page/box_blur.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/glyph_rasteriser.h"
#include "render/page/logo_rendering.h"
#include "render/page/text_object.h"
#include "render/page/typeface_format.h"

namespace {

void BM_BoxBlur(benchmark::State& state) {
  CBoxBlur blur;
  blur.InitBlur(static_cast<int>(state.range(0)));
  std::vector<uint8_t> input(CBoxBlur::kRowPixels), row(input.size());
  // Values run from 0 to 128 in a sawtooth: x = 18 gives 126 and x = 19 gives 133 % 129 = 4.
  for (size_t x = 0; x < input.size(); ++x) input[x] = static_cast<uint8_t>((x * 7) % 129);
  for (auto _ : state) {
    // BlurRow works in place, so the row is restored each time; otherwise it would blur its own
    // result ever flatter. The copy is timed too, and costs the same at either spread.
    std::memcpy(row.data(), input.data(), row.size());
    blur.BlurRow(static_cast<int>(row.size()), row.data());
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(row.size()));  // pixels
}
BENCHMARK(BM_BoxBlur)->Arg(3)->Arg(12);

// A 256 x 256 logo written straight into a logo slot, rendered at 200 rows.
void BM_RenderLogo(benchmark::State& state) {
  g_FaceMemory.Allocate(16);
  g_CharacterCache.Clear();
  g_PixelWidth = 16;
  // The one renderer serves in both roles, as picture encoder and as keeper of logo renderings.
  SetFacePictureEncoder(&g_LogoRenderer);
  SetLogoRenderings(&g_LogoRenderer);
  const int n = 256;
  int32_t free_bytes = 0;
  // The logo is built right at the free pointer, header first, and becomes part of the pool only
  // with the CommitBytes below.
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  std::memset(out, 0, sizeof(LogoHeader));
  uint8_t* p = out + sizeof(LogoHeader);
  PixelRowMode mode;
  std::vector<uint32_t> line(n);
  for (int r = 0; r < n; ++r) {
    // Opaque, with a colour that changes from pixel to pixel: x = 3, r = 5 gives 0xff030506.
    for (int x = 0; x < n; ++x) line[x] = 0xff000000u | static_cast<uint32_t>(x << 16 | r << 8 | (x ^ r));
    p = EncodePixelRow(p, out + free_bytes, n, line.data(), mode);
  }
  *p++ = kRunEndObject;
  *p++ = kRunEndObject;
  auto* header = reinterpret_cast<LogoHeader*>(out);
  // Rounded up to whole 16-bit words, so 101 bytes count as 51 words and 102 bytes are committed.
  header->length_words = static_cast<uint32_t>((p - out + 1) / 2);
  header->rows = n;
  header->rendering.advance_x = header->rendering.width = n;
  header->rendering.rows_above = header->rendering.ascent = n;
  const int slot = 33;
  g_FaceSlots[slot].data = out;
  g_FaceSlots[slot].length = static_cast<int32_t>(header->length_words);
  g_FaceMemory.CommitBytes(static_cast<int32_t>(header->length_words) * 2);
  int32_t unused = 0;
  // Taken after the commit, this marks the end of the logo and the point the pool is cut back to
  // after every pass.
  uint8_t* const after_logo = g_FaceMemory.GetFree(&unused);
  TextObject object{};
  // Face numbers are one above their slot, so slot 33 is face 34.
  object.face = slot + 1;
  object.size = 200;
  object.aspect = 100;
  for (auto _ : state) {
    // The cache was cleared after the last pass, so the object must forget its old entry to be
    // rendered anew.
    object.cacheEntry = 0;
    RenderedCharacter* r = g_LogoRenderer.RenderLogo(object);
    if (!r) state.SkipWithError("no rendering");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    // The cache is cleared before the room is released, so no entry is left pointing at it.
    g_CharacterCache.Clear();
    g_FaceMemory.ReleaseTail(after_logo);  // the rendering's room again
    state.ResumeTiming();
  }
  // The slot would otherwise still point into this pool after the benchmark ends.
  g_FaceSlots[slot].data = nullptr;
}
BENCHMARK(BM_RenderLogo)->Unit(benchmark::kMillisecond);

}  // namespace
