// Current-conditions round trip against the console stand-in, which answers at
// once. Each load waits out three prescribed 50 ms flush reads (two in the
// wake-up, one before the command); the counter shows the time beyond them.
// CPU time stays near zero: the library sleeps in the port while it waits.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/station_console_runner.h"
#include "station/zephyrion.h"

namespace {

constexpr int kPort = 5;
constexpr double kPrescribedMs = 3 * 50.0;

void BM_CurrentConditionsRoundTrip(benchmark::State& state) {
  bench_station::ConsoleRunner console(kPort);
  if (!console.ok() || OpenCommPort_Z(kPort, 19200) != 0) {
    state.SkipWithError("console stand-in not reachable");
    return;
  }
  double total_ms = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (LoadCurrentZephyraData_Z() != 0) state.SkipWithError("load failed");
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(GetOutsideTemp_Z());
  }
  CloseCommPort_Z();
  double per_load = total_ms / static_cast<double>(state.iterations());
  state.counters["ms_per_load"] = per_load;
  state.counters["ms_beyond_prescribed_waits"] = per_load - kPrescribedMs;
}
BENCHMARK(BM_CurrentConditionsRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
