// Loads the Glyphane library as the player does (through the platform's module
// loader), finds every export by its exported name and walks the road of one
// page: setup, page file, page in memory, roll and termination.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/loadable_module.h"
#include "support/glyphane_exports.h"
#include "support/page_stream_builder.h"

namespace {

using InfoHeader = testing_support::DibHeader;
using testing_support::WindowsPath;

#pragma pack(push, 1)
// Four 32-bit fields packed with no padding, because the library writes through a pointer to this
// layout. The assert on 16 bytes fails the build if a field is added or widened.
struct Rect {
  int32_t left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(Rect) == 16);

#ifdef _WIN32
// The Microsoft decoration spells the signature: `YAXPBD` is a cdecl function returning void and
// taking a `const char*`, with the pointer written in its 32-bit form. A change of parameter type
// changes the name, and the lookup then fails.
constexpr const char* kSetWorkingDirectory = "?SetWorkingDirectory@@YAXPBD@Z";
constexpr const char* kChangeVariableValueW = "?ChangeVariableValue_W@@YAHPB_W0@Z";
#else
constexpr const char* kSetWorkingDirectory = "_Z19SetWorkingDirectoryPKc";
// Itanium mangling: 21 is the length of the name, `PKDs` a pointer to const `char16_t`, and `S0_`
// repeats that pointer type for the second parameter. The Windows name has `wchar_t` here, which
// is also 16 bits wide there.
constexpr const char* kChangeVariableValueW = "_Z21ChangeVariableValue_WPKDsS0_";
#endif

// Names exported without decoration, the same on both platforms. The two decorated functions are
// kept out of this list and looked up by the constants above.
const char* const kPlainExports[] = {
    "ChangeVariableValue", "CompositeBackgroundColor", "DisableErrorMessages", "DumpCrawlScans",
    "DumpRollScans", "GetBackgroundColor", "GetBackgroundImageWindow", "GetBitmapData", "GetBitmapHeader",
    "GetCrawlDirection", "GetDefaultDirectory", "GetErrorMessageCount", "GetErrorMessageString",
    "GetFaceFilename", "GetNextUsedFace", "GetPromptString", "GetPromptValue", "GetTypefaceName",
    "GetUnscaledScanline", "GetVideoWindowPosition", "InitializeTR", "InitializeTR_Ex", "PageHasTextFX",
    "PrepareTextFX", "ReadNewSetupFile", "ReadPageFile", "RenderBufferedData", "RenderChangedValues",
    "RenderPageFile", "RenderTextFX", "ResetErrorMessages", "ResizeRenderor", "SetImageDimensions",
    "SetPromptString", "SetPromptValue", "TerminateTR", "WriteNewSetupFile"};

class Library {
 public:
  Library() : module_(GLYPHANE_LIBRARY) {}
  bool loaded() const { return module_.Loaded(); }
  void* Find(const char* name) const { return module_.Find(name); }
  // The lookup goes by name alone, so `F` has to repeat the export's real signature. The compiler
  // can't notice a wrong one, and the call would then pass its arguments wrongly.
  template <typename F>
  F Get(const char* name) const {
    return module_.FindFunction<F>(name);
  }

 private:
  pf::LoadableModule module_;
};

TEST(GlyphaneHost, EveryExportIsFoundByName) {
  Library lib;
  ASSERT_TRUE(lib.loaded()) << GLYPHANE_LIBRARY;
  for (const char* name : kPlainExports) EXPECT_NE(lib.Find(name), nullptr) << name;
  EXPECT_NE(lib.Find(kSetWorkingDirectory), nullptr);
  EXPECT_NE(lib.Find(kChangeVariableValueW), nullptr);
  // The decorated two are exported under their decorated names only.
  EXPECT_EQ(lib.Find("SetWorkingDirectory"), nullptr);
  EXPECT_EQ(lib.Find("ChangeVariableValue_W"), nullptr);
}

TEST(GlyphaneHost, RoadOfOnePage) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  const char* tmp = std::getenv("PV_TEST_TMP");
  std::string host = std::string(tmp ? tmp : "/tmp/pv-test") + "/host-road";
  std::filesystem::create_directories(host);
  // A configuration left by an earlier run would satisfy the existence check after initialisation,
  // so it is removed first.
  std::filesystem::remove(host + "/SCRIVENT.CFG");
  std::filesystem::remove(host + "/CONFIGURATION.DAT");
  // The same folder in two spellings: `host` for the file system calls of the test, `folder` for
  // paths handed to the library.
  std::string folder = WindowsPath(host);

