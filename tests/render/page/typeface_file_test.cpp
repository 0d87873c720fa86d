// Typefaces made by tools/make_typeface from a real font load through the face
// memory and resolve their glyphs.
#include <gtest/gtest.h>

#include <string>

#include "render/page/face_memory.h"
#include "support/face_pool.h"

namespace {

using namespace testing_support;

std::string Fixture(const char* name) {
#ifdef PV_FIXTURE_DIR
  return std::string(PV_FIXTURE_DIR) + "/" + name;
#else
  (void)name;
  return "";
#endif
}

class TypefaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Fixture("SANS.FAC").empty()) GTEST_SKIP() << "typeface fixtures are made by the native build";
  }
  bool Load(int slot, const char* name) {
    g_FaceMemory.SetFacePath(slot, LibraryPath(Fixture(name)).c_str());
    return g_FaceMemory.LoadTypefaceFile(slot, ".FAC") && g_FaceSlots[slot].data;
  }
  const GlyphRecord* Glyph(int face, uint16_t code) {
    return reinterpret_cast<const GlyphRecord*>(g_FaceMemory.FindGlyph(face, code));
  }
  FacePoolGuard pool{4};
};

TEST_F(TypefaceFile, LatinFaceLoadsAndResolves) {
  ASSERT_TRUE(Load(0, "SANS.FAC"));
  EXPECT_STREQ(g_FaceSlots[0].name, "DejaVu Sans");
  EXPECT_EQ(g_FaceSlots[0].design_height, 2048);
  for (uint16_t code = 33; code < 127; ++code) {
    const GlyphRecord* g = Glyph(1, code);
    ASSERT_NE(g, nullptr) << code;
    EXPECT_GT(g->advance, 0);
    EXPECT_LT(g->bottom, g->top) << code;
    EXPECT_GE(g->Outline()[0], 241);  // every outline starts a contour
  }
  const GlyphRecord* space = Glyph(1, ' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->Outline()[0], 240);
  EXPECT_EQ(Glyph(1, 0x0141), Glyph(1, 0x41));  // one-level: the low byte finds it
  EXPECT_NE(Glyph(1, 0xE9), nullptr);
}

TEST_F(TypefaceFile, PagedFaceResolvesEveryPageAndFallsBackOnlyToLoadedFaces) {
  ASSERT_TRUE(Load(0, "SANS.FAC"));
  ASSERT_TRUE(Load(3, "SANSX.FAC"));
  EXPECT_NE(Glyph(4, 0x0141), nullptr);
  EXPECT_NE(Glyph(4, 0x0141), Glyph(4, 0x41));
  EXPECT_NE(Glyph(4, 0x0628), nullptr);  // Arabic beh
  EXPECT_NE(Glyph(4, 0xFE91), nullptr);  // its initial form
  EXPECT_EQ(Glyph(4, 0x4E00), nullptr);  // no page: no glyph, and no lower face
  EXPECT_EQ(Glyph(6, 0x0628), Glyph(4, 0x0628));
  EXPECT_EQ(Glyph(2, 0x0628), Glyph(1, 0x28));
}

}  // namespace
