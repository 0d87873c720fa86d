// Reading rate of page streams: a setup dominated by large texture records and
// a page of 1024 lines.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/frame/video_format.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"
#include "support/page_stream_builder.h"

namespace {

using testing_support::PageStreamBuilder;
using testing_support::RecordBodyBuilder;

// 64 MiB, enough for the eight textures of 1 MiB that one pass copies. It is global, so the link
// functions below reach it without captures.
std::vector<uint8_t> g_pool(64 << 20);
int32_t g_pool_used = 0;

void Prepare() {
  g_Prompts = g_PromptTable;
  g_ScreenLines = 576;
  g_ScreenColumns = 720;
  g_PixelWidth = 16;
  g_PageStore.ClearAll();
  // A pool of our own so that texture records are copied, not skipped.
  g_PageReaderLinks.pool_free = [](int32_t* free_bytes) {
    *free_bytes = static_cast<int32_t>(g_pool.size()) - g_pool_used;
    // Returns the first unused byte; pool_commit then moves g_pool_used past what was written, in
    // the same way as the face pool's GetFree and CommitBytes.
    return g_pool.data() + g_pool_used;
  };
  g_PageReaderLinks.pool_commit = [](int32_t n) { g_pool_used += n; };
  // This and the next two links do nothing, so no typeface or background loading enters the
  // reading rate.
  g_PageReaderLinks.adopt_slot_data = [](int, uint8_t*, int32_t, bool) {};
  g_PageReaderLinks.load_typeface_slot = [](int, const char*) {};
  g_PageReaderLinks.load_background = [](const char*, int) {};
}

void Read(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  Prepare();
  for (auto _ : state) {
    // The pool starts empty on every pass. Without this, at about 8 MiB a pass, it would run full
    // during the eighth and textures would no longer be copied.
    g_pool_used = 0;
    // A new stream for each pass, as parsing uses up the old one.
    PageStreamState stream;
    stream.SetMemory(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(g_PageStore.ParseStream(&stream, 1, 0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ReadSetupWithTextures(benchmark::State& state) {
  PageStreamBuilder s;
  s.RecordLine().Code(39).Byte(20).Code(1).Word(40).EndLine();
  for (int t = 0; t < 8; ++t) {
    RecordBodyBuilder texture;
    // Each texture gets its own number and fill byte, from 0 to 7 * 31 = 217.
    texture.Word(t).Fill(1 << 20, static_cast<uint8_t>(t * 31));
    s.RecordLine().Record(193, texture).EndLine();
  }
  s.End();
  Read(state, s.bytes());
}
BENCHMARK(BM_ReadSetupWithTextures)->Unit(benchmark::kMillisecond);

void BM_ReadPageOf1024Lines(benchmark::State& state) {
  PageStreamBuilder s;
  s.RecordLine().Code(47).Byte(4).EndLine().Body();  // a roll keeps all its lines
  for (int line = 0; line < 1024; ++line) {
    s.RecordLine().Code(63).Byte(0x14).Word(20).Word(6).EndLine();
    // One line in eight has a different text, so the lines are not all alike.
    s.Text(line % 8 == 0 ? "Headline of the evening news" : "the quick brown fox jumps");
    s.Break();
  }
  s.End();
  Read(state, s.bytes());
}
BENCHMARK(BM_ReadPageOf1024Lines)->Unit(benchmark::kMillisecond);

}  // namespace
