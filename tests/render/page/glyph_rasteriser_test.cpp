#include "render/page/glyph_rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/frame/video_format.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "support/coverage_grid.h"
#include "support/face_pool.h"

namespace {

using namespace testing_support;

// Outline codes back into polygons (outline units), read independently of the tracer.
std::vector<Contour> DecodeOutline(const uint8_t* p, const uint8_t* end) {
  std::vector<Contour> contours;
  int mode = 245, x = 0, y = 0;
  auto number = [&](int* v) {
    int b = *p++;
    *v = b < 224 ? b - 112 : int16_t(((b - 232) * 256) + *p++);
  };
  while (p < end && *p != 240) {
    int code = *p;
    if (code == 241 || code == 242) {
      ++p;
      continue;
    }
    if (code >= 244) {
      mode = code;
      ++p;
      continue;
    }
    int dx, dy;
    number(&dx);
    number(&dy);
    x = (mode == 244 || mode == 246) ? dx : x + dx;
    y = (mode == 244 || mode == 246) ? dy : y + dy;
    if (mode == 244 || mode == 245) {
      contours.push_back({{x, y}});
    } else if (!contours.empty()) {
      contours.back().push_back({x, y});
    }
  }
  return contours;
}

struct Polygon {
  std::vector<std::vector<std::pair<double, double>>> rings;  // eighths
  double Area() const {
    double a = 0;
    for (const auto& r : rings)
      for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        a += p.first * q.second - q.first * p.second;
      }
    return std::fabs(a) / 2;
  }
  int Winding(double x, double y) const {
    int w = 0;
    for (const auto& r : rings)
      for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        if ((p.second <= y) != (q.second <= y)) {
          double cx = p.first + (y - p.second) * (q.first - p.first) / (q.second - p.second);
          if (cx > x) w += q.second > p.second ? 1 : -1;
        }
      }
    return w;
  }
};

