// Picture readers: decode and placement speed per format, and the JPEG
// placement against libjpeg's own decode of the same file.
#include <benchmark/benchmark.h>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/jpeg_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_bitmap.h"

using namespace fixtures;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

std::vector<uint32_t> Photo(int w, int h) {
  std::vector<uint32_t> v;
  // Red rises to the right, green downwards, and blue is x ^ y, so neighbouring pixels rarely
  // repeat: at 1024 x 768, x = 512, y = 0 gives 127, 0, 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(Rgb(x * 255 / w, y * 255 / h, (x ^ y) & 0xff));
  return v;
}

std::vector<uint32_t> Indices(int w, int h, uint32_t colors) {
  std::vector<uint32_t> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(static_cast<uint32_t>((x / 9 + y / 7) % colors));
  return v;
}

// Shared by the formats other than JPEG. The file is made by the caller and read from memory, so
// neither encoding nor disk access is timed.
void RunReader(benchmark::State& state, const Bytes& file, ImportStreamReader reader, int fit = 0) {
  // TestBitmap takes rows before columns. One bitmap serves all passes, each writing over the
  // last.
  TestBitmap bmp(kHeight, kWidth);
  for (auto _ : state) {
    int result = ReadImportMemory(file.data(), file.size(), bmp.target, fit, reader);
    // Any result but 0 is a failure, and is reported so that no speed is shown for a picture that
    // was not read.
    if (result != 0) state.SkipWithError("reader failed");
    benchmark::DoNotOptimize(bmp.bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);  // pixels per second
}

void BM_Bmp24(benchmark::State& state) {
  BmpSpec s;
  s.width = kWidth;
  s.height = kHeight;
  s.pixels = Photo(kWidth, kHeight);
  RunReader(state, MakeBmp(s), ReadBmpStream);
}
BENCHMARK(BM_Bmp24)->Unit(benchmark::kMillisecond);

void BM_Gif(benchmark::State& state) {
  GifSpec s;
  for (int i = 0; i < 256; ++i) s.global_palette.push_back(Rgb(i, 255 - i, i / 2));
  GifImage img;
  img.width = kWidth;
  img.height = kHeight;
  // Indices keeps its values below the 256 colours asked for, so the narrowing loses nothing.
  for (uint32_t v : Indices(kWidth, kHeight, 256)) img.indices.push_back(static_cast<uint8_t>(v));
  s.images = {img};
  RunReader(state, MakeGif(s), ReadGifStream);
}
BENCHMARK(BM_Gif)->Unit(benchmark::kMillisecond);

void BM_Pcx8(benchmark::State& state) {
  PcxSpec s;
  s.width = kWidth;
  s.height = kHeight;
  s.pixels = Indices(kWidth, kHeight, 256);
  for (int i = 0; i < 256; ++i) s.palette.push_back(Rgb(i, 255 - i, i / 2));
  RunReader(state, MakePcx(s), ReadPcxStream);
}
BENCHMARK(BM_Pcx8)->Unit(benchmark::kMillisecond);

void BM_Tga32Rle(benchmark::State& state) {
  TgaSpec s;
  s.width = kWidth;
  s.height = kHeight;
  s.depth = 32;
  s.image_type = 10;
  // Spreads the index over three colour bytes and makes the pixel opaque: v = 1 gives 0xff010203.
  // Equal indices stay equal colours, so the runs of nine survive for the run-length coding.
  for (uint32_t v : Indices(kWidth, kHeight, 256)) s.pixels.push_back(v * 0x010203u | 0xff000000u);
  RunReader(state, MakeTga(s), ReadTgaStream);
}
BENCHMARK(BM_Tga32Rle)->Unit(benchmark::kMillisecond);

void BM_TifPackBits(benchmark::State& state) {
  TifPage p;
  p.width = kWidth;
  p.height = kHeight;
  // 32773 is TIFF's number for PackBits compression.
  p.compression = 32773;
  // 768 rows make 48 strips, so the reader crosses strip boundaries many times.
  p.rows_per_strip = 16;
  for (uint32_t v : Indices(kWidth, kHeight, 256)) p.values.push_back(v);
  TifSpec s;
  s.pages = {p};
  RunReader(state, MakeTif(s), ReadTifStream);
}
BENCHMARK(BM_TifPackBits)->Unit(benchmark::kMillisecond);

// 1920 x 1080 into a 720 x 576 frame: halved together, then scaled to the width.
const Bytes& HdJpeg() {
  // Encoded once and then shared by the three JPEG benchmarks, so they all decode the same bytes.
  static const Bytes file = EncodeJpeg(1920, 1080, 3, JpegTestSamples(1920, 1080, 3), 85);
  return file;
}

void BM_JpegLibjpegOwnDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegReference(HdJpeg()).samples.data());
  // Counts the pixels of the source, not of the frame. The placement benchmarks do the same, so
  // their rates compare directly with this one although the frames differ in size.
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_JpegLibjpegOwnDecode)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeAndPlace(benchmark::State& state) {
  // Half of 1920 is 960, which leaves a reduction to three quarters to reach the 720 columns.
  TestBitmap frame(576, 720);
  for (auto _ : state) {
    if (ReadImportMemory(HdJpeg().data(), HdJpeg().size(), frame.target, 0x0400, ReadJpegStream) != 0)
      state.SkipWithError("reader failed");
    benchmark::DoNotOptimize(frame.bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_JpegDecodeAndPlace)->Unit(benchmark::kMillisecond);

// The same file into a frame of its own size: the row source and writer alone.
void BM_JpegDecodeAndPlaceUnscaled(benchmark::State& state) {
  // Rows and columns equal the picture's, so no scaling is needed; set against
  // BM_JpegDecodeAndPlace, this shows what the scaling adds.
  TestBitmap frame(1080, 1920);
  for (auto _ : state) {
    if (ReadImportMemory(HdJpeg().data(), HdJpeg().size(), frame.target, 0, ReadJpegStream) != 0)
      state.SkipWithError("reader failed");
    benchmark::DoNotOptimize(frame.bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_JpegDecodeAndPlaceUnscaled)->Unit(benchmark::kMillisecond);

}  // namespace
