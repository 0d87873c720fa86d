// Renderings copied from a look-alike cell against those the rasteriser builds.
#include "render/frame/twin_renderings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/frame/video_format.h"
#include "render/page/character_cache.h"
#include "render/page/face_memory.h"
#include "render/page/rendered_character.h"
#include "support/face_pool.h"
#include "support/typeface_writer.h"

namespace {

using namespace testing_support;

// The cached rendering as raw bytes, header included, so that comparing two strings compares
// everything stored. The length is kept in 16-bit words, hence the factor 2. A cell without that
// variant gives an empty string.
std::string Bytes(const TextObject& cell, int variant) {
  const RenderedCharacter* r = g_CharacterCache.Find(cell.cacheEntry, variant);
  return r ? std::string(reinterpret_cast<const char*>(r), size_t(r->length_words) * 2) : std::string();
}

class TwinRenderings : public ::testing::Test {
 protected:
  void SetUp() override {
    TypefaceSpec spec;
    spec.name = "Shapes";
    spec.design_height = 800;
    spec.glyphs.push_back(SquareGlyph('S', 0, 0, 80, 80, 96));
    // Starts from a square to get a filled-in glyph, then replaces its contours with a triangle
    // and a smaller one inside it. Slanted sides and an inner contour give the rasteriser more to
    // do than the plain square.
    OutlineGlyph wedge = SquareGlyph('W', 0, -40, 300, 500, 320);
    wedge.contours = {{{0, -40}, {150, 500}, {300, -40}}, {{100, 0}, {150, 200}, {200, 0}}};
    spec.glyphs.push_back(wedge);
    const std::string host = WriteFixture("TwinShapes.FAC", BuildTypeface(spec));
    // The path for face slot 0 must be set before the load, which is given only the slot and the
    // extension.
    g_FaceMemory.SetFacePath(0, LibraryPath(host).c_str());
    ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  }
  void TearDown() override {
    // The noted twin, the copy switch and the pixel width are global and are changed by the tests;
    // left as they were, they would decide how the next test renders.
    ForgetTwins();
    g_CopyTwinRenderings = true;
    g_PixelWidth = 16;
  }
  static TextObject Base() {
    TextObject cell = MakeTextObject(1, 'W', 60);
    cell.edgeKind = 4;
    cell.edgeSize = 2;
    return cell;
  }
  // Each cell has its own allocation, so its address holds when cells_ grows. The page's object
  // list and the references handed out rely on that.
  TextObject& Cell(const TextObject& like) {
    cells_.push_back(std::make_unique<TextObject>(like));
    pool_.page.objects.push_back(cells_.back().get());
    return *cells_.back();
  }
  // The renderings the rasteriser builds for a cell like this one.
  TextObject& Reference(const TextObject& like) {
    // With copying off, the rendering cannot come from a twin, which makes it a sound yardstick.
    // The switch goes back on so that the cell under test may copy.
    g_CopyTwinRenderings = false;
    TextObject& cell = Cell(like);
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(BuildCellRenderings(cell));
    g_CopyTwinRenderings = true;
    return cell;
  }
  FacePoolGuard pool_{4};
  std::vector<std::unique_ptr<TextObject>> cells_;
};

// Whatever the cell differs in, what it gets is what the rasteriser builds:
// the twin's bytes for a look-alike, its own for any other cell.
TEST_F(TwinRenderings, ACellGetsTheRasterisersRenderingsWhateverItsTwin) {
  struct Case {
    const char* name;
    void (*change)(TextObject&);
  };
  const Case cases[] = {
      {"alike", [](TextObject&) {}},
      {"code", [](TextObject& c) { c.code = 'S'; }},
      {"size", [](TextObject& c) { c.size = 61; }},
      {"aspect", [](TextObject& c) { c.aspect = 130; }},
      {"slant", [](TextObject& c) { c.slant = 12; }},
      {"rotation", [](TextObject& c) { c.rotation = 90; }},
      {"spread", [](TextObject& c) { c.spread = 3; }},
      {"edge size", [](TextObject& c) { c.edgeSize = 3; }},
      {"edge spread", [](TextObject& c) { c.edgeSpread = 2; }},
      {"shadow", [](TextObject& c) { c.edgeKind = 9, c.edgeSpread = uint8_t(c.spread + 1); }},
      {"shadow of the face", [](TextObject& c) { c.edgeKind = 9, c.edgeSpread = c.spread; }},
      {"no edge", [](TextObject& c) { c.edgeKind = 0; }},
  };
  // Built once and noted again in each round, after the reference, so that the cell built next
  // always meets this twin.
  TextObject& twin = Cell(Base());
  ASSERT_TRUE(BuildCellRenderings(twin));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextObject like = Base();
    c.change(like);
    const TextObject& reference = Reference(like);
    NoteTwin(twin);
    TextObject& cell = Cell(like);
    ASSERT_TRUE(BuildCellRenderings(cell));
    // Without this, two missing renderings would compare equal as empty strings. Only the face is
    // checked this way, as the case without an edge may have no edge rendering.
    ASSERT_FALSE(Bytes(reference, kVariantFace).empty());
    EXPECT_EQ(Bytes(cell, kVariantFace), Bytes(reference, kVariantFace));
    EXPECT_EQ(Bytes(cell, kVariantEdge), Bytes(reference, kVariantEdge));
  }
}

// The twin was rendered at another pixel width: the cell is rendered anew.
TEST_F(TwinRenderings, ATwinOfAnotherPixelWidthIsNotCopied) {
  TextObject& twin = Cell(Base());
  ASSERT_TRUE(BuildCellRenderings(twin));
  NoteTwin(twin);
  // Changed after the twin was built and noted, so the twin still holds a rendering for width 16.
  g_PixelWidth = 24;
  const TextObject& reference = Reference(Base());
  // Shows that the width really alters the bytes. If it did not, a wrongly copied twin would pass
  // the comparisons below.
  ASSERT_NE(Bytes(reference, kVariantFace), Bytes(twin, kVariantFace));
  TextObject& cell = Cell(Base());
  ASSERT_TRUE(BuildCellRenderings(cell));
  EXPECT_EQ(Bytes(cell, kVariantFace), Bytes(reference, kVariantFace));
  EXPECT_EQ(Bytes(cell, kVariantEdge), Bytes(reference, kVariantEdge));
}

}  // namespace