class GlyphRasteriser : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pixel_width = g_PixelWidth;
    g_PixelWidth = 16;
    g_GlyphRasteriser.Reset();
    TypefaceSpec spec;
    spec.name = "Shapes";
    spec.design_height = 800;  // size 100: one outline unit is one eighth
    spec.glyphs.push_back(SquareGlyph('S', 0, 0, 80, 80, 96));
    spec.glyphs.push_back(SquareGlyph('F', 3, 0, 83, 77, 96));
    OutlineGlyph ring = SquareGlyph('O', 0, 0, 160, 160, 176);
    ring.contours.push_back({{40, 40}, {120, 40}, {120, 120}, {40, 120}});  // opposite turn: a hole
    spec.glyphs.push_back(ring);
    OutlineGlyph triangle = SquareGlyph('T', 0, 0, 200, 150, 210);
    triangle.contours = {{{0, 0}, {101, 150}, {200, 0}}};
    spec.glyphs.push_back(triangle);
    // Two squares overlapping: turning the same way (winding 2 where they meet)
    // and turning opposite ways (winding 0 there, each alone filled).
    OutlineGlyph same = SquareGlyph('X', 0, 0, 100, 100, 180);
    same.contours.push_back({{60, 30}, {60, 130}, {160, 130}, {160, 30}});
    spec.glyphs.push_back(same);
    OutlineGlyph opposite = SquareGlyph('Y', 0, 0, 100, 100, 180);
    opposite.contours.push_back({{60, 30}, {160, 30}, {160, 130}, {60, 130}});
    spec.glyphs.push_back(opposite);
    // A staircase of 1-unit steps: one contour of many more points than a
    // tracing pass holds at once.
    OutlineGlyph stairs = SquareGlyph('Z', 0, 0, kStairs, kStairs, kStairs + 16);
    stairs.contours = {{{0, 0}, {0, kStairs}}};
    for (int i = 1; i <= kStairs; ++i) {
      stairs.contours[0].push_back({i, kStairs - i + 1});
      stairs.contours[0].push_back({i, kStairs - i});
    }
    spec.glyphs.push_back(stairs);
    // Two combs of twelve teeth: many chains of one top, and contours whose
    // first and last edges go on into each other through the start point,
    // downwards (the lower comb) and upwards (the upper one).
    OutlineGlyph combs = SquareGlyph('M', 0, 0, 120, 130, 136);
    combs.contours = {{{0, 10}, {0, 0}, {120, 0}, {120, 20}}, {{120, 80}, {120, 90}}};
    for (int t = 0; t < 12; ++t) {
      combs.contours[0].push_back({115 - 10 * t, 60});
      combs.contours[0].push_back({110 - 10 * t, 20});
      combs.contours[1].push_back({115 - 10 * t, 130});
      combs.contours[1].push_back({110 - 10 * t, 90});
    }
    combs.contours[1].push_back({0, 70});
    combs.contours[1].push_back({120, 70});
    spec.glyphs.push_back(combs);
    // 'S' again in every kind of outline code: a line before any move (no edge),
    // an absolute move, relative and absolute lines, a code outside the format,
    // and curves of two and three points of which only the last counts.
    auto n = [](int v) { return uint8_t(v + 112); };
    OutlineGlyph codes = SquareGlyph('R', 0, 0, 80, 80, 96);
    codes.raw_outline = {241, 247, n(5), n(5), 244, n(0), n(0), 247, n(0), n(80), 248, n(99), n(99), n(80), n(0),
                         243, 246, n(80), n(0), 252, n(1), n(2), n(3), n(4), n(-80), n(0), 240};
    spec.glyphs.push_back(codes);
    OutlineGlyph space;
    space.code = ' ';
    space.advance = 64;
    spec.glyphs.push_back(space);
    std::string host = WriteFixture("Shapes.FAC", BuildTypeface(spec));
    g_FaceMemory.SetFacePath(0, LibraryPath(host).c_str());
    ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  }
  void TearDown() override { g_PixelWidth = saved_pixel_width; }

  TextObject& Object(uint16_t code, int size = 100, int face = 1) {
    objects.push_back(std::make_unique<TextObject>(MakeTextObject(face, code, size)));
    pool.page.objects.push_back(objects.back().get());
    return *objects.back();
  }
  RenderedCharacter* Face(TextObject& o) {
    EXPECT_EQ(g_GlyphRasteriser.BuildCharacter(o, 1), 0);
    EXPECT_TRUE(g_GlyphRasteriser.WorkAreasEmpty());
    return g_CharacterCache.Find(o.cacheEntry, kVariantFace);
  }
  RenderedCharacter* Edge(TextObject& o) { return g_CharacterCache.Find(o.cacheEntry, kVariantEdge); }
  static std::vector<uint8_t> BlockBytes(const RenderedCharacter* r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
    return std::vector<uint8_t>(p, p + 2 * size_t(r->length_words));
  }

  // The glyph's polygon in the rendering's frame: x in eighths from column 0,
  // y in eighths with row r of the run-list covering [8 (rows_above - 1 - r), +8).
  Polygon Geometry(const TextObject& o, int window = 4) {
    const uint8_t* end = nullptr;
    const uint8_t* glyph = g_FaceMemory.FindGlyph(o, &end);
    const double scale = double(std::abs(o.size)) * 8 / g_FaceMemory.GetFaceHeight(o.face);
    Polygon poly;
    for (const Contour& c : DecodeOutline(glyph + 16, end)) {
      poly.rings.emplace_back();
      for (const auto& [x, y] : c)
        poly.rings.back().push_back({g_GlyphRasteriser.OriginX() + x * scale, y * scale + window});
    }
    return poly;
  }

  // Coverage by 8 x 8 samples per pixel, 2 per sample (128 full). The spread-1
  // kernel centres an edge half an eighth to the left; the samples follow it.
  static int Reference(const Polygon& poly, int column, double y_low) {
    int inside = 0;
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) inside += poly.Winding(column * 8 + i + 1.0, y_low + j + 0.5) != 0;
    return inside * 2;
  }

  void ExpectMatchesGeometry(TextObject& o, int tolerance) {
    RenderedCharacter* r = Face(o);
    ASSERT_NE(r, nullptr);
    CoverageGrid grid = DecodeCoverage(r);
    Polygon poly = Geometry(o);
    int64_t reference_sum = 0;
    int worst = 0;
    for (int row = 0; row < grid.rows + 2; ++row) {
      double y_low = 8.0 * (r->rows_above - 1 - row);
      for (int c = 0; c < grid.columns + 4; ++c) {
        int ref = Reference(poly, c, y_low);
        reference_sum += ref;
        worst = std::max(worst, std::abs(grid.At(row, c) - ref));
      }
    }
    EXPECT_LE(worst, tolerance) << char(o.code);
    EXPECT_NEAR(double(grid.Sum()), double(reference_sum), 0.01 * reference_sum + 64) << char(o.code);
  }

  static constexpr int kStairs = 400;
  FacePoolGuard pool{4};
  std::vector<std::unique_ptr<TextObject>> objects;
  int32_t saved_pixel_width = 16;
};

