// Roll steps that keep the moved rows against roll steps that release and
// draw the whole page: the same pages rolled by the same counts must give the
// same frames, scan lines and page information after every step. The whole
// page is drawn from renderings the rasteriser built; the kept rows' steps
// copy the renderings of look-alike cells.
#include "render/frame/roll_step.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/frame/background_image.h"
#include "render/frame/engine_links.h"
#include "render/frame/exported_interface.h"
#include "render/frame/exported_structs.h"
#include "render/frame/page_info.h"
#include "render/frame/twin_renderings.h"
#include "render/page/page_store.h"
#include "support/page_stream_builder.h"
#include "support/picture_fixtures.h"

namespace {

namespace fs = std::filesystem;
namespace g = glyphane;
using testing_support::PageStreamBuilder;

constexpr int kLines = 120;
constexpr int kColumns = 192;
constexpr int kPixelWidth = 16;  // the page files' own pixel width: values stay unscaled

// Counts as the player may pass them, small ones first so the roll runs
// through its lines before a huge count moves it a whole frame.
constexpr int kSteps[] = {1, 1, 2, 4, 7, 1, 2, 4, 7, 0, -5, 3, 1, 1, 2, 4, 7, 11, 4, 2, 1, 100000, 1, 3};

std::string WindowsPath(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct Step {
  std::vector<uint8_t> frame, lines;
  std::vector<int> extents;  // each line's drawn rows above and below its baseline
  PageInfo info;
};

class RollSteps : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef PV_FIXTURE_DIR
    const std::string face = std::string(PV_FIXTURE_DIR) + "/SANS.FAC";
#else
    const std::string face;
#endif
    if (face.empty() || !fs::exists(face)) GTEST_SKIP() << "the typeface fixture SANS.FAC is made by the native build";
    folder_ = (fs::temp_directory_path() / ("roll_step_test_" + std::to_string(getpid()))).string();
    fs::create_directories(folder_);
    fs::copy_file(face, folder_ + "/SANS.FAC", fs::copy_options::overwrite_existing);
    PageStreamBuilder setup;
    FaceLine(setup).Body().End();
    ASSERT_TRUE(setup.WriteFile(folder_ + "/ROLL.SET"));
    g::DisableErrorMessages(1);
    ASSERT_EQ(g::InitializeTR_Ex(Path("ROLL.SET").c_str(), 0, kLines, kColumns, kPixelWidth), nullptr);
    g::SetImageDimensions(kLines, kColumns);
  }
  void TearDown() override {
    SetRollRedrawsWholePage(false);
    g_CopyTwinRenderings = true;
    if (!folder_.empty()) {
      g::TerminateTR();
      fs::remove_all(folder_);
    }
  }

  std::string Path(const std::string& name) const { return WindowsPath(folder_ + "/" + name); }

  PageStreamBuilder& FaceLine(PageStreamBuilder& s) const {
    return s.RecordLine().Code(57).Word(1).Text(Path("SANS.FAC")).Byte(0).EndLine();
  }

  // A roll page of size `size` with the given edge (kind, style, size; kind 0
  // none) and margins over the whole frame; the body follows.
  PageStreamBuilder Roll(int size, int edge_kind = 0, int edge_style = 0, int edge_size = 0) const {
    PageStreamBuilder s;
    FaceLine(s).Code(1).Word(size).Code(16).Byte(edge_kind).Code(17).Byte(edge_style).Code(18).Byte(edge_size);
    s.RecordLine().Code(47).Byte(4).Code(41).Word(20).Word(kLines - 4).Word(4).Word(kColumns - 4).EndLine();
    return s;
  }

