// Whole-page rendering through the library's exports on a dense 720 x 576
// page (20 lines of 40 characters with edges, the typeface maker's DejaVu
// Sans): full renders from a warm and a cold character cache, with and
// without scaling to 648 x 486; roll steps of a roll three screens long and
// of the dense page's lines; crawl calls; and re-rendering
// after one variable changed. "of_frame" is each call's share of the 40 ms
// frame of a 25 frames-per-second player.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "render/frame/command_processor.h"
#include "render/frame/crawl_strips.h"
#include "render/frame/engine_links.h"
#include "render/frame/exported_interface.h"
#include "render/frame/roll_step.h"
#include "render/page/character_cache.h"
#include "support/page_stream_builder.h"

namespace {

namespace g = glyphane;
using testing_support::PageStreamBuilder;
using testing_support::RecordBodyBuilder;

constexpr double kFrameSeconds = 0.040;
constexpr int kLines = 20;
constexpr int kColumns = 40;

// The fixture folder of the build: PV_FIXTURE_DIR, else <build>/fixtures
// beside this program's folder.
std::string FixtureFace() {
  if (const char* dir = std::getenv("PV_FIXTURE_DIR")) return std::string(dir) + "/SANS.FAC";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "SANS.FAC";
  self[n] = 0;
  return (std::filesystem::path(self).parent_path().parent_path() / "fixtures" / "SANS.FAC").string();
}

std::string Windows(const std::string& host) {
  std::string out = "Z:" + host;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Line text of `columns` characters: mixed letters, digits and spaces.
std::string LineText(int row, int columns) {
  static const char kSample[] = "Lorem Ipsum 24 dolor SIT amet, quixotic jazz 1987 WEATHER fog ";
  std::string text;
  for (int c = 0; c < columns; ++c) text += kSample[(row * 7 + c) % (sizeof kSample - 1)];
  return text;
}

// Size 24, an outline edge of 2 pixels, page type `type`.
PageStreamBuilder& PageHead(PageStreamBuilder& s, const std::string& face, int type) {
  s.RecordLine().Code(57).Word(1).Text(face).Byte(0).EndLine();
  s.RecordLine().Code(47).Byte(type).Code(1).Word(24).Code(16).Byte(4).Code(18).Byte(2).EndLine();
  return s.Body();
}

struct Pages {
  Pages() {
    const std::string face_file = FixtureFace();
    if (!std::filesystem::exists(face_file)) return;
    folder = (std::filesystem::temp_directory_path() / ("render_page_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(face_file, folder + "/SANS.FAC", std::filesystem::copy_options::overwrite_existing);
    const std::string face = Windows(folder + "/SANS.FAC");

    PageStreamBuilder setup;
    setup.RecordLine().Code(57).Word(1).Text(face).Byte(0).EndLine().Body().End();
    setup.WriteFile(folder + "/BENCH.SET");

    // The dense page, and the same lines as a roll page.
    for (int type : {6, 4}) {
      PageStreamBuilder dense;
      PageHead(dense, face, type);
      for (int row = 0; row < kLines; ++row) dense.Text(LineText(row, kColumns)).Break();
      dense.End().WriteFile(folder + (type == 6 ? "/DENSE.PAG" : "/DENSEROLL.PAG"));
    }

    // A roll three screens long.
    PageStreamBuilder roll;
    PageHead(roll, face, 4);
    for (int row = 0; row < 3 * kLines; ++row) roll.Text(LineText(row, kColumns)).Break();
    roll.End().WriteFile(folder + "/ROLL.PAG");

    // Crawls of 1000 characters (more strips than fit below the frame at
    // once, every cell held by the character cache) and of 2400 (more cells
    // than the cache has entries).
    for (int chars : {1000, 2400}) {
      PageStreamBuilder crawl;
      PageHead(crawl, face, 5);
      crawl.Text(LineText(0, chars)).End().WriteFile(folder + "/CRAWL" + std::to_string(chars) + ".PAG");
    }

    // The dense page with a variable in line 10, kept as a code (read flag 4).
    PageStreamBuilder variable;
    PageHead(variable, face, 6);
    for (int row = 0; row < kLines; ++row) {
      if (row == 10) {
        RecordBodyBuilder body;
        body.Byte(2).Text("Score").Byte(10).Text("12:34").Byte(10);
        variable.Text("Score ").RecordLine().Record(75, body).EndLine().Text(LineText(row, kColumns - 11));
      } else {
        variable.Text(LineText(row, kColumns));
      }
      variable.Break();
    }
    variable.End().WriteFile(folder + "/VARIABLE.PAG");

    g::DisableErrorMessages(1);
    ready = g::InitializeTR_Ex(Windows(folder + "/BENCH.SET").c_str(), 0, 576, 720, 0) == nullptr;
  }
  ~Pages() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string Page(const char* name) const { return Windows(folder + "/" + name); }

  std::string folder;
  bool ready = false;
};

Pages& Shared() {
  static Pages pages;
  return pages;
}

bool Read(benchmark::State& state, const char* page, int flags = 0, PageInfo* read_info = nullptr) {
  if (!Shared().ready) {
    state.SkipWithError("typeface fixture or initialisation missing");
    return false;
  }
  PageInfo info{};
  if (g::ReadPageFile(Shared().Page(page).c_str(), int16_t(flags), read_info ? read_info : &info) != 0) {
    state.SkipWithError("page not read");
    return false;
  }
  return true;
}

void OutputSize(bool scaled) { scaled ? g::SetImageDimensions(486, 648) : g::SetImageDimensions(576, 720); }

void ShareOfFrame(benchmark::State& state) {
  state.counters["of_frame"] = benchmark::Counter(double(state.iterations()) * kFrameSeconds,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arg 0: the frame as rendered, 1: scaled to 648 x 486 for the player.
void BM_FullRenderWarm(benchmark::State& state) {
  if (!Read(state, "DENSE.PAG")) return;
  OutputSize(state.range(0) != 0);
  engine::RenderPage();
  g::GetBitmapData();
  for (auto _ : state) {
    engine::RenderPage();
    engine::BuildOutputBitmap();
    benchmark::DoNotOptimize(engine::OutputBits());
  }
  ShareOfFrame(state);
}
BENCHMARK(BM_FullRenderWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FullRenderCold(benchmark::State& state) {
  if (!Read(state, "DENSE.PAG")) return;
  OutputSize(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    ResetCharacterCache();
    state.ResumeTiming();
    engine::RenderPage();
    engine::BuildOutputBitmap();
    benchmark::DoNotOptimize(engine::OutputBits());
  }
  ShareOfFrame(state);
}
BENCHMARK(BM_FullRenderCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole road of a page: read the file, render it, hand the frame over.
void BM_RenderPageFile(benchmark::State& state) {
  if (!Read(state, "DENSE.PAG")) return;
  OutputSize(state.range(0) != 0);
  const std::string page = Shared().Page("DENSE.PAG");
  for (auto _ : state) {
    PageInfo info{};
    g::RenderPageFile(page.c_str(), &info);
    benchmark::DoNotOptimize(g::GetBitmapData());
  }
  ShareOfFrame(state);
}
BENCHMARK(BM_RenderPageFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Roll steps of n lines, the export alone or followed by the frame the
// player takes. The roll three screens long starts again once it has moved
// two screens, the dense page once its last line has left the frame.
void RollSteps(benchmark::State& state, bool take_frame, const char* page = "ROLL.PAG") {
  PageInfo info{};
  if (!Read(state, page, 0, &info)) return;
  OutputSize(false);
  const int n = int(state.range(0));
  const int restart = std::string(page) == "ROLL.PAG" ? 2 * 576 : std::max(info.length, 1);
  engine::RenderPage();
  int moved = 0;
  for (auto _ : state) {
    if (moved >= restart) {
      state.PauseTiming();
      Read(state, page);
      engine::RenderPage();
      moved = 0;
      state.ResumeTiming();
    }
    g::DumpRollScans(n);
    if (take_frame) benchmark::DoNotOptimize(g::GetBitmapData());
    moved += n;
  }
  ShareOfFrame(state);
}

void BM_RollStep(benchmark::State& state) { RollSteps(state, false); }
BENCHMARK(BM_RollStep)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The dense page's 20 lines as a roll page.
void BM_RollStepDense(benchmark::State& state) { RollSteps(state, false, "DENSEROLL.PAG"); }
BENCHMARK(BM_RollStepDense)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The same steps, each releasing and drawing the whole page: the reference
// the kept-rows step is measured against.
void BM_RollStepWholePage(benchmark::State& state) {
  SetRollRedrawsWholePage(true);
  RollSteps(state, false);
  SetRollRedrawsWholePage(false);
}
BENCHMARK(BM_RollStepWholePage)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// A step and the frame the player takes after it, as it plays a roll.
void BM_RollStepWithFrame(benchmark::State& state) { RollSteps(state, true); }
BENCHMARK(BM_RollStepWithFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// Building the frame the player gets after a step: unscaled, or scaled to 648 x 486.
void BM_GetBitmapData(benchmark::State& state) {
  if (!Read(state, "DENSE.PAG")) return;
  OutputSize(state.range(0) != 0);
  engine::RenderPage();
  for (auto _ : state) {
    engine::BuildOutputBitmap();  // what GetBitmapData does after every step
    benchmark::DoNotOptimize(engine::OutputBits());
  }
  ShareOfFrame(state);
}
BENCHMARK(BM_GetBitmapData)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The calling thread's CPU time: it leaves out the time other processes ran.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Crawl calls of n rows over a crawl of m characters, timed one by one (the export alone): the slowest call,
// by the clock and by the thread's CPU time, the 99th percentile, and among the
// calls that drew a new strip the median and the slowest. The crawl starts
// again once its last strip has passed.
void BM_CrawlCall(benchmark::State& state) {
  if (!Shared().ready) return state.SkipWithError("typeface fixture or initialisation missing");
  OutputSize(false);
  const int n = int(state.range(0));
  const std::string page = Shared().Page(("CRAWL" + std::to_string(state.range(1)) + ".PAG").c_str());
  PageInfo info{};
  g::RenderPageFile(page.c_str(), &info);
  using Clock = std::chrono::steady_clock;
  std::vector<double> strip_calls, calls;
  double slowest = 0, slowest_cpu = 0;
  int scrolled = 0;
  for (auto _ : state) {
    const int32_t strips_before = g_CommandProcessor.strip_index;
    const double cpu0 = ThreadSeconds();
    const auto t0 = Clock::now();
    g::DumpCrawlScans(n);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    slowest_cpu = std::max(slowest_cpu, ThreadSeconds() - cpu0);
    state.SetIterationTime(seconds);
    slowest = std::max(slowest, seconds);
    calls.push_back(seconds);
    if (g_CommandProcessor.strip_index != strips_before) strip_calls.push_back(seconds);
    scrolled += n;
    // Once the last strip is drawn and has passed the frame, start again.
    if ((g_CommandProcessor.strip_index == kCrawlCompleteIndex && scrolled >= 2 * 576) || scrolled > 1 << 20) {
      state.PauseTiming();
      g::RenderPageFile(page.c_str(), &info);
      scrolled = 0;
      state.ResumeTiming();
    }
  }
  state.counters["slowest_of_frame"] = slowest / kFrameSeconds;
  state.counters["slowest_cpu_of_frame"] = slowest_cpu / kFrameSeconds;
  if (!calls.empty()) {
    std::sort(calls.begin(), calls.end());
    state.counters["p99_of_frame"] = calls[calls.size() * 99 / 100] / kFrameSeconds;
  }
  state.counters["strip_calls"] = double(strip_calls.size());
  if (!strip_calls.empty()) {
    std::sort(strip_calls.begin(), strip_calls.end());
    state.counters["strip_median_of_frame"] = strip_calls[strip_calls.size() / 2] / kFrameSeconds;
    state.counters["strip_p90_of_frame"] = strip_calls[strip_calls.size() * 9 / 10] / kFrameSeconds;
  }
}
BENCHMARK(BM_CrawlCall)
    ->Args({2, 1000})
    ->Args({4, 1000})
    ->Args({8, 1000})
    ->Args({4, 2400})
    ->UseManualTime()->Unit(benchmark::kMicrosecond);

// One variable changes, its line is rendered again and the frame handed over.
void BM_RenderChangedValues(benchmark::State& state) {
  if (!Read(state, "VARIABLE.PAG", 4)) return;
  OutputSize(false);
  engine::RenderPage();
  g::GetBitmapData();
  const char* values[2] = {"56:78", "12:34"};
  int flip = 0;
  for (auto _ : state) {
    g::ChangeVariableValue("Score", values[flip ^= 1]);
    ScreenRect rect{};
    g::RenderChangedValues(&rect);
    benchmark::DoNotOptimize(g::GetBitmapData());
  }
  ShareOfFrame(state);
}
BENCHMARK(BM_RenderChangedValues)->Unit(benchmark::kMicrosecond);

}  // namespace