TEST(Angles, SineAndCosineOfEveryQuadrant) {
  const struct { int degrees, sine, cosine; } cases[] = {
      {0, 0, 16384}, {30, 8192, 14189}, {90, 16384, 0}, {180, 0, -16384},
      {270, -16384, 0}, {-90, -16384, 0}, {450, 16384, 0}, {225, -11585, -11585},
  };
  for (const auto& c : cases) {
    int s, k;
    CGlyphRasteriser::SinCos(c.degrees, &s, &k);
    EXPECT_EQ(s, c.sine) << c.degrees;
    EXPECT_EQ(k, c.cosine) << c.degrees;
  }
}

TEST_F(GlyphRasteriser, SquaresCoverExactlyTheirArea) {
  // Corners on the eighth grid: every sub-row span codes 2 levels per eighth.
  for (uint16_t code : {uint16_t('S'), uint16_t('F')}) {
    TextObject& o = Object(code);
    RenderedCharacter* r = Face(o);
    ASSERT_NE(r, nullptr);
    CoverageGrid grid = DecodeCoverage(r);
    const GlyphRecord* g = reinterpret_cast<const GlyphRecord*>(g_FaceMemory.FindGlyph(o));
    const int64_t area = int64_t(g->right - g->left) * (g->top - g->bottom);
    EXPECT_EQ(grid.Sum(), 2 * area) << char(code);
  }
  const CoverageGrid stairs = DecodeCoverage(Face(Object('Z')));
  EXPECT_EQ(stairs.Sum(), int64_t(kStairs) * (kStairs + 1));
  CoverageGrid square = DecodeCoverage(g_CharacterCache.Find(objects[0]->cacheEntry, 0));
  int full = 0;
  for (const auto& row : square.level)
    for (int v : row) full += v == 128;
  // The right column takes 15/16 and the one left of the square 1/16; rows are
  // coded half a window (half a pixel) above the outline, so the top and bottom
  // rows are half covered.
  EXPECT_EQ(full, 9 * 9);
}

TEST_F(GlyphRasteriser, EveryOutlineCodeTracesAsItsPlainLines) {
  const struct { int size, slant, rotation; } cases[] = {{100, 0, 0}, {37, 0, 30}, {-23, 15, 200}};
  for (const auto& c : cases) {
    TextObject& plain = Object('S', c.size);
    TextObject& coded = Object('R', c.size);
    for (TextObject* o : {&plain, &coded}) {
      o->slant = int8_t(c.slant);
      o->rotation = int16_t(c.rotation);
    }
    const RenderedCharacter* a = Face(plain);
    const RenderedCharacter* b = Face(coded);
    ASSERT_TRUE(a && b);
    uint32_t words_a, words_b;  // blocks in the pool are 2-byte aligned
    std::memcpy(&words_a, a, sizeof words_a);
    std::memcpy(&words_b, b, sizeof words_b);
    ASSERT_EQ(words_a, words_b) << c.size;
    EXPECT_EQ(std::memcmp(a, b, 2 * words_a), 0) << c.size;
  }
}

TEST_F(GlyphRasteriser, HolesAndTrianglesMatchSampledGeometry) {
  ExpectMatchesGeometry(Object('O'), 16);
  ExpectMatchesGeometry(Object('T'), 16);
  ExpectMatchesGeometry(Object('T', 37), 16);
}

TEST_F(GlyphRasteriser, HeaderOfAFaceRendering) {
  TextObject& o = Object('S');
  RenderedCharacter* r = Face(o);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->advance_x, 12);
  EXPECT_EQ(r->advance_y, 0);
  EXPECT_EQ(r->first_column, -(g_GlyphRasteriser.OriginX() >> 3));
  EXPECT_EQ(r->first_column, -20);
  EXPECT_EQ(r->rows_above, 11);  // 80 eighths + 4 of the window above a bottom at 28: (108 - 28 + 4 + 7) / 8
  EXPECT_EQ(r->last_row, 0);
  EXPECT_EQ(r->ascent, 117);     // the size's ascent: 100 + (100 + 2) / 6
  EXPECT_EQ(r->descent, 17);
  CoverageGrid grid = DecodeCoverage(r);
  EXPECT_GE(r->width, grid.LastCoveredColumn() + 1);
  EXPECT_EQ(int(r->length_words) * 2 <= int(sizeof(RenderedCharacter)) + 4096, true);
  int advance_after = g_GlyphRasteriser.CharacterAdvance(o, 0, nullptr, nullptr, 0);
  EXPECT_EQ(advance_after, 12);
}

