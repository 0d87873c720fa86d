/*
 * Drives the exported calls the way a host program would: initialise, resize, load or render a
 * page, then fetch the bitmap and inspect it. Most tests go through a fixture that gives them a
 * fresh folder and make a first Init call, whose null result means success. State lives in globals
 * of the library (frame size, prompt table, colour boxes, error list), so the checks read both
 * return values and those globals. Rendering and fetching are separate steps: a render marks the
 * output as out of date, and GetBitmapData then builds it. The last test needs no fixture and
 * sends command codes directly.
 */
#include "render/frame/exported_interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "render/frame/background_image.h"
#include "render/frame/command_codes.h"
#include "render/frame/color_boxes.h"
#include "render/frame/command_processor.h"
#include "render/frame/interface_state.h"
#include "render/frame/video_format.h"
#include "render/page/error_list.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"
#include "support/page_stream_builder.h"
#include "support/glyphane_state.h"
#include "support/test_folder.h"

namespace {

namespace g = glyphane;
using testing_support::BoxRecorder;
using testing_support::FreshTestFolder;
using testing_support::GlyphaneStateGuard;

std::string Profile(const std::string& file, const char* key) {
  char out[64] = {};
  pf::ProfileGetString("VIDEO_FORMAT", key, "<none>", out, sizeof out, file.c_str());
  return out;
}

// Each test starts with an empty folder as the working directory, so configuration files written
// by one test can't supply values to the next. The guard and the box recorder are members, which
// keeps them alive for the whole test body and through TearDown.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshTestFolder("exports");
    g::SetWorkingDirectory(folder.c_str());
  }
  // Initialises against `folder` with a fixed frame size unless given one.
  const char* Init(const std::string& setup = "", int lines = 576, int columns = 720, int width = 0) {
    // Returns null on success and the message text on failure. Passing 0 for both lines and
    // columns makes the library take the size from its configuration files instead of from the
    // arguments.
    return g::InitializeTR_Ex(setup.c_str(), 0, lines, columns, width);
  }

  GlyphaneStateGuard guard;
  BoxRecorder recorder;
  std::string folder;
};

