// The road of a page walked whole, as the player walks it: the library loaded
// through the platform's module loader, a setup and pages made by our own tools,
// frames read through GetBitmapData. Small frames are compared with reviewed
// hashes (a PNG of the frame is written on a mismatch); roll and crawl steps are
// compared with a full render of the page moved by the same rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/glyphane_exports.h"
#include "support/page_stream_builder.h"
#ifdef PV_HAVE_PNG
#include "frame_png.h"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::GlyphaneExports;
using testing_support::PageStreamBuilder;
using testing_support::RecordBodyBuilder;
using testing_support::WindowsPath;

constexpr int kLines = 120;
constexpr int kColumns = 192;
constexpr int kPixelWidth = 16;  // the page files' own pixel width: values stay unscaled
constexpr int kTextSize = 28;
constexpr int kMargin = 8;

// Reviewed frames (FNV-1a 64 of the output bitmap).
constexpr uint64_t kTitleHash = 0xff156bc6a1df0f65ull;
constexpr uint64_t kRollHash = 0x8a1241f5ee6de723ull;
constexpr uint64_t kCrawlHash = 0x6725b5544c877be7ull;

std::string FaceFixture() {
#ifdef PV_FIXTURE_DIR
  const std::string path = std::string(PV_FIXTURE_DIR) + "/SANS.FAC";
  if (fs::exists(path)) return path;
#endif
  return {};
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::string Hex(uint64_t v) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::vector<uint8_t> BlockAndY(int block, int32_t y) {
  RecordBodyBuilder body;
  body.Word(block).Long(y);
  return body;
}

class GoldenFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    face_ = FaceFixture();
    if (face_.empty()) GTEST_SKIP() << "the typeface fixture SANS.FAC is made by the native build";
    ASSERT_TRUE(lib_.Complete()) << GLYPHANE_LIBRARY;
    const char* tmp = std::getenv("PV_TEST_TMP");
    host_ = std::string(tmp ? tmp : "/tmp/pv-test") + "/host-golden";
    fs::create_directories(host_);
    for (const char* stale : {"/SCRIVENT.CFG", "/CONFIGURATION.DAT"}) fs::remove(host_ + stale);
    fs::copy_file(face_, host_ + "/SANS.FAC", fs::copy_options::overwrite_existing);
    folder_ = WindowsPath(host_);

    PageStreamBuilder setup;
    FaceLine(setup).Body().End();
    ASSERT_TRUE(setup.WriteFile(host_ + "/GOLDEN.SET"));
    lib_.DisableErrorMessages(1);
    ASSERT_EQ(lib_.InitializeTR_Ex(Path("GOLDEN.SET").c_str(), 0, kLines, kColumns, kPixelWidth), nullptr);
    ASSERT_EQ(lib_.SetImageDimensions(kLines, kColumns), 1);
  }
  void TearDown() override {
    if (lib_.Loaded() && !face_.empty()) {
      for (int32_t i = 0; lib_.GetErrorMessageCount && i < lib_.GetErrorMessageCount(); ++i)
        ADD_FAILURE() << "library reports: " << lib_.GetErrorMessageString(i);
      lib_.TerminateTR();
    }
  }

  std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

  PageStreamBuilder& FaceLine(PageStreamBuilder& s) const {
    return s.RecordLine().Code(57).Word(1).Text(folder_ + "\\SANS.FAC").Byte(0).EndLine();
  }

  // Face, size, page type and margins; the body follows.
  PageStreamBuilder Page(int type, int top_margin) const {
    PageStreamBuilder s;
    FaceLine(s).Code(1).Word(kTextSize);
    s.RecordLine().Code(47).Byte(type).Code(41).Word(top_margin).Word(kLines - kMargin).Word(kMargin)
        .Word(kColumns - kMargin).EndLine();
    return s;
  }

  // Renders a page file and returns its frame; `info` gets the PageInfo.
  std::vector<uint8_t> Render(const std::string& name, const PageStreamBuilder& page, int32_t* info = nullptr) {
    EXPECT_TRUE(page.WriteFile(host_ + "/" + name));
    int32_t scratch[5] = {};
    EXPECT_EQ(lib_.RenderPageFile(Path(name).c_str(), info ? info : scratch), 0) << name;
    return Frame();
  }

  std::vector<uint8_t> Frame() const {
    const uint8_t* bits = lib_.GetBitmapData();
    const size_t n = lib_.FrameBytes();
    EXPECT_EQ(n, size_t(kLines) * kColumns * 4);
    return bits ? std::vector<uint8_t>(bits, bits + n) : std::vector<uint8_t>();
  }

  // The PNG of a frame that did not match, for review.
  void WritePng(const std::string& name, const std::vector<uint8_t>& frame) const {
#ifdef PV_HAVE_PNG
    const std::string path = host_ + "/" + name + ".png";
    if (!frame.empty() && WriteFramePng(path, kColumns, lib_.GetBitmapHeader()->height, frame.data()))
      std::printf("frame written to %s\n", path.c_str());
#else
    (void)name;
    (void)frame;
#endif
  }

  void ExpectHash(const std::string& name, const std::vector<uint8_t>& frame, uint64_t reviewed) {
    const uint64_t hash = Fnv1a(frame);
    if (hash != reviewed || std::getenv("PV_GOLDEN_PNG")) WritePng(name, frame);
    EXPECT_EQ(Hex(hash), Hex(reviewed)) << name << ": compare " << host_ << "/" << name << ".png by eye";
  }

  void ExpectSameFrame(const std::string& name, const std::vector<uint8_t>& step,
                       const std::vector<uint8_t>& full) {
    if (std::getenv("PV_GOLDEN_PNG")) WritePng(name, step);
    if (step == full) return;
    size_t first = 0;
    while (first < step.size() && first < full.size() && step[first] == full[first]) ++first;
    WritePng(name + "-step", step);
    WritePng(name + "-full", full);
    ADD_FAILURE() << name << ": the step's frame differs from the full render, first at row "
                  << first / (kColumns * 4) << " column " << first % (kColumns * 4) / 4;
  }

  GlyphaneExports lib_{GLYPHANE_LIBRARY};
  std::string face_, host_, folder_;
};