TEST_F(GlyphRasteriser, SizeZeroAndMissingFacesGiveNoRenderingAndAdvance32) {
  TextObject& zero = Object('S', 0);
  EXPECT_EQ(g_GlyphRasteriser.BuildCharacter(zero, 1), 0);
  EXPECT_EQ(zero.cacheEntry, 0);
  EXPECT_EQ(g_GlyphRasteriser.CharacterAdvance(zero, 0, nullptr, nullptr, 0), 32);
  TextObject& missing = Object('Q');
  EXPECT_EQ(g_GlyphRasteriser.RenderCharacter(missing, 1), nullptr);
  EXPECT_EQ(g_GlyphRasteriser.CharacterAdvance(missing, 0, nullptr, nullptr, 0), 32);
  TextObject& texture = Object('S', 100, 27);
  EXPECT_EQ(g_GlyphRasteriser.CharacterAdvance(texture, 0, nullptr, nullptr, 0), 32);
  TextObject tab = MakeTextObject(1, 9, 100);
  int extra = 5;
  EXPECT_EQ(g_GlyphRasteriser.CharacterAdvance(tab, 40, nullptr, &extra, 0), 32);
  SetTabStopFinder([](int, int) { return 100; });
  EXPECT_EQ(g_GlyphRasteriser.CharacterAdvance(tab, 40, nullptr, &extra, 0), 60);
  EXPECT_EQ(extra, 0);
  SetTabStopFinder(nullptr);
}

TEST_F(GlyphRasteriser, NegativeSizeMirrorsTopToBottom) {
  TextObject& up = Object('T', 50);
  TextObject& down = Object('T', -50);
  CoverageGrid a = DecodeCoverage(Face(up));
  RenderedCharacter* r = Face(down);
  ASSERT_NE(r, nullptr);
  CoverageGrid b = DecodeCoverage(r);
  EXPECT_EQ(r->ascent, 8);    // ascent and descent swapped: (50 + 2) / 6
  EXPECT_GE(r->descent, 58);
  // The apex row (narrowest) is at the top of one and the bottom of the other.
  auto width_of = [](const CoverageGrid& g, int row) {
    int n = 0;
    for (int v : g.level[size_t(row)]) n += v > 64;
    return n;
  };
  int first_a = 0, first_b = 0, last_a = a.rows - 1, last_b = b.rows - 1;
  while (width_of(a, first_a) == 0) ++first_a;
  while (width_of(a, last_a) == 0) --last_a;
  while (width_of(b, first_b) == 0) ++first_b;
  while (width_of(b, last_b) == 0) --last_b;
  EXPECT_LT(width_of(a, first_a), width_of(a, last_a));
  EXPECT_GT(width_of(b, first_b), width_of(b, last_b));
  EXPECT_NEAR(double(a.Sum()), double(b.Sum()), a.Sum() * 0.02);
}

TEST_F(GlyphRasteriser, RotationAndSlant) {
  TextObject& flat = Object('S');
  TextObject& turned = Object('S');
  turned.rotation = 90;
  int v_flat = 0, v_turned = 0;
  int a_flat = g_GlyphRasteriser.CharacterAdvance(flat, 0, &v_flat, nullptr, 0);
  int a_turned = g_GlyphRasteriser.CharacterAdvance(turned, 0, &v_turned, nullptr, 0);
  EXPECT_EQ(a_flat, 12);
  EXPECT_EQ(v_flat, 0);
  EXPECT_LE(std::abs(a_turned), 1);
  EXPECT_NEAR(std::abs(v_turned), 12, 1);
  RenderedCharacter* r = Face(turned);
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(std::abs(r->advance_y), 12, 1);

  for (int slant : {45, -45}) {
    TextObject& s = Object('S');
    s.slant = int8_t(slant);
    ASSERT_TRUE(g_GlyphRasteriser.SetupTransform(s));
    int x0, y0, x1, y1;
    g_GlyphRasteriser.TransformPoint(0, 0, &x0, &y0);
    g_GlyphRasteriser.TransformPoint(0, 80, &x1, &y1);
    EXPECT_NEAR(x1 - x0, slant > 0 ? 80 : -80, 1);  // x sheared by the full y
    EXPECT_EQ(y1 - y0, 80);
    CoverageGrid g = DecodeCoverage(Face(s));
    EXPECT_NEAR(double(g.Sum()), 2.0 * 80 * 80, 2.0 * 80 * 80 * 0.02);  // shear keeps the area
  }
}