// Splits the setup path into folder and setup name. A bare name keeps the folder set before, an
// empty path gives the name DEFAULT, and a control character ends the path, so "NAME\x01IGNORED"
// yields only NAME. The setup name is read back through prompt 15.
TEST_F(Exports, SetupPathTable) {
  const struct {
    std::string path;
    std::string folder;  // "" = the folder set before
    const char* setup;
  } cases[] = {
      {"", "", "DEFAULT"},
      {"C:\\SHOWS\\NEWS.SET", "C:\\SHOWS", "NEWS"},
      {"C:\\A.B\\SETUP.SET", "C:\\A.B", "SETUP"},  // the extension comes from the name only
      {"NEWS.SET", "", "NEWS"},
      {"NOEXT", "", "NOEXT"},
      {"C:\\X\\NAME\x01IGNORED", "C:\\X", "NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Has to be repeated for each case, because a path with a folder replaces the default
    // directory and the following bare name would then be checked against the wrong one.
    g::SetWorkingDirectory(folder.c_str());
    // Above 1024: the size text, but folder and setup name are already taken.
    const char* text = g::InitializeTR_Ex(c.path.c_str(), 0, 2000, 720, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(g::GetDefaultDirectory(), (c.folder.empty() ? folder : c.folder).c_str());
    EXPECT_STREQ(g::GetPromptString(15), c.setup);
  }
}

TEST_F(Exports, OverlongSetupPathIsRefused) {
  // Comes to 3 + 300 + 4 = 307 characters. The sizes passed are 0, so the path alone causes the
  // refusal, and the folder set earlier must survive it.
  std::string path = "C:\\" + std::string(300, 'a') + ".SET";
  EXPECT_STREQ(g::InitializeTR_Ex(path.c_str(), 0, 0, 0, 0), "INITIALIZATION ERROR");
  EXPECT_STREQ(g::GetDefaultDirectory(), folder.c_str());
}

// The arguments are lines first, then columns, while the message gives width by height: 1025 lines
// and 720 columns read as "720 by 1025". A size of exactly 1024 is still accepted, as the later
// resize tests show.
TEST_F(Exports, SizeAboveTheLimitNamesBothSizes) {
  const char* text = Init("", 1025, 720);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text,
               "You have requested image dimensions\nof 720 by 1025 pixels.\n\nThe maximum image dimensions "
               "supported\nby the Corvanne Graphics Rendering Library\nis 1024 by 1024 pixels.");
  EXPECT_NE(Init("", 576, -1), nullptr);  // negative counts as above the limit
}

TEST_F(Exports, EmptyFolderGetsTheDefaultsInScriventCfg) {
  // With no size given and no file in the folder, the defaults are both used for this run and
  // written out, so that later starts find INITIALIZED=1. Only SCRIVENT.CFG is created;
  // CONFIGURATION.DAT must not appear as a side effect.
  ASSERT_EQ(Init("", 0, 0), nullptr);
  std::string cfg = folder + "\\SCRIVENT.CFG";
  EXPECT_EQ(Profile(cfg, "INITIALIZED"), "1");
  EXPECT_EQ(Profile(cfg, "VERT_RES"), "576");
  EXPECT_EQ(Profile(cfg, "HORZ_RES"), "720");
  EXPECT_EQ(Profile(cfg, "PIXEL_WIDTH"), "17");
  EXPECT_EQ(Profile(cfg, "SCREEN_RATIO"), "12");
  EXPECT_FALSE(pf::FileExists(folder + "\\CONFIGURATION.DAT"));
  EXPECT_EQ(g_ScreenLines, 576);
  EXPECT_EQ(g_ScreenColumns, 720);
  EXPECT_EQ(g_PixelWidth, 17);
}

// Shows how stored values are limited. VERT_RES=486 with MAX_VERTICAL=480 gives 480 lines, sizes
// above 1024 are cut to 1024, and zero or unreadable sizes fall back to 576 and 720. A missing
// PIXEL_WIDTH means 17 whatever the size, but a zero or negative one is derived from the size: 480
// by 720 gives 14, 576 by 600 gives 16. The key MAX_HORIZONAL is matched exactly as spelled here.
TEST_F(Exports, ConfigurationFileTable) {
  const struct {
    const char* lines[4];
    int want_lines, want_columns, want_width, want_ratio;
  } cases[] = {
      {{"INITIALIZED=1", "VERT_RES=486", "MAX_VERTICAL=480", nullptr}, 480, 720, 17, 12},
      {{"INITIALIZED=1", "VERT_RES=2000", "HORZ_RES=5000", nullptr}, 1024, 1024, 17, 12},
      {{"INITIALIZED=1", "VERT_RES=480", "PIXEL_WIDTH=0", nullptr}, 480, 720, 14, 12},
      {{"INITIALIZED=1", "VERT_RES=0", "HORZ_RES=junk", "SCREEN_RATIO=9"}, 576, 720, 17, 9},
      {{"INITIALIZED=1", "HORZ_RES=640", "MAX_HORIZONAL=600", "PIXEL_WIDTH=-3"}, 576, 600, 16, 12},
  };
  for (const auto& c : cases) {
    std::string text = "[VIDEO_FORMAT]\r\n";
    // Rows with fewer than four settings end in a null pointer, which must be skipped because
    // building a std::string from null is undefined.
    for (const char* line : c.lines)
      if (line) text += std::string(line) + "\r\n";
    ASSERT_TRUE(pf::WriteWholeFile(folder + "\\CONFIGURATION.DAT", text.data(), text.size()));
    SCOPED_TRACE(text);
    ASSERT_EQ(Init("", 0, 0), nullptr);
    EXPECT_EQ(g_ScreenLines, c.want_lines);
    EXPECT_EQ(g_ScreenColumns, c.want_columns);
    EXPECT_EQ(g_PixelWidth, c.want_width);
    EXPECT_EQ(g_ScreenRatio, c.want_ratio);
  }
}

// A width of zero or less asks for the default of the given size, so 576 by 720 gives 17 and 486
// by 720 gives 14. A positive width is taken as it is: 19 stays 19 for 300 by 400.
TEST_F(Exports, GivenSizeTakesTheDefaultPixelWidth) {
  const struct { int lines, columns, width, want; } cases[] = {
      {576, 720, 0, 17}, {486, 720, 0, 14}, {480, 720, -2, 14}, {576, 640, 0, 16}, {300, 400, 19, 19}};
  for (const auto& c : cases) {
    ASSERT_EQ(Init("", c.lines, c.columns, c.width), nullptr);
    EXPECT_EQ(g_PixelWidth, c.want) << c.lines << "x" << c.columns;
  }
}

// The result tells what happened to the value: 0 stored unchanged, 1 raised to the minimum, 2
// lowered to the maximum, -1 index refused. For prompt 0, 9000 becomes 600 with result 2 and -601
// becomes -600 with result 1. The index is unsigned, so 0xFFFFFFFF stands for a caller's -1 and
// must fail as too large.
TEST_F(Exports, PromptValueClampingAndResults) {
  const struct { uint32_t index; int value; int result; int stored; } cases[] = {
      {0, 9000, 2, 600}, {1, 0, 1, 10}, {0, -601, 1, -600}, {0, 17, 0, 17}, {82, 5, -1, 0}, {0xFFFFFFFFu, 5, -1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(g::SetPromptValue(c.index, c.value), c.result) << c.index;
    // Guards the direct access to g_PromptTable below, since the refused indexes have no entry
    // there. An accepted value sets the changed mark even when it was stored without clamping.
    if (c.result >= 0) {
      EXPECT_EQ(g::GetPromptValue(c.index), c.stored);
      EXPECT_EQ(g_PromptTable[c.index].changed, -1);
    }
  }
  EXPECT_EQ(g::GetPromptValue(82), 0);
  EXPECT_EQ(g::GetPromptString(82), nullptr);
}

// Text that is too long is cut, not refused, and the call still returns 0. Prompts 40 and 44 use
// one buffer, so setting the first changes what the second returns: "123456" is kept as "1234".
// Only a bad index or a null text gives -1.
TEST_F(Exports, PromptStringsAreBoundedAndShared) {
  EXPECT_EQ(g::SetPromptString(40, "123456"), 0);
  EXPECT_STREQ(g::GetPromptString(44), "1234");  // shared 4-character buffer
  EXPECT_EQ(g::SetPromptString(54, "x"), 0);     // no buffer: takes nothing
  EXPECT_EQ(g::SetPromptString(82, "x"), -1);
  EXPECT_EQ(g::SetPromptString(0, nullptr), -1);
  std::string long_text(400, 'q');
  EXPECT_EQ(g::SetPromptString(11, long_text.c_str()), 0);
  // The 400 characters are cut to 263, which with the terminating zero takes 264 bytes.
  EXPECT_EQ(std::strlen(g::GetPromptString(11)), 263u);
}

TEST_F(Exports, ErrorListExports) {
  // Turning messages off stops the boxes but not the list: both messages below are still recorded,
  // and no box may have opened by the end of the test. Entries are numbered from 0, so with two
  // messages index 2 is already outside and gives null.
  EXPECT_EQ(g::DisableErrorMessages(1), 1);
  ShowMessage("one", 0);
  ShowMessage("two", 0);
  EXPECT_EQ(g::GetErrorMessageCount(), 2);
  EXPECT_STREQ(g::GetErrorMessageString(1), "two");
  EXPECT_EQ(g::GetErrorMessageString(2), nullptr);
  EXPECT_EQ(g::GetErrorMessageString(-1), nullptr);
  EXPECT_EQ(g::ResetErrorMessages(), 0);
  EXPECT_EQ(g::GetErrorMessageCount(), 0);
  ShowMessage("three", 0);
  EXPECT_EQ(g::DisableErrorMessages(1), 1);  // also empties the list
  EXPECT_EQ(g::GetErrorMessageCount(), 0);
  EXPECT_TRUE(BoxRecorder::boxes().empty());
}

TEST_F(Exports, BitmapHeaderAndOutputSize) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  const BitmapInfoHeader* h = g::GetBitmapHeader();
  ASSERT_NE(h, nullptr);
  // The size field of a standard Windows bitmap header, 40 bytes. The height is positive, which in
  // this format means that the bottom row comes first in memory.
  EXPECT_EQ(h->size, 40u);
  EXPECT_EQ(h->width, 720);
  EXPECT_EQ(h->height, 576);
  EXPECT_EQ(h->planes, 1);
  EXPECT_EQ(h->bit_count, 32);
  EXPECT_EQ(h->x_pixels_per_metre, 3420);
  // An output smaller than the frame is accepted without a dialog. Lines come first here too, so
  // this asks for 360 pixels across and 288 down.
  EXPECT_EQ(g::SetImageDimensions(288, 360), 1);
  EXPECT_TRUE(BoxRecorder::boxes().empty());
  EXPECT_NE(g::GetBitmapData(), nullptr);
  // Zero and negative sizes just return 0. They must not reach the dialog that an output larger
  // than the frame opens.
  EXPECT_EQ(g::SetImageDimensions(0, 360), 0);
  EXPECT_EQ(g::SetImageDimensions(288, -1), 0);
  EXPECT_TRUE(BoxRecorder::boxes().empty());
}

// An output larger than the frame can't be used at once, so the call returns 0 whatever the user
// answers. Answering yes only stores the new size for a later start, and the current frame keeps
// its 576 lines.
TEST_F(Exports, TooLargeOutputOpensTheDialog) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  g_ErrorMessagesDisabled = 1;  // the dialog shows anyway
  g::ResetErrorMessages();
  // Queues the reply for the next box. The recorded boxes pile up over the test: one after this
  // call, and three after the next, which shows the question and then the notice that the
  // configuration was changed.
  BoxRecorder::answers() = {kAnswerNo};
  EXPECT_EQ(g::SetImageDimensions(600, 720), 0);
  ASSERT_EQ(BoxRecorder::boxes().size(), 1u);
  EXPECT_EQ(BoxRecorder::boxes()[0].caption, "Scrivent Configuration error");
  EXPECT_NE(BoxRecorder::boxes()[0].text.find("dimensions 720 by 600."), std::string::npos);
  EXPECT_NE(BoxRecorder::boxes()[0].text.find("frame size of:\n720 by 576."), std::string::npos);
  EXPECT_FALSE(pf::FileExists(folder + "\\CONFIGURATION.DAT"));

  BoxRecorder::answers() = {kAnswerYes};
  EXPECT_EQ(g::SetImageDimensions(600, 720), 0);
  ASSERT_EQ(BoxRecorder::boxes().size(), 3u);
  EXPECT_EQ(BoxRecorder::boxes()[2].caption, "Scrivent Configuration changed");
  std::string dat = folder + "\\Configuration.dat";
  EXPECT_EQ(Profile(dat, "VERT_RES"), "600");
  EXPECT_EQ(Profile(dat, "HORZ_RES"), "720");
  EXPECT_EQ(Profile(dat, "SCREEN_RATIO"), "12");
  EXPECT_EQ(Profile(dat, "PIXEL_WIDTH"), "17");
  EXPECT_EQ(Profile(dat, "INITIALIZED"), "1");
  EXPECT_EQ(Profile(dat, "CHANGED"), "1");
  EXPECT_EQ(g_ScreenLines, 576);
  EXPECT_EQ(g::GetErrorMessageCount(), 0);  // not listed

  BoxRecorder::answers() = {kAnswerYes};
  EXPECT_EQ(g::SetImageDimensions(1100, 720), 0);
  // In integer arithmetic 1100 * 16 / 720 is 24, stored with a pixel width of 16. The 600-line
  // request before it stored 12 and 17, so the two keys depend on the size asked for.
  EXPECT_EQ(Profile(dat, "SCREEN_RATIO"), std::to_string(1100 * 16 / 720));
  EXPECT_EQ(Profile(dat, "PIXEL_WIDTH"), "16");
}

