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

}  // namespace fixtures