TEST_F(GlyphRasteriser, SpreadTwelveBlursSixPixelsEachSideAndStillFills) {
  TextObject& hard = Object('S', 300);
  TextObject& soft = Object('S', 300);
  soft.spread = 12;
  CoverageGrid a = DecodeCoverage(Face(hard));
  CoverageGrid b = DecodeCoverage(Face(soft));
  auto first_column = [](const CoverageGrid& g) {
    int first = 1 << 20;
    for (const auto& row : g.level)
      for (int c = 0; c < int(row.size()); ++c)
        if (row[c]) first = std::min(first, c);
    return first;
  };
  EXPECT_NEAR(first_column(a) - first_column(b), 6, 1);
  EXPECT_NEAR(b.LastCoveredColumn() - a.LastCoveredColumn(), 6, 1);
  int peak = 0;
  for (const auto& row : b.level)
    for (int v : row) peak = std::max(peak, v);
  EXPECT_EQ(peak, 128);
  RenderedCharacter* r = g_CharacterCache.Find(soft.cacheEntry, 0);
  EXPECT_GE(r->width, b.LastCoveredColumn() + 1);  // the width covers the blur
}

// Every row of the spread table: the blur keeps the square's coverage (its
// kernel sums to one pixel), still fills the inside and grows about s/2 a side.
TEST_F(GlyphRasteriser, EverySpreadKeepsTheCoverageAndFillsTheInside) {
  TextObject& hard = Object('S', 300);
  const CoverageGrid a = DecodeCoverage(Face(hard));
  for (int spread = 1; spread <= 12; ++spread) {
    SCOPED_TRACE(spread);
    TextObject& soft = Object('S', 300);
    soft.spread = static_cast<uint8_t>(spread);
    const CoverageGrid b = DecodeCoverage(Face(soft));
    EXPECT_NEAR(double(b.Sum()), double(a.Sum()), a.Sum() * 0.03);
    int peak = 0;
    for (const auto& row : b.level)
      for (int v : row) peak = std::max(peak, v);
    EXPECT_EQ(peak, 128);
    EXPECT_NEAR(b.LastCoveredColumn() - a.LastCoveredColumn(), spread / 2, 1);
    EXPECT_GE(g_CharacterCache.Find(soft.cacheEntry, 0)->width, b.LastCoveredColumn() + 1);
  }
}

TEST_F(GlyphRasteriser, SpreadZeroCodesFullCoverageAsFull) {
  TextObject& o = Object('S');
  o.spread = 0;
  CoverageGrid g = DecodeCoverage(Face(o));
  int peak = 0;
  for (const auto& row : g.level)
    for (int v : row) peak = std::max(peak, v);
  EXPECT_EQ(peak, 128);
}

TEST_F(GlyphRasteriser, OutlineEdgeOfTwoPixelsAllRound) {
  TextObject& o = Object('S');
  o.edgeKind = 4;
  o.edgeSize = 2;
  RenderedCharacter* face = Face(o);
  RenderedCharacter* edge = Edge(o);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->first_column, face->first_column - 2);
  EXPECT_EQ(edge->rows_above, face->rows_above + 2);
  CoverageGrid f = DecodeCoverage(face);
  CoverageGrid e = DecodeCoverage(edge);
  // Count fully covered pixels: the 10 x 10 square grows to about 14 x 14.
  int face_full = 0, edge_full = 0;
  for (const auto& row : f.level)
    for (int v : row) face_full += v == 128;
  for (const auto& row : e.level)
    for (int v : row) edge_full += v == 128;
  EXPECT_EQ(face_full, 9 * 9);
  EXPECT_EQ(edge_full, 13 * 13);  // two more full pixels on every side
  EXPECT_GT(edge_full, face_full);
  EXPECT_GE(edge->width, e.LastCoveredColumn() + 1);  // the right margin is pixels, not eighths
}