TEST_F(GoldenFrames, TitlePage) {
  PageStreamBuilder page = Page(0, 10);
  page.RecordLine()
      .SolidBox(0, 0, kLines, kColumns, 20, 30, 90)
      .SolidBox(72, 16, 36, 160, 200, 120, 20)
      .EndLine()
      .Body();
  page.MetricLine("Glyphane", 22, 7).MetricLine("Golden", 22, 7).End();
  int32_t info[5] = {-1, -1, 7, 8, 9};
  const std::vector<uint8_t> frame = Render("TITLE.PAG", page, info);
  EXPECT_EQ(info[0], 0);
  EXPECT_EQ(info[1], 0);
  EXPECT_EQ(info[2], 7);  // a plain page leaves the crawl fields alone
  ExpectHash("title", frame, kTitleHash);
}

// Scan counts as the player may pass them: negative ones move nothing, huge
// ones a frame.
constexpr int kSteps[] = {1, 2, 4, 7, 16, -3, 0, 33, 100000};

int Clamped(int n) { return n < 0 ? 0 : n > kLines ? kLines : n; }

// A roll moved up by s rows is the roll page laid out s rows higher.
TEST_F(GoldenFrames, RollStepsMatchTheScrolledPage) {
  constexpr int kTop = 30;
  auto roll_page = [this](int top) {
    PageStreamBuilder page = Page(4, top);
    page.RecordLine().SolidBox(0, 0, 12, kColumns, 200, 120, 20).EndLine().Body();
    for (const char* text : {"Roll one", "two", "three", "four", "five", "six"}) page.MetricLine(text, 22, 7);
    page.End();
    return page;
  };
  int32_t info[5] = {};
  const std::vector<uint8_t> first = Render("ROLL.PAG", roll_page(kTop), info);
  EXPECT_EQ(info[0], 4);
  EXPECT_GT(info[1], kLines);  // the roll runs on below the frame
  ExpectHash("roll", first, kRollHash);
  std::vector<std::vector<uint8_t>> steps;
  std::vector<int> scrolled;
  int s = 0;
  for (int n : kSteps) {
    EXPECT_EQ(lib_.DumpRollScans(n), 0);
    steps.push_back(Frame());
    scrolled.push_back(s += Clamped(n));
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::vector<uint8_t> full = Render("ROLLREF.PAG", roll_page(kTop - scrolled[i]));
    ExpectSameFrame("roll-" + std::to_string(scrolled[i]), steps[i], full);
  }
}

// A crawl keeps its line as strips stacked below the frame, each one screen
// width further along the line; scrolled up by s rows, the frame shows what a
// plain page shows with one copy of the line per strip, each at its strip's
// baseline less s and its x start a screen width further left.
TEST_F(GoldenFrames, CrawlStepsMatchTheScrolledStrips) {
  // A blank gap wider than the screen inside the line: the crawl runs on past it.
  const std::string text = "Crawl AB" + std::string(40, ' ') + "CD end";
  PageStreamBuilder page = Page(5, 10);
  page.Body().RecordLine().Record(70, BlockAndY(0, 40)).Code(63).Byte(0x01).Word(0).EndLine().Text(text).End();
  int32_t info[5] = {};
  const std::vector<uint8_t> first = Render("CRAWL.PAG", page, info);
  ASSERT_EQ(info[0], 5);
  EXPECT_GT(info[1], 2 * kColumns);  // the gap counts in the crawl's length
  const int top = info[2], height = info[3] - info[2] + 1, position = info[4];
  ASSERT_GT(height, 1);
  const int y0 = top + position - kLines;  // the line's own baseline
  ExpectHash("crawl", first, kCrawlHash);

  std::vector<std::vector<uint8_t>> steps;
  std::vector<int> scrolled;
  int s = 0;
  for (int n : kSteps) {
    EXPECT_EQ(lib_.DumpCrawlScans(n), 0);
    steps.push_back(Frame());
    scrolled.push_back(s += Clamped(n));
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    PageStreamBuilder strips = Page(0, 10);
    strips.Body().Break();  // line 0 is text block 0's, laid out from the top margin
    const int last = (scrolled[i] + kLines) / height + 1;
    for (int k = 0; k <= last; ++k) {
      const int y = (k == 0 ? y0 : position + height * (k - 1)) - scrolled[i];
      strips.RecordLine().Record(70, BlockAndY(k + 1, y)).Code(63).Byte(0x01).Word(-kColumns * k).EndLine();
      strips.Text(text).Break();
    }
    const std::vector<uint8_t> full = Render("STRIPS.PAG", strips.End());
    ExpectSameFrame("crawl-" + std::to_string(scrolled[i]), steps[i], full);
  }
}

}  // namespace
