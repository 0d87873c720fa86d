// Writers of small picture files for the reader tests, benchmarks and fuzz
// seeds. Pixels are given top row first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Colours as the readers deliver them: R | G<<8 | B<<16 (| transparency<<24).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

struct BmpSpec {
  int width = 0;
  int height = 0;
  int bits = 24;
  int header_size = 40;          // 12 (OS/2) or 40 and more
  uint32_t colors_used = 0;      // 40-byte header field
  uint32_t compression = 0;
  // 1-8 bits: indices; 24: colours; 32: colours whose top byte is the file's
  // fourth byte (alpha) as it stands.
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> palette;  // written as B, G, R(, 0)
  uint32_t extra_gap = 0;         // bytes between palette and pixel data
};
Bytes MakeBmp(const BmpSpec& spec);

struct GifImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> local_palette;  // empty: none
  bool interlaced = false;
  int min_code_size = 0;  // 0: from the palette size (at least 2)
};
struct GifSpec {
  int screen_width = 0;
  int screen_height = 0;
  std::vector<uint32_t> global_palette;  // empty: none
  uint8_t background = 0;
  std::vector<GifImage> images;
  bool comment_extension = false;  // an extension before the first image
  bool prefix_block = false;       // 128 zero bytes first
  bool trailer = true;
};
// LZW data of one image: minimum code size byte, sub-blocks, terminator.
Bytes GifImageData(const std::vector<uint8_t>& indices, int min_code_size);
Bytes MakeGif(const GifSpec& spec);

struct PcxSpec {
  int width = 0;
  int height = 0;
  int bits = 8;
  int layers = 1;
  int bytes_per_line = 0;  // 0: the least whole, even count
  uint16_t palette_info = 1;
  std::vector<uint32_t> header_palette;  // up to 16 colours
  std::vector<uint32_t> palette;         // written after the rows with byte 12
  // Indices (paletted), or colours for 8 bits x 3 layers.
  std::vector<uint32_t> pixels;
};
Bytes MakePcx(const PcxSpec& spec);

struct TgaSpec {
  int width = 0;
  int height = 0;
  int image_type = 2;  // 1, 2, 3 raw; 9, 10, 11 run-length
  int depth = 24;
  uint8_t descriptor = 0;  // bit 5: top-down
  int id_length = 0;
  int map_type = 0;
  int map_first = 0;
  int map_entry_bits = 24;
  std::vector<uint32_t> map;  // colours (24) or raw 16-bit entries
  // Top row first: indices (1, 8), raw 16-bit values, colours (24), colours
  // whose top byte is the file's alpha byte (32).
  std::vector<uint32_t> pixels;
  bool packets_cross_rows = false;  // run-length packets run on over row ends
};
Bytes MakeTga(const TgaSpec& spec);

struct TifPage {
  int width = 0;
  int height = 0;
  std::vector<int> bits = {8};  // one count, or one per sample (a list)
  int samples = 1;
  int photometric = 1;
  uint32_t compression = 1;  // 1, 32771 word-padded rows, 32773 PackBits, others as given
  int fill_order = 0;        // 0: tag left out
  int rows_per_strip = 0;    // 0: tag left out (one strip)
  int planar = 0;            // 0: tag left out
  int new_subfile_type = -1;
  int min_value = -1, max_value = -1;
  bool long_sizes = false;   // ImageWidth and ImageLength as LONG
  std::vector<uint16_t> color_map;
  std::vector<uint32_t> values;  // samples, pixel after pixel, top row first
};
struct TifSpec {
  bool big_endian = false;
  std::vector<TifPage> pages;
};
Bytes MakeTif(const TifSpec& spec);

}  // namespace fixtures