TEST_F(GlyphRasteriser, ShadowsExtrusionsAndEmptyEdges) {
  TextObject& shadow = Object('S');
  shadow.edgeKind = 9;
  shadow.edgeStyle = 0;
  shadow.edgeSize = 3;
  shadow.edgeSpread = 2;
  Face(shadow);
  const EdgeProfile& p = g_GlyphRasteriser.CurrentProfile();
  EXPECT_EQ(p.offset_x, 3);
  EXPECT_EQ(p.offset_y, 3);
  EXPECT_EQ(p.sweep, 1);
  ASSERT_NE(Edge(shadow), nullptr);
  EXPECT_NEAR(double(DecodeCoverage(Edge(shadow)).Sum()), double(DecodeCoverage(Face(shadow)).Sum()), 300);

  TextObject& same = Object('S');
  same.edgeKind = 9;
  same.edgeSpread = same.spread;
  Face(same);
  EXPECT_EQ(g_GlyphRasteriser.RenderCharacterEdge(same, 1), g_CharacterCache.Find(same.cacheEntry, 0));

  for (int kind : {1, 2, 3, 11, 15, 200}) {
    TextObject& none = Object('S');
    none.edgeKind = uint8_t(kind);
    none.edgeSize = 4;
    Face(none);
    RenderedCharacter* e = g_GlyphRasteriser.RenderCharacterEdge(none, 1);
    EXPECT_TRUE(g_GlyphRasteriser.WorkAreasEmpty());
    if (e) {
      EXPECT_EQ(DecodeCoverage(e).Sum(), 0) << kind;
    }
  }

  TextObject& extrusion = Object('S');
  extrusion.edgeKind = 8;
  extrusion.edgeStyle = 1;  // down
  extrusion.edgeSize = 3;
  Face(extrusion);
  CoverageGrid ex = DecodeCoverage(Edge(extrusion));
  CoverageGrid fx = DecodeCoverage(Face(extrusion));
  EXPECT_NEAR(double(ex.Sum()), double(fx.Sum()) * 13 / 10, fx.Sum() * 0.1);  // 3 more rows of 10

  TextObject& wrapped = Object('S');
  wrapped.edgeKind = 8;
  wrapped.edgeStyle = 9;  // wraps to style 1
  wrapped.edgeSize = 3;
  Face(wrapped);
  EXPECT_EQ(DecodeCoverage(Edge(wrapped)).Sum(), ex.Sum());
}

TEST_F(GlyphRasteriser, SpaceHasAnAdvanceAndNoCoverage) {
  TextObject& space = Object(' ');
  RenderedCharacter* r = Face(space);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->advance_x, 8);
  EXPECT_EQ(DecodeCoverage(r).Sum(), 0);
}

TEST_F(GlyphRasteriser, AFullPoolLeavesTheCacheConsistent) {
  TextObject& first = Object('S');
  ASSERT_NE(Face(first), nullptr);
  // Leave less than a face rendering needs, with nothing to reclaim: a live
  // face block holds the rest of the pool.
  FaceSlot& filler = g_FaceSlots[20];
  filler.data = g_FaceMemory.GetFree(nullptr);
  filler.length = (g_FaceMemory.FreeBytes() - 5000) / 2;
  g_FaceMemory.CommitBytes(filler.length * 2);
  TextObject& starved = Object('O');
  EXPECT_EQ(g_GlyphRasteriser.BuildCharacter(starved, 1), -1);
  EXPECT_TRUE(g_GlyphRasteriser.WorkAreasEmpty());
  EXPECT_EQ(starved.cacheEntry, 0);
  TextObject& next = Object('T');
  next.cacheEntry = uint16_t(g_CharacterCache.NewEntry(false));
  for (auto& o : objects)
    if (o.get() != &next && o->cacheEntry) {
      EXPECT_NE(o->cacheEntry, next.cacheEntry);
    }
}