  auto disable = lib.Get<int32_t (*)(int32_t)>("DisableErrorMessages");
  auto set_folder = lib.Get<void (*)(const char*)>(kSetWorkingDirectory);
  auto init = lib.Get<const char* (*)(const char*, int32_t, int32_t, int32_t, int32_t)>("InitializeTR_Ex");
  auto header = lib.Get<InfoHeader* (*)()>("GetBitmapHeader");
  auto data = lib.Get<uint8_t* (*)()>("GetBitmapData");
  auto dimensions = lib.Get<int32_t (*)(int32_t, int32_t)>("SetImageDimensions");
  auto prompt_value = lib.Get<int32_t (*)(uint32_t)>("GetPromptValue");
  auto prompt_text = lib.Get<char* (*)(uint32_t)>("GetPromptString");
  auto default_dir = lib.Get<char* (*)()>("GetDefaultDirectory");
  auto scanline = lib.Get<uint8_t* (*)(int32_t)>("GetUnscaledScanline");
  auto video = lib.Get<int32_t (*)(Rect*)>("GetVideoWindowPosition");
  auto text_fx = lib.Get<const char* (*)()>("PrepareTextFX");
  auto terminate = lib.Get<int32_t (*)()>("TerminateTR");
  ASSERT_TRUE(disable && set_folder && init && header && data && dimensions && terminate);

  EXPECT_EQ(disable(1), 1);
  EXPECT_STREQ(text_fx(), "Text Effects Not Supported");
  EXPECT_EQ(data(), nullptr);  // nothing before initialisation
  // The folder is set before initialisation, which gets no path of its own here; the configuration
  // file is later looked for in this folder.
  set_folder(folder.c_str());
  EXPECT_STREQ(default_dir(), folder.c_str());
  // Initialisation returns a text pointer, and null means success. All sizes are passed as zero,
  // yet the header must then report 720 by 576 at 32 bits.
  ASSERT_EQ(init("", 0, 0, 0, 0), nullptr);
  EXPECT_STREQ(prompt_text(15), "DEFAULT");
  EXPECT_TRUE(std::filesystem::exists(host + "/SCRIVENT.CFG"));

  const InfoHeader* h = header();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->width, 720);
  EXPECT_EQ(h->height, 576);
  EXPECT_EQ(h->bit_count, 32);
  // The output size from load is smaller than this frame: the bitmap is scaled.
  uint8_t* bits = data();
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(data(), bits);
  // Height comes first, then width. The bitmap must stay at the same address across this call, so
  // a pointer taken earlier still matches.
  EXPECT_EQ(dimensions(576, 720), 1);
  EXPECT_EQ(data(), bits);
  // Valid rows are 0 to 575, so -1 and 576 are the nearest values outside on either side, and both
  // give null.
  EXPECT_EQ(scanline(-1), nullptr);
  EXPECT_EQ(scanline(576), nullptr);
  Rect r = {1, 2, 3, 4};
  EXPECT_EQ(video(&r), 0);
  EXPECT_EQ(prompt_value(0), 32);

  // A page file read and rendered, then the same page from memory.
  auto read_page = lib.Get<int32_t (*)(const char*, int16_t, int32_t*)>("ReadPageFile");
  auto render_page = lib.Get<int32_t (*)(const char*, int32_t*)>("RenderPageFile");
  auto render_buffer = lib.Get<int32_t (*)(void*)>("RenderBufferedData");
  auto change = lib.Get<int32_t (*)(const char*, const char*)>("ChangeVariableValue");
  auto roll = lib.Get<int32_t (*)(int32_t)>("DumpRollScans");
  auto count = lib.Get<int32_t (*)()>("GetErrorMessageCount");
  // The test stops here if a lookup failed, since a call through a null pointer would crash the
  // whole run instead of failing one test.
  ASSERT_TRUE(read_page && render_page && render_buffer && change && roll && count);
  testing_support::PageStreamBuilder page;
  page.Body().Text("Hello").End();
  ASSERT_TRUE(page.WriteFile(host + "/HELLO.PAG"));
  // Filled with -1 so that the zeros expected in the first two fields can only come from the
  // render call.
  int32_t info[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(render_page((folder + "\\HELLO.PAG").c_str(), info), 0);
  EXPECT_EQ(info[0], 0);  // a plain page
  EXPECT_EQ(info[1], 0);
  EXPECT_NE(data(), nullptr);
  EXPECT_EQ(read_page((folder + "\\HELLO.PAG").c_str(), 0, info), 0);
  EXPECT_NE(data(), nullptr);
  // Reading a missing file returns nonzero and also adds to the error list, which is why the count
  // is read directly after it.
  EXPECT_NE(read_page((folder + "\\MISSING.PAG").c_str(), 0, info), 0);
  EXPECT_GT(count(), 0);  // the file error is listed
  EXPECT_EQ(change("NAME", "value"), 0);  // no variable on this page
  EXPECT_EQ(roll(2), 0);
  // A null buffer is answered with 0, the same value that a successful render returns. Termination
  // comes last, after every other call into the library.
  EXPECT_EQ(render_buffer(nullptr), 0);
  EXPECT_EQ(terminate(), 0);
}

}  // namespace