TEST_F(Exports, ScanlinesOutsideTheFrameAreNull) {
  ASSERT_EQ(Init("", 100, 200), nullptr);
  // Valid rows run from 0 to 99 for this frame, so 100 is the first one past the end.
  for (int row : {-1, 100, 5000}) EXPECT_EQ(g::GetUnscaledScanline(row), nullptr) << row;
}

// The output size outlives initialisation, so one left larger than the new frame has to be brought
// down to it. The header pointer is taken before the build and its fields are read after, when
// they must show the 120 by 100 frame.
TEST_F(Exports, OutputSizeKeptInsideASmallerFrame) {
  ASSERT_EQ(Init("", 100, 120), nullptr);  // below the 486 x 648 from load
  const BitmapInfoHeader* h = g::GetBitmapHeader();
  ASSERT_NE(g::GetBitmapData(), nullptr);
  EXPECT_EQ(h->width, 120);
  EXPECT_EQ(h->height, 100);
}

// Repeating the same size must hand back the same header block, so a host may keep the pointer
// across such calls. The second loop switches between small and large frames to catch a buffer
// that is kept although it has become too small.
TEST_F(Exports, RepeatedInitialisationKeepsItsMemory) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  const BitmapInfoHeader* first = g::GetBitmapHeader();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Init("", 576, 720), nullptr);
  EXPECT_EQ(g::GetBitmapHeader(), first);
  for (auto [lines, columns] : {std::pair{100, 100}, {1024, 1024}, {50, 60}, {1024, 1000}}) {
    ASSERT_EQ(Init("", lines, columns), nullptr);
    uint8_t* bits = g::GetBitmapData();
    ASSERT_NE(bits, nullptr);
    std::memset(bits, 0x11, static_cast<size_t>(lines) * columns * 4);  // ASan checks the size
    EXPECT_EQ(g::GetBitmapHeader()->width, columns);
  }
}