// Output that runs out while a face is coded row by row: the coding fails, the
// work areas are empty, and coding the face again gives the same bytes.
TEST_F(GlyphRasteriser, AFaceThatRunsOutOfRoomLeavesNothingBehind) {
  TextObject& big = Object('O', 8000);
  const std::vector<uint8_t> whole = BlockBytes(Face(big));
  const size_t header = sizeof(RenderedCharacter);
  ASSERT_GT(whole.size(), size_t(CGlyphRasteriser::kFaceReserve + 2048));
  const uint8_t* end = nullptr;
  const uint8_t* glyph = g_FaceMemory.FindGlyph(big, &end);
  int ax = 0, ay = 0;
  ASSERT_TRUE(glyph && g_GlyphRasteriser.SetupTransform(big));
  ASSERT_TRUE(g_GlyphRasteriser.RasteriseCharacter(big, glyph, end, &ax, &ay, 0));
  std::vector<uint8_t> out(whole.size() + CGlyphRasteriser::kWriteStop + 64);
  g_GlyphError = 0;
  EXPECT_EQ(g_GlyphRasteriser.EncodeFaceCoverage(out.data(), CGlyphRasteriser::kFaceReserve + 100, 1), 0);
  EXPECT_EQ(g_GlyphError, -1);
  EXPECT_TRUE(g_GlyphRasteriser.WorkAreasEmpty());
  g_GlyphError = 0;
  const int32_t words = g_GlyphRasteriser.EncodeFaceCoverage(out.data(), int32_t(out.size()), 1);
  ASSERT_EQ(size_t(words) * 2, whole.size());
  EXPECT_TRUE(std::equal(whole.begin() + header, whole.end(), out.begin() + header));
}

TEST_F(GlyphRasteriser, ExtentsOfACharacter) {
  TextObject& o = Object('S');
  CharacterExtents e = {0, 0, 0, 0};
  int position = 0;
  g_GlyphRasteriser.CharacterExtent(o, &e, 0, &position);
  EXPECT_EQ(e.ascent, 125);   // 100 + 100 / 4
  EXPECT_EQ(e.descent, 25);
  EXPECT_EQ(e.above, 10);     // (80 + 7) / 8
  EXPECT_EQ(e.below, 0);
  Face(o);
  CharacterExtents cached = {0, 0, 0, 0};
  position = 0;
  g_GlyphRasteriser.CharacterExtent(o, &cached, 0, &position);
  EXPECT_EQ(cached.above, g_CharacterCache.Find(o.cacheEntry, 0)->rows_above);
}

std::string SansFixture() {
#ifdef PV_FIXTURE_DIR
  return std::string(PV_FIXTURE_DIR) + "/SANS.FAC";
#else
  return "";
#endif
}

TEST_F(GlyphRasteriser, RealTypefaceGlyphsMatchTheirOutlines) {
  if (SansFixture().empty()) GTEST_SKIP() << "typeface fixtures are made by the native build";
  g_FaceMemory.SetFacePath(1, LibraryPath(SansFixture()).c_str());
  ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(1, ".FAC"));
  // Curves are flattened by the maker; what stays is the rounding of crossings
  // to eighths, up to about a sixth of full coverage where edges meet in a pixel.
  const struct { uint16_t code; int size; } cases[] = {{'a', 24}, {'g', 24}, {'@', 24}, {'%', 20}, {'W', 48}};
  for (const auto& c : cases) ExpectMatchesGeometry(Object(c.code, c.size, 2), 24);
}

// Faces are scanned straight from the edges; the crossing list, which edges
// use, must code them to the same bytes: overlaps, holes, many chains, real
// glyphs, spreads, slant, rotation and mirroring.
TEST_F(GlyphRasteriser, FaceScanCodesWhatTheCrossingListCodes) {
  struct Case {
    int face;
    uint16_t code;
    int size, spread, slant, rotation;
  };
  // 'Z' is one contour traced in several passes, 'R' every kind of outline code,
  // 'M' many chains.
  std::vector<Case> cases = {{1, 'X', 100, 1, 0, 0}, {1, 'Y', 100, 1, 0, 0}, {1, 'Y', 37, 5, 0, 0},
                             {1, 'O', 100, 2, 0, 0}, {1, 'T', 61, 1, 30, 0},  {1, 'X', 45, 1, 0, 75},
                             {1, 'Z', 100, 1, 0, 0}, {1, 'Z', 37, 1, 20, 0},  {1, 'R', 100, 1, 0, 0},
                             {1, 'M', 100, 1, 0, 0}, {1, 'M', 37, 2, 0, 10}};
  if (!SansFixture().empty()) {
    g_FaceMemory.SetFacePath(1, LibraryPath(SansFixture()).c_str());
    ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(1, ".FAC"));
    const std::vector<Case> real = {{2, '@', 24, 1, 0, 0},  {2, 'g', 48, 1, 0, 0},   {2, 'W', 96, 1, 0, 0},
                                    {2, '%', 17, 3, 0, 0},  {2, '&', 33, 12, 0, 0},  {2, 'B', 48, 1, 20, 0},
                                    {2, 'S', 40, 2, 0, 30}, {2, 'm', -30, 1, 0, 0},  {2, 'e', 11, 7, -15, 200},
                                    {2, 'k', 150, 1, 0, 0}, {2, '8', 24, 0, 0, 0}};
    cases.insert(cases.end(), real.begin(), real.end());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << char(c.code) << " size " << c.size << " spread " << c.spread);
    std::vector<uint8_t> bytes[2];
    for (int from_list = 0; from_list < 2; ++from_list) {
      TextObject& o = Object(c.code, c.size, c.face);
      o.spread = uint8_t(c.spread);
      o.slant = int8_t(c.slant);
      o.rotation = int16_t(c.rotation);
      g_GlyphRasteriser.SetFacesFromCrossingList(from_list != 0);
      const RenderedCharacter* r = Face(o);
      g_GlyphRasteriser.SetFacesFromCrossingList(false);
      ASSERT_NE(r, nullptr);
      bytes[from_list] = BlockBytes(r);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
  }
}


