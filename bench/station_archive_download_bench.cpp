// Download of 512 archive pages from the console stand-in over an unthrottled
// pseudo-terminal. Reports pages per second and platform system calls per
// byte received, beside the line-rate floor at 19,200 baud (ten bits a byte).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/station_console_runner.h"
#include "station/zephyrion.h"

namespace {

constexpr int kPort = 6;
constexpr int kPages = 512;
constexpr double kPageBytes = 267 + 1;  // the page and its acknowledge

// Read and write system calls of this process so far.
double SystemCalls() {
  FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return 0;
  char line[128];
  double calls = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long v = 0;
    if (std::sscanf(line, "syscr: %llu", &v) == 1 || std::sscanf(line, "syscw: %llu", &v) == 1) calls += v;
  }
  std::fclose(f);
  return calls;
}

void BM_ArchiveDownload512Pages(benchmark::State& state) {
  bench_station::ConsoleRunner console(kPort);
  if (!console.ok() || OpenCommPort_Z(kPort, 19200) != 0) {
    state.SkipWithError("console stand-in not reachable");
    return;
  }
  PutSerialStr_Z("TEST ARCHIVE FILL 2560 2010 1 1 0 0 30\n");
  const StationTime everything{0, 0, 1, 1, 1999};
  double calls = 0;
  for (auto _ : state) {
    double before = SystemCalls();
    int32_t records = DownloadData_Z(everything);
    calls += SystemCalls() - before;
    if (records != kPages * 5) state.SkipWithError("download incomplete");
  }
  CloseCommPort_Z();
  double downloads = static_cast<double>(state.iterations());
  state.counters["pages_per_s"] = benchmark::Counter(kPages * downloads, benchmark::Counter::kIsRate);
  state.counters["line_rate_floor_pages_per_s"] = 19200.0 / 10.0 / kPageBytes;
  state.counters["syscalls_per_byte"] = calls / (downloads * kPages * kPageBytes);
}
BENCHMARK(BM_ArchiveDownload512Pages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