// A refused resize returns 0 and must leave the running frame as it was. The accepted one goes up
// to the limit of 1024 in both directions, and its width of 0 picks the default, here 16.
TEST_F(Exports, ResizeRefusesFramesTheBuffersCannotHold) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  EXPECT_EQ(g::ResizeRenderor(2000, 720, 17), 0);
  EXPECT_EQ(g::ResizeRenderor(0, 720, 17), 0);
  EXPECT_EQ(g_ScreenLines, 576);
  EXPECT_EQ(g::ResizeRenderor(1024, 1024, 0), 1);
  EXPECT_EQ(g::GetBitmapHeader()->height, 1024);
  EXPECT_EQ(g_PixelWidth, 16);
  // Touches all 1024 * 1024 * 4 = 4194304 bytes, so a bitmap still sized for 576 by 720 would be
  // overrun.
  std::memset(g::GetBitmapData(), 0, 1024 * 1024 * 4);
}

// Small, large, small, large: every buffer a frame of the new size uses is
// written in full (ASan checks the line memory, the output and background bitmaps).
TEST_F(Exports, ResizeSequenceGrowsEveryBufferItUses) {
  ASSERT_EQ(Init("", 100, 120), nullptr);
  for (auto [lines, columns] : {std::pair{60, 80}, {900, 1000}, {40, 50}, {1024, 1024}}) {
    SCOPED_TRACE(std::to_string(lines) + " x " + std::to_string(columns));
    ASSERT_EQ(g::ResizeRenderor(lines, columns, 16), 1);
    // The output size is separate from the frame size. Making them equal keeps the build unscaled,
    // so the offsets computed below address the same pixels the renderer painted.
    ASSERT_EQ(g::SetImageDimensions(lines, columns), 1);
    ClearColorBoxes();
    ColorBox& box = g_ColorBoxes.boxes[0];
    box = ColorBox{};
    // Box edges are inclusive, so the last line and last column are one less than the counts. Top
    // and left are 0 from the reset above, which makes the box cover the whole frame.
    box.bottom = lines - 1;
    box.right = columns - 1;
    box.top_left = box.bottom_left = {0xFF00FF00u, 255, 0, {}, {}};
    PremultiplyColor(&box.top_left);
    PremultiplyColor(&box.bottom_left);
    g_ColorBoxes.count = 1;
    EXPECT_EQ(g::RenderBufferedData(nullptr), 0);
    const uint8_t* bits = g::GetBitmapData();
    ASSERT_NE(bits, nullptr);
    int unpainted = 0;  // rows without green at both ends (each row needs a line buffer)
    // Green is byte 1 of a four-byte pixel. For 80 columns, row 0 is tested at byte 1 and at (80 -
    // 1) * 4 + 1 = 317, the first and last pixel. Counting bad rows gives one failure instead of
    // up to 1024.
    for (size_t row = 0; row < static_cast<size_t>(lines); ++row)
      unpainted += bits[row * columns * 4 + 1] != 0xFF || bits[((row + 1) * columns - 1) * 4 + 1] != 0xFF;
    EXPECT_EQ(unpainted, 0);
    ASSERT_NE(g_BackgroundImage.GetBits(), nullptr);
    // Stride times lines is the full size of the background bitmap, including the padding at row
    // ends.
    std::memset(g_BackgroundImage.GetBits(), 0, static_cast<size_t>(g_BackgroundImage.Stride()) * lines);
    EXPECT_GE(g_BackgroundImage.Stride(), columns * 3);
  }
  ClearColorBoxes();
}