  // Renders the page, then rolls it by kSteps, taking the frame, every scan
  // line and the page information after each step.
  std::vector<Step> RollThrough(const PageStreamBuilder& page, bool whole_page, bool background = false) {
    EXPECT_TRUE(page.WriteFile(folder_ + "/ROLL.PAG"));
    SetRollRedrawsWholePage(whole_page);
    g_CopyTwinRenderings = !whole_page;
    PageInfo info{};
    EXPECT_EQ(g::RenderPageFile(Path("ROLL.PAG").c_str(), &info), 0);
    if (background) {
      LoadBackgroundImage(Path("BACK.BMP").c_str(), 1, 0, 0);
      EXPECT_FALSE(g_BackgroundImage.IsHidden());
      g::RenderBufferedData(nullptr);
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
      g::DumpRollScans(kSteps[i]);
      Step step;
      // Every other step the frame is read as the step left it, without the
      // player's build (which takes nothing in the frame on trust afterwards).
      const uint8_t* bits = i % 2 == 0 ? engine::OutputBits() : g::GetBitmapData();
      const BitmapInfoHeader* header = g::GetBitmapHeader();
      EXPECT_TRUE(bits && header);
      if (bits && header) step.frame.assign(bits, bits + size_t(header->width) * header->height * 4);
      for (int row = 0; row < kLines; ++row) {
        const uint8_t* line = g::GetUnscaledScanline(row);
        if (line) step.lines.insert(step.lines.end(), line, line + kColumns * 4);
      }
      FillPageInfo(&step.info);
      for (int n = 0; n < kPageRows; ++n) {
        const TextLine* line = g_PageStore.GetLine(n);
        step.extents.push_back(line->extentAbove);
        step.extents.push_back(line->extentBelow);
      }
      steps.push_back(std::move(step));
    }
    return steps;
  }

  // Rolls the page both ways and compares every step. Returns the steps that
  // kept their rows.
  int ExpectSameSteps(const std::string& name, const PageStreamBuilder& page, bool background = false) {
    const std::vector<Step> whole = RollThrough(page, true, background);
    const int kept_before = KeptRowSteps();
    const std::vector<Step> kept = RollThrough(page, false, background);
    const int kept_steps = KeptRowSteps() - kept_before;
    EXPECT_EQ(whole.size(), kept.size());
    for (size_t i = 0; i < whole.size() && i < kept.size(); ++i) {
      SCOPED_TRACE(name + ", step " + std::to_string(i) + " of " + std::to_string(kSteps[i]) + " rows");
      EXPECT_EQ(whole[i].frame.size(), kept[i].frame.size());
      if (whole[i].frame != kept[i].frame) {
        size_t first = 0;
        while (first < whole[i].frame.size() && whole[i].frame[first] == kept[i].frame[first]) ++first;
        const BitmapInfoHeader* header = g::GetBitmapHeader();
        const size_t row_bytes = size_t(header->width) * 4;
        ADD_FAILURE() << "frames differ first at memory row " << first / row_bytes << ", column "
                      << first % row_bytes / 4;
      }
      EXPECT_TRUE(whole[i].lines == kept[i].lines) << "scan lines differ";
      EXPECT_TRUE(whole[i].extents == kept[i].extents) << "line extents differ";
      EXPECT_EQ(whole[i].info.page_type, kept[i].info.page_type);
      EXPECT_EQ(whole[i].info.length, kept[i].info.length);
    }
    return kept_steps;
  }

  std::string folder_;
};

std::string Words(int row, int count) {
  static const char kSample[] = "Lorem Ipsum 24 dolor SIT amet, quixotic jazz 1987 WEATHER fog gjpqy ";
  std::string text;
  for (int c = 0; c < count; ++c) text += kSample[(row * 7 + c) % (sizeof kSample - 1)];
  return text;
}

// The page's body: `count` lines of `columns` characters with their own
// ascent and descent, the text starting from sample row `first`.
PageStreamBuilder& MetricLines(PageStreamBuilder& page, int count, int columns, int ascent, int descent,
                               int first = 0) {
  page.Body();
  for (int row = 0; row < count; ++row) page.MetricLine(Words(row + first, columns), ascent, descent);
  return page.End();
}

TEST_F(RollSteps, PlainTextKeepsItsRows) {
  PageStreamBuilder page = Roll(20);
  MetricLines(page, 14, 16, 16, 5);
  EXPECT_GT(ExpectSameSteps("plain", page), 10);
}

