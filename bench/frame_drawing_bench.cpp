// Drawing core speed, each against a plain reference in the same run:
// DrawRunList fills against a straight 32-bit fill of the same area, and the
// output bitmap build against memcpy of the same frame, unscaled and scaled.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/frame/color_spread.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"
#include "render/page/typeface_format.h"
#include "support/run_list_objects.h"

namespace {

constexpr int kLines = 576;
constexpr int kColumns = 720;
constexpr int kObjectRows = 64;
constexpr int kObjectColumns = 512;

std::vector<uint8_t> g_texture;

// The lookup the drawing core is given: fill number 1 finds the one texture made in SetUpFrame,
// any other number finds none.
const TextureHeader* Texture(int fill) {
  return fill == 1 ? reinterpret_cast<const TextureHeader*>(g_texture.data()) : nullptr;
}

void SetUpFrame() {
  // The buffers are global, so they are set up once, by whichever benchmark runs first, and then
  // shared by the rest.
  static bool done = false;
  if (done) return;
  done = true;
  // The calls below take no dimensions, so the screen size has to be in place before them.
  g_ScreenLines = kLines;
  g_ScreenColumns = kColumns;
  g_RowFlagTable.SetCapacity();
  g_VirtualFrameBuffer.Allocate();
  // The range is inclusive: rows 0 to 575 get their slots before anything is drawn.
  g_RowFlagTable.AssignSlots(0, kLines - 1);
  g_OutputFrameBuffer.Allocate();
  // 32 x 32 pixels of three bytes, all 77, behind the header. The memset below clears the header
  // only, so the pixels keep their value.
  g_texture.assign(sizeof(TextureHeader) + 32 * 32 * 3, 77);
  auto* t = reinterpret_cast<TextureHeader*>(g_texture.data());
  std::memset(t, 0, sizeof(TextureHeader));
  // Counted in 16-bit words and including the header.
  t->length_words = static_cast<uint32_t>(g_texture.size() / 2);
  t->columns = 32;
  t->rows = 32;
  t->mirror_x = 1;
  SetTextureLookup(&Texture);
  g_ColorSpreads[0] = ColorSpread{};
  g_ColorSpreads[0].kind = kSpreadFourCorners;
  // The four corners differ, so the colour changes both across and down the object.
  g_ColorSpreads[0].topLeft = {255, 0, 0, 255, 255, 0};
  g_ColorSpreads[0].topRight = {0, 255, 0, 255, 255, 0};
  g_ColorSpreads[0].bottomLeft = {0, 0, 255, 255, 255, 0};
  g_ColorSpreads[0].bottomRight = {255, 255, 255, 255, 255, 0};
}

// Full-coverage rows of 512 pixels (one 16-bit full run per row).
std::vector<uint8_t> SolidObject() {
  std::vector<uint8_t> object = testing_support::RunListObject(0, kObjectColumns, kObjectRows, 0, {});
  // 512 is 0x0200 and is stored low byte first, so each row is the bytes 154, 0, 2, 144. The width
  // must fit 16 bits.
  for (int r = 0; r < kObjectRows; ++r) object.insert(object.end(), {154, kObjectColumns & 0xFF, kObjectColumns >> 8, 144});
  object.push_back(145);
  return object;
}

// Shared by the four fill benchmarks, which differ only in their colours; the object is built
// before the clock starts.
void DrawFill(benchmark::State& state, TextColor c1, TextColor c2) {
  SetUpFrame();
  std::vector<uint8_t> object = SolidObject();
  for (auto _ : state) {
    g_VirtualFrameBuffer.DrawRunList(object.data(), 100, 50, c1, c2, 0, kObjectRows, 0);
    benchmark::ClobberMemory();
  }
  // An invariant rate multiplies the value by the iterations and divides by the time. A pass is 64
  // x 512 = 32768 pixels, so 10 microseconds a pass would show as about 3277 Mpixel/s.
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kObjectRows) * kObjectColumns,
                                                  benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::kIs1000);
}

void BM_FillLoopReference(benchmark::State& state) {
  SetUpFrame();
  for (auto _ : state) {
    for (int r = 0; r < kObjectRows; ++r) {
      // Writes straight to the slot buffers 1 to 64, without the run list or the row table, from
      // pixel 50 on.
      auto* p = reinterpret_cast<uint32_t*>(g_VirtualFrameBuffer.SlotBuffer(r + 1)) + 50;
      for (int i = 0; i < kObjectColumns; ++i) p[i] = 0xFF0000FFu;
    }
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kObjectRows) * kObjectColumns,
                                                  benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::kIs1000);
}

void BM_DrawSolid(benchmark::State& state) {
  // The same colour is passed twice, and its value is the one the reference loop stores.
  // BM_DrawGradient differs just in passing two colours.
  TextColor c = {0xFF0000FFu, 255, 0};
  DrawFill(state, c, c);
}
void BM_DrawGradient(benchmark::State& state) { DrawFill(state, {0xFF0000FFu, 255, 0}, {0xFFFF0000u, 255, 0}); }
void BM_DrawTexture(benchmark::State& state) {
  // The last field is the fill number: 1 is the number Texture answers with the picture.
  TextColor c = {0xFF000000u, 255, 1};
  DrawFill(state, c, c);
}
void BM_DrawSpread(benchmark::State& state) {
  TextColor c = {0xFF000000u, 255, 64};
  DrawFill(state, c, c);
}

void BM_MemcpyFrameReference(benchmark::State& state) {
  SetUpFrame();
  // 576 x 720 x 4 = 1658880 bytes, the size of one unscaled frame. Filling both buffers here
  // touches their memory before the clock starts.
  std::vector<uint8_t> from(static_cast<size_t>(kLines) * kColumns * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}

void BM_BuildOutputUnscaled(benchmark::State& state) {
  SetUpFrame();
  // Set explicitly, since the output size is global state that another benchmark may have changed.
  g_OutputFrameBuffer.SetOutputSize(kLines, kColumns);
  for (auto _ : state) {
    g_OutputFrameBuffer.BuildOutputBitmap();
    benchmark::ClobberMemory();
  }
}

void BM_BuildOutputScaled(benchmark::State& state) {
  SetUpFrame();
  // Lines come first, then columns. Both differ from the frame's 576 x 720, so the build has to
  // scale in both directions.
  g_OutputFrameBuffer.SetOutputSize(486, 648);
  for (auto _ : state) {
    g_OutputFrameBuffer.BuildOutputBitmap();
    benchmark::ClobberMemory();
  }
  // Puts the unscaled size back for whatever runs next.
  g_OutputFrameBuffer.SetOutputSize(kLines, kColumns);
}

}  // namespace

BENCHMARK(BM_FillLoopReference);
BENCHMARK(BM_DrawSolid);
BENCHMARK(BM_DrawGradient);
BENCHMARK(BM_DrawTexture);
BENCHMARK(BM_DrawSpread);
BENCHMARK(BM_MemcpyFrameReference);
BENCHMARK(BM_BuildOutputUnscaled);
BENCHMARK(BM_BuildOutputScaled);