// With no path given, the name comes from prompt 15 and gets the extension .SET. A path that
// brings its own extension keeps it. The second call's result is not checked, because it depends
// on whether that folder exists; only the path that was composed matters.
TEST_F(Exports, WriteSetupAddsExtensionAndReportsFailure) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  g::SetPromptString(15, "NEWS");
  EXPECT_EQ(g::WriteNewSetupFile(nullptr), 0);  // written into the current folder
  EXPECT_STREQ(g_WorkingPath, "NEWS.SET");
  EXPECT_TRUE(pf::FileExists("NEWS.SET"));
  g::WriteNewSetupFile("C:\\A\\B.XYZ");
  EXPECT_STREQ(g_WorkingPath, "C:\\A\\B.XYZ");
  std::string long_path(300, 'p');
  EXPECT_NE(g::WriteNewSetupFile(long_path.c_str()), 0);
}

// A path of 260 characters leaves no room for the terminating zero in a buffer of the usual
// Windows path length, and gives -1 before a page is read.
TEST_F(Exports, PagePathsAreBounded) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  std::string long_path(260, 'p');
  EXPECT_EQ(g::ReadPageFile(long_path.c_str(), 0, nullptr), -1);
  EXPECT_EQ(g::RenderPageFile(nullptr, nullptr), -1);
  PageInfo info = {-1, -1, 5, 6, 7};
  // A missing file gives a nonzero result, yet the page still counts as changed. The info block is
  // filled only in part: page_type is reset from -1 to 0, while crawl_first_row keeps the caller's
  // 5.
  EXPECT_NE(g::ReadPageFile((folder + "\\MISSING.PAG").c_str(), 0, &info), 0);
  EXPECT_EQ(info.page_type, 0);
  EXPECT_EQ(info.crawl_first_row, 5);
  EXPECT_EQ(g_PageChanged, 1);
  // Fetching the bitmap is what consumes the change: it clears g_PageChanged and sets
  // g_OutputBuilt.
  EXPECT_NE(g::GetBitmapData(), nullptr);
  EXPECT_EQ(g_PageChanged, 0);
  EXPECT_EQ(g_OutputBuilt, 1);
}

