// Renders sample pages through the Glyphane library's exports, as the player
// does, and writes the frames as PNG files:
//   glyphane_demo <library> <face file> <work folder> <output folder>
// The work folder gets the setup file, the pages and the face; the output
// folder gets title.png (a title page), roll.png (a roll page rolled up) and
// crawl.png (a crawl page crawled on: its strips stacked below one another).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_png.h"
#include "support/glyphane_exports.h"
#include "support/page_stream_builder.h"

namespace {

using testing_support::GlyphaneExports;
using testing_support::PageStreamBuilder;
using testing_support::WindowsPath;

constexpr int kLines = 576;
constexpr int kColumns = 720;

class Demo {
 public:
  Demo(const std::string& library, const std::string& work, const std::string& out)
      : lib_(library), folder_(WindowsPath(work)), work_(work), out_(out) {}

  bool Loaded() const { return lib_.Complete(); }

  // Face 1 is the sample typeface; type, text size and margins come with it.
  PageStreamBuilder Page(int type, int size) const {
    PageStreamBuilder s;
    s.RecordLine().Code(57).Word(1).Text(folder_ + "\\SANS.FAC").Byte(0).EndLine().Code(1).Word(size);
    s.RecordLine().Code(47).Byte(type).Code(41).Word(40).Word(540).Word(60).Word(660).EndLine();
    return s;
  }

  bool Start() {
    PageStreamBuilder setup = Page(0, 32);
    if (!setup.Body().End().WriteFile(work_ + "/DEMO.SET")) return Fail("cannot write the setup in " + work_);
    lib_.DisableErrorMessages(1);
    if (const char* failure = lib_.InitializeTR_Ex((folder_ + "\\DEMO.SET").c_str(), 0, kLines, kColumns, 0))
      return Fail(std::string("initialisation failed: ") + failure);
    lib_.SetImageDimensions(kLines, kColumns);
    return true;
  }

  bool Render(const std::string& name, const PageStreamBuilder& page) {
    if (!page.WriteFile(work_ + "/" + name)) return Fail("cannot write " + name);
    int32_t info[5] = {};
    const int32_t result = lib_.RenderPageFile((folder_ + "\\" + name).c_str(), info);
    ReportErrors();
    if (result != 0) return Fail(name + ": RenderPageFile returned " + std::to_string(result));
    return true;
  }

  bool Write(const std::string& name) {
    const uint8_t* bits = lib_.GetBitmapData();
    const testing_support::DibHeader* h = lib_.GetBitmapHeader();
    const std::string path = out_ + "/" + name;
    if (!h || !bits || !WriteFramePng(path, h->width, h->height, bits)) return Fail("cannot write " + path);
    std::printf("%s\n", path.c_str());
    return true;
  }

  GlyphaneExports& lib() { return lib_; }

 private:
  void ReportErrors() {
    for (int32_t i = 0; i < lib_.GetErrorMessageCount(); ++i)
      std::fprintf(stderr, "library reports: %s\n", lib_.GetErrorMessageString(i));
  }
  static bool Fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return false;
  }

  GlyphaneExports lib_;
  std::string folder_, work_, out_;
};

PageStreamBuilder TitlePage(const Demo& demo) {
  PageStreamBuilder page = demo.Page(0, 36);
  page.RecordLine()
      .SolidBox(0, 0, kLines, 800, 20, 30, 90)
      .SolidBox(30, 40, 150, 640, 200, 120, 20)
      .SolidBox(400, 80, 80, 560, 30, 140, 60)
      .EndLine()
      .Body();
  // Line metrics give each line room for its size, as an editor stores them.
  for (const char* line : {"Glyphane", "Sample Title Page", "through the exports"}) page.MetricLine(line, 34, 10);
  page.End();
  return page;
}

// A roll of credits longer than the frame, over a fixed band.
PageStreamBuilder RollPage(const Demo& demo) {
  PageStreamBuilder page = demo.Page(4, 36);
  page.RecordLine().SolidBox(0, 0, 40, 800, 30, 140, 60).EndLine().Body();
  for (const char* line : {"The Rolling Credits", "", "Layout", "Glyph preparation", "Row scheduling", "Render loop",
                           "Rolls and crawls", "Colour boxes", "Line buffers", "Composition", "", "The End"})
    page.MetricLine(line, 32, 10);
  page.End();
  return page;
}

// One crawl line: its text runs on past the screen width into strips below.
PageStreamBuilder CrawlPage(const Demo& demo) {
  PageStreamBuilder page = demo.Page(5, 40);
  page.Body()
      .Text("News crawl: the crawl line is drawn as strips one screen wide, stacked below the frame, ")
      .Text("and each scroll brings the next strip into view.")
      .End();
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <library> <face file> <work folder> <output folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string work = fs::absolute(argv[3]).string();
  const std::string out = fs::absolute(argv[4]).string();
  fs::create_directories(work);
  fs::create_directories(out);
  fs::copy_file(argv[2], work + "/SANS.FAC", fs::copy_options::overwrite_existing);
  for (const char* stale : {"/SCRIVENT.CFG", "/CONFIGURATION.DAT"}) fs::remove(work + stale);

  Demo demo(argv[1], work, out);
  if (!demo.Loaded()) {
    std::fprintf(stderr, "cannot load %s or an export is missing\n", argv[1]);
    return 1;
  }
  if (!demo.Start()) return 1;
  bool ok = demo.Render("TITLE.PAG", TitlePage(demo)) && demo.Write("title.png");
  // The roll moves up in steps of 12 lines, as a player would at 25 frames a second.
  ok = ok && demo.Render("ROLL.PAG", RollPage(demo));
  for (int step = 0; ok && step < 10; ++step) demo.lib().DumpRollScans(12);
  ok = ok && demo.Write("roll.png");
  // The crawl scrolls up 100 lines: the next pieces of the line come in below.
  ok = ok && demo.Render("CRAWL.PAG", CrawlPage(demo));
  for (int step = 0; ok && step < 25; ++step) demo.lib().DumpCrawlScans(4);
  ok = ok && demo.Write("crawl.png");
  demo.lib().TerminateTR();
  return ok ? 0 : 1;
}
