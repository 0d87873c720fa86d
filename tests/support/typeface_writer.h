// Writes typeface (".FAC") and texture (".TXR") files from polygon outlines and
// pixels: the fixture maker of the face-memory tests and of tools/make_typeface.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using OutlinePoint = std::pair<int, int>;  // x, y in outline units, y up
using Contour = std::vector<OutlinePoint>;

struct OutlineGlyph {
  uint16_t code = 0;
  int advance = 0;
  int left = 0;    // ink box: left .. advance - left
  int right = 0;
  int bottom = 0;  // lowest and highest y of the ink
  int top = 0;
  std::vector<Contour> contours;   // closed polygons (the last point joins the first)
  std::vector<uint8_t> raw_outline;  // used verbatim when not empty
};

struct TypefaceSpec {
  std::string name;       // the 16-byte header name
  std::string long_name;  // stored behind the glyphs when not empty
  uint16_t design_height = 1000;
  bool paged = false;     // two-level index; otherwise glyphs are found by the low byte
  std::vector<OutlineGlyph> glyphs;
};

// Outline codes of polygons: each contour starts with 241, moves to its first
// point and draws relative lines back to it; 240 240 ends the outline.
std::vector<uint8_t> EncodeOutline(const std::vector<Contour>& contours);
std::vector<uint8_t> BuildTypeface(const TypefaceSpec& spec);

// A texture block: 68-byte header, rows top first, then one zero byte.
// Pixels are red | green << 8 | blue << 16 | opacity << 24.
std::vector<uint8_t> BuildTexture(int columns, int rows, bool four_bytes, const std::vector<uint32_t>& pixels,
                                  bool mirror_x = false, bool mirror_y = false);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testing_support
