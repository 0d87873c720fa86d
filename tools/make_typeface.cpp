// Writes a ".FAC" typeface from a TrueType or OpenType font: each glyph's
// outline is read in font units, its curves flattened into straight segments,
// and stored as outline codes. The design height is the font's em.
//
//   make_typeface FONT OUT.FAC [--name NAME] [--codes 32-126,160-255]
//
// Codes above 255 make a two-level (paged) index.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/typeface_writer.h"

namespace {

using testing_support::Contour;
using testing_support::OutlineGlyph;
using testing_support::TypefaceSpec;

// Largest distance, in font units, between a curve and its straight segments.
constexpr double kFlatness = 1.5;

// Collects one glyph's contours while FreeType walks its outline; the callbacks below receive it
// through their user pointer. x and y hold the current point, where the next curve starts.
struct Flattener {
  std::vector<Contour> contours;
  double x = 0, y = 0;

  // Appends to the newest contour, so a MoveTo must have opened one. The current point stays
  // unrounded while the stored one is rounded, and a point that rounds to its predecessor is
  // dropped.
  void Point(double px, double py) {
    x = px;
    y = py;
    Contour& c = contours.back();
    OutlinePoint p{int(std::lround(px)), int(std::lround(py))};
    if (c.empty() || c.back() != p) c.push_back(p);
  }
  using OutlinePoint = testing_support::OutlinePoint;

  // Segments for a curve whose control polygon deviates by `deviation`.
  static int Segments(double deviation) {
    // Splitting a curve into n parts divides its deviation by n squared, hence the square root: a
    // deviation of 24 gives sqrt(24 / 1.5) = 4 segments. A straight curve still needs one, and
    // above 64 segments the cap takes precedence over the flatness.
    int n = int(std::ceil(std::sqrt(std::max(deviation, 0.0) / kFlatness)));
    return std::max(1, std::min(n, 64));
  }
};

// Opens a new contour. Like the other callbacks it returns 0, since another value would make
// FT_Outline_Decompose stop.
int MoveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->contours.emplace_back();
  f->Point(double(to->x), double(to->y));
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  static_cast<Flattener*>(user)->Point(double(to->x), double(to->y));
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const double x0 = f->x, y0 = f->y, cx = double(control->x), cy = double(control->y);
  const double x1 = double(to->x), y1 = double(to->y);
  // This is the distance between curve and chord at t = 1/2, where it is largest. For (0,0),
  // control (50,100) and (100,0) it is 200 / 4 = 50, which gives 6 segments.
  const double deviation = std::hypot(x0 - 2 * cx + x1, y0 - 2 * cy + y1) / 4;
  const int n = Flattener::Segments(deviation);
  // Starts at 1 because the curve's first point is already stored; i = n gives t = 1, exactly the
  // end point.
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, u = 1 - t;
    f->Point(u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1);
  }
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const double x0 = f->x, y0 = f->y;
  const double ax = double(c1->x), ay = double(c1->y), bx = double(c2->x), by = double(c2->y);
  const double x1 = double(to->x), y1 = double(to->y);
  // An upper bound rather than the exact distance: a cubic's second derivative is at most 6 times
  // the larger of these differences, and the chord error is at most an eighth of that, hence 0.75.
  const double deviation = std::max(std::hypot(x0 - 2 * ax + bx, y0 - 2 * ay + by),
                                    std::hypot(ax - 2 * bx + x1, ay - 2 * by + y1)) * 0.75;
  const int n = Flattener::Segments(deviation);
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, u = 1 - t;
    f->Point(u * u * u * x0 + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * x1,
             u * u * u * y0 + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * y1);
  }
  return 0;
}

// Reads comma-separated codes and inclusive ranges into a cleared list; "65-67,97" gives 65, 66,
// 67, 97. On false the list may be partly filled, so callers must not use it.
bool ParseCodes(const char* text, std::vector<unsigned>& codes) {
  codes.clear();
  for (const char* p = text; *p;) {
    char* end = nullptr;
    // Base 0 also accepts hexadecimal such as 0x41, and reads a leading zero as octal.
    unsigned long first = std::strtoul(p, &end, 0);
    unsigned long last = first;
    if (end == p) return false;
    p = end;
    if (*p == '-') {
      last = std::strtoul(p + 1, &end, 0);
      if (end == p + 1) return false;
      p = end;
    }
    // Glyph codes are stored in 16 bits, so larger ones are refused, as are reversed ranges.
    if (last < first || last > 0xFFFF) return false;
    for (unsigned long c = first; c <= last; ++c) codes.push_back(unsigned(c));
    if (*p == ',') ++p;
  }
  return !codes.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FONT OUT.FAC [--name NAME] [--codes 32-126,160-255]\n", argv[0]);
    return 2;
  }
  std::string name;
  std::vector<unsigned> codes;
  ParseCodes("32-126,160-255", codes);
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--name")) {
      name = argv[i + 1];
    } else if (!std::strcmp(argv[i], "--codes")) {
      if (!ParseCodes(argv[i + 1], codes)) {
        std::fprintf(stderr, "bad code list: %s\n", argv[i + 1]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "unknown option: %s\n", argv[i]);
      return 2;
    }
  }

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
    std::fprintf(stderr, "cannot read font %s\n", argv[1]);
    return 1;
  }
  TypefaceSpec spec;
  spec.name = name.empty() ? std::string(face->family_name ? face->family_name : "Face") : name;
  spec.long_name = spec.name;
  // Leaves one byte of the 16-byte header name free. The long name is copied first and keeps the
  // full text.
  if (spec.name.size() > 15) spec.name.resize(15);
  spec.design_height = uint16_t(face->units_per_EM);
  // One requested code above 255 switches the whole file to the paged index, even if the font has
  // no glyph for it.
  for (unsigned code : codes) spec.paged |= code > 255;

  // The last two fields, shift and delta, are zero so that coordinates arrive unchanged in font
  // units.
  const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (unsigned code : codes) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 means the font lacks the character, which is then left out of the typeface. Unscaled
    // loading keeps outlines and advances in the units of design_height.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    Flattener flattener;
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &flattener);
    OutlineGlyph g;
    g.code = uint16_t(code);
    g.advance = int(face->glyph->metrics.horiAdvance);
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    // A glyph without points, such as a space, is still stored for its advance, with a zero box.
    const bool empty = face->glyph->outline.n_points == 0;
    g.left = empty ? 0 : int(box.xMin);
    g.right = empty ? 0 : int(box.xMax);
    g.bottom = empty ? 0 : int(box.yMin);
    g.top = empty ? 0 : int(box.yMax);
    for (Contour& c : flattener.contours) {
      // Contours close implicitly, so a repeated first point at the end is removed. What then has
      // fewer than two points encloses nothing and is dropped.
      if (c.size() > 1 && c.front() == c.back()) c.pop_back();
      if (c.size() >= 2) g.contours.push_back(c);
    }
    spec.glyphs.push_back(std::move(g));
  }
  // The spec now owns copies of all it needs, so FreeType can go before the file is built, the
  // face ahead of its library.
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  std::vector<uint8_t> bytes = testing_support::BuildTypeface(spec);
  if (!testing_support::WriteFileBytes(argv[2], bytes)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
