// Renders a sample title page through the Glyphane library's exports, as the
// player does, and writes the frames as PNG files:
//   glyphane_demo <library> <face file> <work folder> <output folder>
// The work folder gets the setup file, the page and the face; the output folder
// gets title.png and, when the page rolls, roll.png (and crawl.png when the
// library builds crawl strips).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/loadable_module.h"
#include "support/page_stream_builder.h"

namespace {

#pragma pack(push, 1)
struct InfoHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bit_count;
  uint32_t compression, image_size;
  int32_t x_ppm, y_ppm;
  uint32_t used, important;
};
#pragma pack(pop)
static_assert(sizeof(InfoHeader) == 40);

using Testing = testing_support::PageStreamBuilder;
using Body = testing_support::RecordBodyBuilder;

// Drive Z: names the host's root, under wine and in our posix platform alike.
std::string WindowsPath(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Face 1 is the sample typeface.
Testing& FaceLine(Testing& s, const std::string& face) {
  return s.RecordLine().Code(57).Word(1).Text(face).Byte(0).EndLine();
}

// A box given as top, left, height and width, one opaque colour at every corner
// (stored red, green, blue, alpha).
std::vector<uint8_t> Box(int top, int left, int height, int width, int r, int g, int b) {
  Body body;
  body.Word(top).Word(left).Word(height).Word(width);
  for (int i = 0; i < 4; ++i) body.Byte(r).Byte(g).Byte(b).Byte(255);
  return body;
}

// The frame as an RGB PNG; rows are stored bottom up when the height is positive.
bool WritePng(const std::string& path, const InfoHeader& h, const uint8_t* bits) {
  if (h.bit_count != 32 || h.width <= 0 || h.height == 0) return false;
  const int width = h.width, height = h.height < 0 ? -h.height : h.height;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    const int source = h.height > 0 ? height - 1 - y : y;
    const uint8_t* p = bits + size_t(source) * size_t(width) * 4;
    for (int x = 0; x < width; ++x) {  // stored blue, green, red, unused
      row[x * 3] = p[x * 4 + 2];
      row[x * 3 + 1] = p[x * 4 + 1];
      row[x * 3 + 2] = p[x * 4];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <library> <face file> <work folder> <output folder>\n", argv[0]);
    return 2;
  }
  const std::string library = argv[1];
  const std::string work = std::filesystem::absolute(argv[3]).string();
  const std::string out = std::filesystem::absolute(argv[4]).string();
  std::filesystem::create_directories(work);
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(argv[2], work + "/SANS.FAC", std::filesystem::copy_options::overwrite_existing);
  for (const char* stale : {"/SCRIVENT.CFG", "/CONFIGURATION.DAT"}) std::filesystem::remove(work + stale);
  const std::string folder = WindowsPath(work);
  const std::string face = folder + "\\SANS.FAC";

  Testing setup;
  FaceLine(setup, face).Body().End();
  Testing page;
  FaceLine(page, face)
      .Body()
      .RecordLine()
      .Record(66, Box(0, 0, 576, 800, 20, 30, 90))
      .Record(66, Box(30, 200, 100, 560, 200, 120, 20))
      .Record(66, Box(400, 80, 80, 560, 30, 140, 60))
      .EndLine()
      .Text("Glyphane")
      .Break()
      .Text("Sample Title Page")
      .Break()
      .Text("Rendered through the exports")
      .End();
  if (!setup.WriteFile(work + "/DEMO.SET") || !page.WriteFile(work + "/TITLE.PAG")) {
    std::fprintf(stderr, "cannot write the sample files in %s\n", work.c_str());
    return 1;
  }

  pf::LoadableModule lib(library);
  if (!lib.Loaded()) {
    std::fprintf(stderr, "cannot load %s\n", library.c_str());
    return 1;
  }
  auto disable = lib.FindFunction<int32_t (*)(int32_t)>("DisableErrorMessages");
  auto init = lib.FindFunction<const char* (*)(const char*, int32_t, int32_t, int32_t, int32_t)>("InitializeTR_Ex");
  auto dimensions = lib.FindFunction<int32_t (*)(int32_t, int32_t)>("SetImageDimensions");
  auto render_page = lib.FindFunction<int32_t (*)(const char*, int32_t*)>("RenderPageFile");
  auto header = lib.FindFunction<InfoHeader* (*)()>("GetBitmapHeader");
  auto data = lib.FindFunction<uint8_t* (*)()>("GetBitmapData");
  auto roll = lib.FindFunction<int32_t (*)(int32_t)>("DumpRollScans");
  auto crawl = lib.FindFunction<int32_t (*)(int32_t)>("DumpCrawlScans");
  auto error_count = lib.FindFunction<int32_t (*)()>("GetErrorMessageCount");
  auto error_text = lib.FindFunction<const char* (*)(int32_t)>("GetErrorMessageString");
  auto terminate = lib.FindFunction<int32_t (*)()>("TerminateTR");
  if (!disable || !init || !dimensions || !render_page || !header || !data || !roll || !terminate) {
    std::fprintf(stderr, "an export is missing from %s\n", library.c_str());
    return 1;
  }

  disable(1);
  if (const char* failure = init((folder + "\\DEMO.SET").c_str(), 0, 576, 720, 0)) {
    std::fprintf(stderr, "initialisation failed: %s\n", failure);
    return 1;
  }
  dimensions(576, 720);
  int32_t info[5] = {};
  const int32_t rendered = render_page((folder + "\\TITLE.PAG").c_str(), info);
  if (error_count && error_text)
    for (int32_t i = 0; i < error_count(); ++i) std::fprintf(stderr, "library reports: %s\n", error_text(i));
  if (rendered != 0) std::fprintf(stderr, "RenderPageFile returned %d\n", int(rendered));
  const InfoHeader* h = header();
  const uint8_t* bits = data();
  if (!h || !bits || !WritePng(out + "/title.png", *h, bits)) {
    std::fprintf(stderr, "no frame to write\n");
    return 1;
  }
  std::printf("%s/title.png\n", out.c_str());

  // One roll step: the text moves up by 30 lines over the fixed boxes.
  if (roll(30) >= 0 && (bits = data()) != nullptr && WritePng(out + "/roll.png", *header(), bits))
    std::printf("%s/roll.png\n", out.c_str());
  if (crawl && crawl(64) > 0 && (bits = data()) != nullptr && WritePng(out + "/crawl.png", *header(), bits))
    std::printf("%s/crawl.png\n", out.c_str());
  terminate();
  return 0;
}