TEST_F(Exports, RenderBufferedDataLocksTheBlock) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  pf::GlobalHandle block = pf::GlobalAllocate(16);
  // Sets g_OutputBuilt first, so that the 0 checked after the render is known to come from the
  // render. The same is done again before the call with a null handle.
  g::GetBitmapData();
  EXPECT_EQ(g::RenderBufferedData(block), 0);
  EXPECT_EQ(g_OutputBuilt, 0);
  g::GetBitmapData();
  EXPECT_EQ(g::RenderBufferedData(nullptr), 0);
  EXPECT_EQ(g_OutputBuilt, 0);  // never a stale scaled frame
  pf::GlobalFreeBlock(block);
  EXPECT_EQ(g::RenderBufferedData(block), -1);  // a stale handle is refused
}

TEST_F(Exports, RenderBufferedDataReadsThePageAndKeepsTheAttributes) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  testing_support::PageStreamBuilder s;
  s.Body().Text("Hi").RecordLine().Code(3).Byte(7).EndLine().Text("!").End();
  pf::GlobalHandle block = pf::GlobalAllocate(s.bytes().size());
  // The block is locked only while it is filled. It has to be unlocked again before the handle is
  // passed on, as the renderer takes its own lock.
  std::memcpy(pf::GlobalLockBlock(block), s.bytes().data(), s.bytes().size());
  pf::GlobalUnlockBlock(block);
  // Read before the render, because the page switches the slant to 7 in the middle of the row. The
  // switch takes up no text position: "H" and "i" are objects 0 and 1, and "!" is object 2.
  const int slant = g::GetPromptValue(2);
  EXPECT_EQ(g::RenderBufferedData(block), 0);
  ASSERT_NE(g_PageStore.GetTextObject(0, 0), nullptr);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 0)->code, 'H');
  EXPECT_EQ(g_PageStore.GetTextObject(0, 2)->code, '!');
  EXPECT_EQ(g::GetPromptValue(2), slant);  // the page's inline slant does not stay current
  pf::GlobalFreeBlock(block);
}