TEST_F(RollSteps, OutlinesAndShadows) {
  PageStreamBuilder outline = Roll(22, 4, 0, 2);
  MetricLines(outline, 12, 14, 18, 6);
  EXPECT_GT(ExpectSameSteps("outline", outline), 10);

  PageStreamBuilder shadow = Roll(22, 9, 3, 3);
  MetricLines(shadow, 12, 14, 18, 6, 3);
  EXPECT_GT(ExpectSameSteps("shadow", shadow), 10);
}

// More cells below the top than the character cache has entries: the lines
// that come up are built as entries free, from copies of look-alikes.
TEST_F(RollSteps, ARollLongerThanTheCache) {
  PageStreamBuilder page = Roll(20, 4, 0, 2);
  MetricLines(page, 80, 16, 16, 5);
  EXPECT_GT(ExpectSameSteps("long", page), 10);
}

// The player's frame scaled down: the frame it gets is built from the rows.
TEST_F(RollSteps, ScaledFrames) {
  g::SetImageDimensions(kLines / 2, kColumns / 2);
  PageStreamBuilder page = Roll(20, 4, 0, 2);
  MetricLines(page, 14, 16, 16, 5);
  EXPECT_GT(ExpectSameSteps("scaled", page), 10);
}

// Lines without metrics of their own at sizes above the default overlap:
// the descenders of one line reach into the next.
TEST_F(RollSteps, MixedSizesAndOverlappingLines) {
  PageStreamBuilder page = Roll(30, 4, 0, 1);
  page.Body();
  for (int row = 0; row < 12; ++row) {
    page.RecordLine().Code(1).Word(row % 3 == 0 ? 40 : row % 3 == 1 ? 18 : 30).EndLine();
    page.Text(Words(row, 12)).Break();
  }
  page.End();
  EXPECT_GT(ExpectSameSteps("mixed", page), 10);
}

// A colour box stays on the screen while the text moves, and so does a
// background picture: every step draws the whole page.
TEST_F(RollSteps, BoxesAndBackgroundsRenderTheWholePage) {
  PageStreamBuilder boxed = Roll(20);
  boxed.RecordLine().SolidBox(30, 10, 40, 120, 200, 120, 20).EndLine();
  MetricLines(boxed, 12, 16, 16, 5);
  EXPECT_EQ(ExpectSameSteps("box", boxed), 0);

  fixtures::BmpSpec back;
  back.width = 64;
  back.height = 48;
  for (int i = 0; i < back.width * back.height; ++i) back.pixels.push_back(fixtures::Rgb(i % 251, i % 64 * 4, 90));
  const fixtures::Bytes bmp = fixtures::MakeBmp(back);
  std::ofstream(folder_ + "/BACK.BMP", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  PageStreamBuilder plain = Roll(20);
  MetricLines(plain, 12, 16, 16, 5);
  EXPECT_EQ(ExpectSameSteps("background", plain, true), 0);
}

// A page read without rendering or a changed prompt between two steps: the
// next step cannot trust the rows.
TEST_F(RollSteps, OtherCommandsBetweenStepsDrawTheWholePage) {
  PageStreamBuilder page = Roll(20);
  MetricLines(page, 12, 16, 16, 5);
  ASSERT_TRUE(page.WriteFile(folder_ + "/ROLL.PAG"));
  PageInfo info{};
  ASSERT_EQ(g::RenderPageFile(Path("ROLL.PAG").c_str(), &info), 0);
  g::DumpRollScans(2);
  const int kept = KeptRowSteps();
  EXPECT_GT(kept, 0);
  g::DumpRollScans(2);
  EXPECT_EQ(KeptRowSteps(), kept + 1);

  EXPECT_EQ(g::ReadPageFile(Path("ROLL.PAG").c_str(), 0, &info), 0);
  g::DumpRollScans(2);
  EXPECT_EQ(KeptRowSteps(), kept + 1);
  g::DumpRollScans(2);
  EXPECT_EQ(KeptRowSteps(), kept + 2);

  g::SetPromptValue(20, g::GetPromptValue(20));
  g::DumpRollScans(2);
  EXPECT_EQ(KeptRowSteps(), kept + 2);
}

}  // namespace
