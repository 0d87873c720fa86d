// Writes small picture files of every reader's variants, the seeds of the
// picture-reader fuzz targets: make_picture_seeds <folder> writes
// <folder>/<reader>_fuzz/<name>.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "support/jpeg_fixture.h"
#include "support/picture_fixtures.h"

using namespace fixtures;

namespace {

// Set once by main before the first Write; every seed path is built from it.
std::string g_root;

// Stores one seed under the folder of its fuzz target. A file that cannot be opened is skipped and
// the run goes on.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::string dir = g_root + "/" + target;
  // Creates one level only, so g_root must exist already. The result is ignored because the folder
  // is normally there from the target's previous seed.
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Makes n repeatable values below mod, which must not be zero. The extra i / 5 shifts the step of
// 7 after every fifth value: with mod 16 the series starts 0, 7, 14, 5, 12, 4.
std::vector<uint32_t> Values(int n, uint32_t mod) {
  std::vector<uint32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<uint32_t>(i * 7 + i / 5) % mod);
  return v;
}

void Bmps() {
  for (int bits : {1, 4, 8, 24, 32})
    for (int header : {12, 40}) {
      // The 12-byte header is not combined with 32 bits, which leaves nine files.
      if (header == 12 && bits == 32) continue;
      BmpSpec s;
      s.width = 7;
      s.height = 5;
      s.bits = bits;
      s.header_size = header;
      // 35 is 7 * 5 pixels. Up to 8 bits the values are palette indices, so they stay below 1 <<
      // bits, for example below 16 at 4 bits.
      s.pixels = Values(35, bits <= 8 ? 1u << bits : 0xFFFFFFFFu);
      s.palette = Values(256, 0xFFFFFF);
      Write("bmp_fuzz", std::to_string(bits) + "_" + std::to_string(header) + ".bmp", MakeBmp(s));
    }
}

// Builds three files from one spec that keeps growing, so the order matters: interlacing and the
// comment extension set for the second file are still there in the third.
void Gifs() {
  GifSpec s;
  s.global_palette = Values(16, 0xFFFFFF);
  GifImage img;
  img.width = 9;
  img.height = 7;
  for (uint32_t v : Values(63, 16)) img.indices.push_back(static_cast<uint8_t>(v));
  s.images = {img};
  Write("gif_fuzz", "plain.gif", MakeGif(s));
  s.images[0].interlaced = true;
  s.comment_extension = true;
  Write("gif_fuzz", "interlaced.gif", MakeGif(s));
  img.local_palette = Values(4, 0xFFFFFF);
  // Cuts the indices down to the four entries of the local palette, so 14 becomes 2. The image
  // already in s.images is a separate copy and keeps its indices up to 15.
  for (auto& i : img.indices) i &= 3;
  s.images.push_back(img);
  Write("gif_fuzz", "two.gif", MakeGif(s));
}

void Jpegs() {
  Write("jpeg_fuzz", "rgb.jpg", EncodeJpeg(16, 12, 3, JpegTestSamples(16, 12, 3), 75));
  // Neither 9 nor 17 is a multiple of JPEG's 8-sample block, so the right and bottom blocks are
  // only partly filled.
  Write("jpeg_fuzz", "grey.jpg", EncodeJpeg(9, 17, 1, JpegTestSamples(9, 17, 1), 75));
  Write("jpeg_fuzz", "progressive.jpg", EncodeJpeg(20, 8, 3, JpegTestSamples(20, 8, 3), 60, true));
  // More than twice the fuzz target's size: halved, with rows passed over.
  Write("jpeg_fuzz", "halved.jpg", EncodeJpeg(130, 100, 3, JpegTestSamples(130, 100, 3), 30));
  Write("jpeg_fuzz", "halved-grey.jpg", EncodeJpeg(140, 110, 1, JpegTestSamples(140, 110, 1), 30));
}