// A block that the library's own allocator did not create goes through the separate caller-block
// functions, but the same RenderBufferedData call has to accept it.
TEST_F(Exports, RenderBufferedDataTakesABlockThePlayerAllocated) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  testing_support::PageStreamBuilder s;
  s.Body().Text("Ok").End();
  pf::GlobalHandle block = pf::GlobalAllocateCallerBlockForTests(s.bytes().size());
  size_t size = 0;
  void* bytes = pf::GlobalLockCallerBlock(block, &size);
  ASSERT_NE(bytes, nullptr);
  std::memcpy(bytes, s.bytes().data(), s.bytes().size());
  pf::GlobalUnlockCallerBlock(block);
  EXPECT_EQ(g::RenderBufferedData(block), 0);
  ASSERT_NE(g_PageStore.GetTextObject(0, 1), nullptr);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 1)->code, 'k');
  // Unlocked again: the player may move or free it.
  EXPECT_NE(pf::GlobalLockCallerBlock(block, &size), nullptr);
  // The test holds exactly one lock here, so the first unlock succeeds and the second fails. If
  // the render had left its own lock in place, the second would succeed as well.
  EXPECT_TRUE(pf::GlobalUnlockCallerBlock(block));
  EXPECT_FALSE(pf::GlobalUnlockCallerBlock(block));
  pf::GlobalFreeCallerBlockForTests(block);
}