// Edges are swept as unions of each sub-row's spans where every sub-row winds
// 0 or more; the count row must code them to the same bytes: every edge kind,
// drifts both ways, overlaps (winding 2), overlaps that wind below 0 (which take
// the count row), spreads, slant and rotation.
TEST_F(GlyphRasteriser, EdgeSweepCodesWhatTheCountRowCodes) {
  struct Case {
    int face;
    uint16_t code;
    int size, kind, style, edge_size, edge_spread, slant, rotation;
  };
  std::vector<Case> cases = {{1, 'S', 100, 4, 0, 2, 1, 0, 0},  {1, 'X', 100, 4, 0, 3, 1, 0, 0},
                             {1, 'Y', 100, 4, 0, 2, 1, 0, 0},  {1, 'O', 100, 8, 0, 3, 2, 0, 0},
                             {1, 'T', 61, 8, 2, 4, 1, 30, 0},  {1, 'X', 45, 10, 4, 2, 3, 0, 75},
                             {1, 'Z', 30, 4, 0, 20, 1, 0, 0}};
  if (!SansFixture().empty()) {
    g_FaceMemory.SetFacePath(1, LibraryPath(SansFixture()).c_str());
    ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(1, ".FAC"));
    const std::vector<Case> real = {
        {2, '@', 24, 4, 0, 2, 1, 0, 0},  {2, 'g', 48, 4, 0, 1, 1, 0, 0},   {2, 'W', 96, 8, 6, 5, 1, 0, 0},
        {2, '%', 17, 9, 3, 3, 4, 0, 0},  {2, '&', 33, 10, 5, 2, 12, 0, 0}, {2, 'B', 48, 8, 4, 3, 2, 20, 0},
        {2, 'S', 40, 10, 2, 1, 1, 0, 30}, {2, 'm', -30, 4, 0, 2, 1, 0, 0}, {2, 'e', 11, 8, 0, 7, 3, -15, 200},
        {2, 'k', 150, 4, 0, 3, 1, 0, 0}, {2, '8', 24, 4, 0, 2, 0, 0, 0}};
    cases.insert(cases.end(), real.begin(), real.end());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << char(c.code) << " size " << c.size << " kind " << c.kind
                                      << " style " << c.style);
    std::vector<uint8_t> bytes[2];
    for (int from_counts = 0; from_counts < 2; ++from_counts) {
      TextObject& o = Object(c.code, c.size, c.face);
      o.edgeKind = uint8_t(c.kind);
      o.edgeStyle = uint8_t(c.style);
      o.edgeSize = uint8_t(c.edge_size);
      o.edgeSpread = uint8_t(c.edge_spread);
      o.slant = int8_t(c.slant);
      o.rotation = int16_t(c.rotation);
      g_GlyphRasteriser.SetEdgesFromCountRow(from_counts != 0);
      Face(o);
      g_GlyphRasteriser.SetEdgesFromCountRow(false);
      ASSERT_NE(Edge(o), nullptr);
      bytes[from_counts] = BlockBytes(Edge(o));
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_GT(bytes[0].size(), sizeof(RenderedCharacter) + 3);
  }
}

}  // namespace