void Pcxs() {
  struct V { int bits, layers; bool palette; };
  for (V v : {V{8, 1, true}, V{8, 1, false}, V{1, 4, false}, V{4, 1, false}, V{1, 1, false}, V{8, 3, false}}) {
    PcxSpec s;
    s.width = 11;
    s.height = 4;
    s.bits = v.bits;
    s.layers = v.layers;
    // A pixel combines the bits of all its layers: 1 bit in 4 layers gives values below 16. Three
    // layers take 24-bit colours instead.
    s.pixels = Values(44, v.layers == 3 ? 0xFFFFFF : 1u << (v.bits * v.layers));
    s.header_palette = Values(16, 0xFFFFFF);
    if (v.palette) s.palette = Values(256, 0xFFFFFF);
    // The "p" keeps the two 8x1 variants apart; without it the second would overwrite the first.
    Write("pcx_fuzz", std::to_string(v.bits) + "x" + std::to_string(v.layers) + (v.palette ? "p" : "") + ".pcx", MakePcx(s));
  }
}

void Tgas() {
  struct V { int type, depth; uint8_t descriptor; };
  for (V v : {V{2, 24, 0}, V{10, 24, 0x20}, V{10, 32, 0}, V{2, 16, 0}, V{1, 8, 0}, V{9, 8, 0x20}, V{11, 1, 0}}) {
    TgaSpec s;
    s.width = 10;
    s.height = 3;
    s.image_type = v.type;
    s.depth = v.depth;
    s.descriptor = v.descriptor;
    s.id_length = 3;
    // The low two bits pick out the colour-mapped types: 1 and 9 give 1, while 2 and 10 give 2 and
    // 11 gives 3.
    if ((v.type & 3) == 1) {
      s.map_type = 1;
      s.map = Values(32, 0xFFFFFF);
    }
    // Both 8-bit variants are colour-mapped, so their indices stay below the 32 map entries.
    s.pixels = Values(30, v.depth == 1 ? 2 : v.depth == 8 ? 32 : v.depth == 16 ? 0x10000 : 0xFFFFFFFF);
    Write("tga_fuzz", std::to_string(v.type) + "_" + std::to_string(v.depth) + ".tga", MakeTga(s));
  }
}

void Tifs() {
  struct V { int photometric, samples, bits; uint32_t compression; int rows_per_strip; bool big; };
  for (V v : {V{1, 1, 8, 1, 0, false}, V{0, 1, 1, 32773, 2, true}, V{3, 1, 4, 1, 1, false},
              V{2, 3, 8, 32773, 2, true}, V{2, 4, 8, 32771, 0, false}}) {
    TifPage p;
    p.width = 9;
    p.height = 5;
    p.photometric = v.photometric;
    p.samples = v.samples;
    // One bit depth per sample, so three 8-bit samples give {8, 8, 8}. The parentheses select the
    // count-and-value constructor; braces would list the two numbers as elements.
    p.bits = v.samples > 1 ? std::vector<int>(static_cast<size_t>(v.samples), v.bits) : std::vector<int>{v.bits};
    p.compression = v.compression;
    p.rows_per_strip = v.rows_per_strip;
    p.values = Values(45 * v.samples, 1u << v.bits);
    // A TIFF colour map holds 16-bit red, green and blue values for every index: 3 * 16 = 48 at 4
    // bits.
    if (v.photometric == 3)
      for (uint32_t c : Values(48, 0x10000)) p.color_map.push_back(static_cast<uint16_t>(c));
    TifSpec s;
    s.big_endian = v.big;
    s.pages = {p};
    Write("tif_fuzz", std::to_string(v.photometric) + "_" + std::to_string(v.samples) + "_" + std::to_string(v.compression) + ".tif", MakeTif(s));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds <folder>\n");
    return 2;
  }
  g_root = argv[1];
  // Must come before the writers, which create only their own subfolder. The parent of the root
  // has to exist.
  mkdir(g_root.c_str(), 0755);
  Bmps();
  Gifs();
  Jpegs();
  Pcxs();
  Tgas();
  Tifs();
  return 0;
}