TEST_F(Exports, ColourBoxesReachTheBitmap) {
  ASSERT_EQ(Init("", 100, 120), nullptr);
  ASSERT_EQ(g::SetImageDimensions(100, 120), 1);
  ClearColorBoxes();
  ColorBox box{};
  box.top = 10;
  box.bottom = 19;
  box.left = 30;
  box.right = 59;
  box.top_left = box.bottom_left = {0xFF0000FFu, 255, 0, {}, {}};  // opaque red
  PremultiplyColor(&box.top_left);
  PremultiplyColor(&box.bottom_left);
  g_ColorBoxes.boxes[0] = box;
  g_ColorBoxes.count = 1;
  EXPECT_EQ(g::RenderBufferedData(nullptr), 0);
  const uint8_t* bits = g::GetBitmapData();
  ASSERT_NE(bits, nullptr);
  // Rows are stored bottom up, so row 10, column 30 lies at pixel (99 - 10) * 120 + 30 = 10710.
  // The lambda captures the pointer by reference, which lets the loop below fetch a new bitmap
  // into it and use the same lambda.
  auto pixel = [&bits](int row, int column) {
    const uint8_t* p = bits + (static_cast<size_t>(99 - row) * 120 + column) * 4;
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  EXPECT_EQ(pixel(10, 30), 0xFFFF0000u);  // B, G, R, A in memory
  EXPECT_EQ(pixel(19, 59), 0xFFFF0000u);
  // One row above the box and one column to its right must stay empty, which shows that the edges
  // 10..19 and 30..59 are inclusive and nothing spills over.
  EXPECT_EQ(pixel(9, 30), 0u);
  EXPECT_EQ(pixel(10, 60), 0u);
  EXPECT_EQ(g::GetBackgroundColor(), 0xFFFF0000u);  // b3 << 24 | b0 << 16 | b1 << 8 | b2 of R, G, B, a
  // Roll steps with hostile counts: the boxes stay where the frame keeps them.
  for (int n : {-5, 0, 3, 100000}) {
    EXPECT_EQ(g::DumpRollScans(n), 0);
    bits = g::GetBitmapData();
    EXPECT_EQ(pixel(10, 30), 0xFFFF0000u) << n;
    EXPECT_EQ(pixel(9, 30), 0u) << n;
  }
  ClearColorBoxes();
}

// Null pointers and a name of 150 characters give 0 without an effect. A hidden background image
// also gives 0, and then the caller's rectangle keeps its old contents, so the result must be
// tested before the rectangle is used.
TEST_F(Exports, QueriesWithNullOrBadArguments) {
  ASSERT_EQ(Init("", 576, 720), nullptr);
  EXPECT_EQ(g::GetBackgroundImageWindow(nullptr), 0);
  EXPECT_EQ(g::GetVideoWindowPosition(nullptr), 0);
  EXPECT_EQ(g::ChangeVariableValue(nullptr, "x"), 0);
  EXPECT_EQ(g::ChangeVariableValue_W(nullptr, nullptr), 0);
  std::string long_name(150, 'n');
  EXPECT_EQ(g::ChangeVariableValue(long_name.c_str(), "v"), 0);
  ScreenRect rect = {1, 2, 3, 4};
  EXPECT_EQ(g::GetBackgroundImageWindow(&rect), 0);  // hidden
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(g::GetBackgroundColor(), 0u);
}

TEST(CommandProcessor, UnknownCodesReturnZero) {
  // Codes are signed, so the list includes negative values and the largest positive one along with
  // values spread up to 0xB00. The data pointer is null, so an unknown code must be turned away
  // before the data is read.
  const int32_t codes[] = {3, 5, 6, 7, 0x100, 0x7FF, 0x806, 0x814, 0x816, 0x8FF, 0x900, 0x9FF,
                           0xA02, 0xAFF, 0xB00, 0x7FFFFFFF, -1, -0x800};
  for (int32_t code : codes) EXPECT_EQ(SendCommand(code, 1, nullptr), 0) << std::hex << code;
  EXPECT_EQ(SendCommandWord(kCmdTerminate, 0, nullptr), 0);
}

}  // namespace
