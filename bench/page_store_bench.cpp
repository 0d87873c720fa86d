// Cell writes into an empty page and the worst-case variable search.
#include <benchmark/benchmark.h>

#include "render/page/page_store.h"
#include "render/page/prompt_table.h"
#include "render/page/substitution.h"

namespace {

void PrepareStore() {
  g_Prompts = g_PromptTable;
  g_PageType = 6;
  g_PageStore.ClearAll();
  g_PageStore.ResetAllLines();
}

// Writes 256 cells on each of 255 rows (the pool holds 2047 blocks of 32).
void BM_CellWritesIntoEmptyPage(benchmark::State& state) {
  PrepareStore();
  int64_t cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_PageStore.ResetAllLines();
    state.ResumeTiming();
    for (int row = 0; row < 255; ++row) {
      for (int column = 0; column < kLineColumns; ++column) {
        TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, column);
        g_PageStore.SetObjectCode(static_cast<uint16_t>('a' + column % 26), cell);
      }
    }
    cells += 255 * kLineColumns;
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CellWritesIntoEmptyPage)->Unit(benchmark::kMillisecond);

// A variable whose cell is gone, on a page whose blocks are all in use: the
// search visits every cell of the page.
void BM_VariableSearchOverFullPage(benchmark::State& state) {
  PrepareStore();
  for (int row = 0; row < 255; ++row) {
    for (int column = 0; column < kLineColumns; ++column) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(row, column);
      cell->face = 1;
      cell->code = 'x';
    }
  }
  ClearSubstitutionSlots();
  const uint16_t code = AllocateSubstitutionSlot(0, kSourcePage);
  RegisterSubstitutionVariable(code, 0, u"Missing");
  for (auto _ : state) benchmark::DoNotOptimize(SetSubstitutionValue(u"Missing", u"value"));
}
BENCHMARK(BM_VariableSearchOverFullPage)->Unit(benchmark::kMicrosecond);

}  // namespace
