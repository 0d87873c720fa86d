/*
 * Checks the memory pool that holds typefaces, textures, logos and the box face. Loading puts a
 * block at the pool's free pointer and records it in a face slot; glyph and texture lookups then
 * go from a face number to its slot, where face n uses slot n - 1. The tests build files or blocks
 * in memory, some of them damaged, and expect a refused load to leave both slot and pool as they
 * were. Outline encoding and the picture encoder interface are covered as well, the latter with a
 * stub in place of real image reading.
 */
#include "render/page/face_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "render/page/error_list.h"
#include "render/page/prompt_table.h"
#include "support/face_pool.h"

namespace {

using namespace testing_support;
using Bytes = std::vector<uint8_t>;

// An empty text stands for no message, which also keeps the index from becoming -1.
std::string LastMessage() { return g_ErrorMessageCount ? g_ErrorMessages[g_ErrorMessageCount - 1] : ""; }

// Gives a face with 'A' and 'B' and nothing else, so 'C' serves as a missing glyph. The design
// height differs between tests to tell faces apart.
TypefaceSpec Letters(const std::string& name, uint16_t height, bool paged = false) {
  TypefaceSpec spec;
  spec.name = name;
  spec.design_height = height;
  spec.paged = paged;
  spec.glyphs = {SquareGlyph('A', 10, 0, 90, 100, 100), SquareGlyph('B', 0, -20, 50, 80, 60)};
  return spec;
}

class FaceMemory : public ::testing::Test {
 protected:
  // Writes the bytes as a file and loads it into `slot` through the slot's path.
  bool Load(int slot, const Bytes& bytes, const std::string& name = "face") {
    std::string host = WriteFixture(name + ".FAC", bytes);
    // The slot gets the path with the ending .OLD, which does not exist on disk, so a load
    // succeeds only if the loader puts in the ending it is given.
    g_FaceMemory.SetFacePath(slot, LibraryPath(host.substr(0, host.size() - 4) + ".OLD").c_str());
    return g_FaceMemory.LoadTypefaceFile(slot, ".FAC");
  }
  const GlyphRecord* Glyph(int face, uint16_t code) {
    return reinterpret_cast<const GlyphRecord*>(g_FaceMemory.FindGlyph(face, code));
  }
  FacePoolGuard pool;
};

TEST_F(FaceMemory, PoolIsAllocatedOnceAndResetAfterwards) {
  uint8_t* base = g_FaceMemory.PoolBase();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(g_FaceMemory.PoolSize(), 1048576 - 256);
  g_FaceMemory.CommitBytes(1001);
  // The pool hands out whole 16-bit words, so an odd 1001 bytes is rounded up to 1002.
  EXPECT_EQ(g_FaceMemory.FreeBytes(), 1048576 - 256 - 1002);
  g_FaceSlots[3].data = base;
  // A second allocation keeps the same memory but empties it: the free pointer returns to the base
  // and the slots lose their blocks.
  ASSERT_TRUE(g_FaceMemory.Allocate(1));
  EXPECT_EQ(g_FaceMemory.PoolBase(), base);
  EXPECT_EQ(g_FaceMemory.GetFree(nullptr), base);
  EXPECT_EQ(g_FaceMemory.FreeBytes(), g_FaceMemory.PoolSize());
  EXPECT_EQ(g_FaceSlots[3].data, nullptr);
}

TEST_F(FaceMemory, LoadsATypefaceIntoItsSlot) {
  TypefaceSpec spec = Letters("Squares", 100);
  spec.long_name = "Squares Long Name";
  Bytes bytes = BuildTypeface(spec);
  uint8_t* at = g_FaceMemory.GetFree(nullptr);
  ASSERT_TRUE(Load(0, bytes));
  const FaceSlot& slot = g_FaceSlots[0];
  EXPECT_EQ(slot.data, at);
  // The slot counts words and the file bytes, hence the factor of two.
  EXPECT_EQ(slot.length * 2, int(bytes.size()));
  // When a face has a long name, the slot shows it instead of the short one.
  EXPECT_STREQ(slot.name, "Squares Long Name");
  EXPECT_EQ(slot.design_height, 100);
  EXPECT_EQ(std::string(slot.path).substr(std::string(slot.path).size() - 9), "/face.FAC");
  EXPECT_EQ(g_FaceMemory.GetFree(nullptr), at + bytes.size());
  EXPECT_EQ(std::memcmp(at, bytes.data(), bytes.size()), 0);
  const GlyphRecord* a = Glyph(1, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->advance, 100);
  EXPECT_EQ(a->top, 100);
  EXPECT_EQ(Glyph(1, 'C'), nullptr);
  EXPECT_EQ(g_FaceMemory.GetFaceHeight(1), 100);
}

TEST_F(FaceMemory, MissingFileIsAFileErrorThatStillCounts) {
  g_FaceMemory.SetFacePath(2, LibraryPath(TestFolder() + "/nowhere/none.FAC").c_str());
  // The call reports success although nothing was loaded; the caller learns of the missing file
  // from the message, the cleared path and the empty slot.
  EXPECT_TRUE(g_FaceMemory.LoadTypefaceFile(2, ".FAC"));
  EXPECT_EQ(g_FaceSlots[2].path[0], 0);
  EXPECT_EQ(g_FaceSlots[2].data, nullptr);
  EXPECT_NE(LastMessage().find(std::strerror(ENOENT)), std::string::npos);
  EXPECT_NE(LastMessage().find("none.FAC"), std::string::npos);
}

TEST_F(FaceMemory, SecondPathIsTheTypefaceFolder) {
  std::string host = WriteFixture("Folder.FAC", BuildTypeface(Letters("Folder", 50)));
  std::string folder = LibraryPath(host.substr(0, host.rfind('/')));
  // Prompt text 13 holds the typeface folder that is tried when the slot's own path leads nowhere.
  std::strcpy(GetPromptText(13), folder.c_str());
  g_FaceMemory.SetFacePath(4, "C:\\elsewhere\\FOLDER.PAG");
  ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(4, ".FAC"));
  EXPECT_NE(g_FaceSlots[4].data, nullptr);
  // The file is found although its name on disk is written Folder.FAC. The slot keeps the spelling
  // of the old path, joined to the new folder with a backslash.
  EXPECT_EQ(std::string(g_FaceSlots[4].path), folder + "\\FOLDER.FAC");
}

TEST_F(FaceMemory, ShortOversizedAndUntrueFilesAreRefused) {
  Bytes good = BuildTypeface(Letters("Good", 100));
  Bytes short_file(48, 0);
  Bytes untrue = good;
  untrue[16] = uint8_t(untrue[16] + 10);  // claims more than it holds
  Bytes tiny_claim = good;
  std::memset(&tiny_claim[16], 0, 4);
  tiny_claim[16] = 3;                     // claims less than its own header
  const Bytes* cases[] = {&short_file, &untrue, &tiny_claim};
  for (const Bytes* bytes : cases) {
    g_ErrorMessageCount = 0;
    // The free pointer is noted for each case, because a refused file must not leave its bytes
    // claimed in the pool.
    uint8_t* free_before = g_FaceMemory.GetFree(nullptr);
    EXPECT_FALSE(Load(1, *bytes));
    EXPECT_EQ(LastMessage(), kInsufficientFaceMemory);
    EXPECT_EQ(g_FaceSlots[1].data, nullptr);
    EXPECT_EQ(g_FaceSlots[1].path[0], 0);
    EXPECT_EQ(g_FaceMemory.GetFree(nullptr), free_before);
  }
  // Larger than the pool: read truncated, then refused the same way.
  TypefaceSpec big = Letters("Big", 100);
  big.long_name = std::string(200, 'x');
  OutlineGlyph huge = SquareGlyph('H', 0, 0, 10, 10, 10);
  // The outline alone is longer than the pool's 1048320 bytes, so the file cannot be read whole.
  huge.raw_outline.assign(1100000, 112);
  huge.raw_outline.push_back(240);
  big.glyphs.push_back(huge);
  g_ErrorMessageCount = 0;
  EXPECT_FALSE(Load(1, BuildTypeface(big), "big"));
  EXPECT_EQ(LastMessage(), kInsufficientFaceMemory);
  // A face must leave 32 768 bytes free behind it.
  g_FaceMemory.CommitBytes(g_FaceMemory.FreeBytes() - 32768 - int32_t(good.size()) + 2);
  EXPECT_FALSE(Load(1, good));
}

TEST_F(FaceMemory, GarbledIndexesGiveNoGlyph) {
  Bytes bytes = BuildTypeface(Letters("Garbled", 100, true));
  // Point the page of 'A' far outside the face, and the long name too.
  uint32_t index_words;
  // Bytes 24 to 27 give the position of the index in words, so it is doubled to get a byte offset.
  std::memcpy(&index_words, &bytes[24], 4);
  // Doubled to bytes, this offset no longer fits a signed 32-bit number, so a range check made
  // after doubling in that type could be fooled.
  uint32_t outside = 0x7FFFFFF0;
  std::memcpy(&bytes[index_words * 2], &outside, 4);
  std::memcpy(&bytes[32], &outside, 4);
  // Loading still succeeds: a bad index makes single lookups fail, and a bad long name falls back
  // to the short one.
  ASSERT_TRUE(Load(0, bytes));
  EXPECT_EQ(Glyph(1, 'A'), nullptr);
  EXPECT_STREQ(g_FaceSlots[0].name, "Garbled");
}

TEST_F(FaceMemory, LookupFallsBackToTheHighestLoadedFaceBelow) {
  ASSERT_TRUE(Load(0, BuildTypeface(Letters("One", 100)), "one"));
  ASSERT_TRUE(Load(2, BuildTypeface(Letters("Three", 300)), "three"));
  // Faces 4 and 5 are empty, so face 5 uses face 3, the nearest loaded one below. In the same way
  // face 2 uses face 1.
  EXPECT_EQ(g_FaceMemory.FindGlyph(5, 'A'), g_FaceMemory.FindGlyph(3, 'A'));
  EXPECT_EQ(g_FaceMemory.GetFaceHeight(5), 300);
  EXPECT_EQ(g_FaceMemory.GetFaceHeight(2), 100);
  EXPECT_EQ(g_FaceMemory.FindGlyph(0, 'A'), nullptr);
  // Faces 26 to 33 do not fall back to a loaded typeface; the lookup gives nothing.
  for (int face = 26; face <= 33; ++face) EXPECT_EQ(g_FaceMemory.FindGlyph(face, 'A'), nullptr);
  EXPECT_EQ(g_FaceMemory.FindGlyph(50, 'A'), nullptr);
  EXPECT_EQ(g_FaceMemory.FindGlyph(34, 'A'), nullptr);  // empty logo slot
}

TEST_F(FaceMemory, OneLevelFacesIgnoreTheHighByte) {
  ASSERT_TRUE(Load(0, BuildTypeface(Letters("Flat", 100))));
  // A face with a single index level looks at the low byte alone, so 0x0141 finds the same glyph
  // as 0x41.
  EXPECT_EQ(g_FaceMemory.FindGlyph(1, 0x0141), g_FaceMemory.FindGlyph(1, 0x41));
}

TEST_F(FaceMemory, TwoLevelFacesWithoutThePageHaveNoGlyphAndNoFallBack) {
  ASSERT_TRUE(Load(0, BuildTypeface(Letters("Flat", 100)), "flat"));
  TypefaceSpec paged = Letters("Paged", 100, true);
  paged.glyphs.push_back(SquareGlyph(0x0641, 0, 0, 10, 10, 20));
  ASSERT_TRUE(Load(1, BuildTypeface(paged), "paged"));
  EXPECT_NE(g_FaceMemory.FindGlyph(2, 0x0641), g_FaceMemory.FindGlyph(2, 0x41));
  EXPECT_NE(g_FaceMemory.FindGlyph(2, 0x0641), nullptr);
  // Face 1 is loaded and would answer 0x0241 by its low byte 0x41. A null result shows that a
  // two-level face without the page ends the search.
  EXPECT_EQ(g_FaceMemory.FindGlyph(2, 0x0241), nullptr);
}

TEST(OutlineEncoder, DeltasAndMoves) {
  // Values from -111 to 111 take one byte, the value plus 112. Larger ones take two, with the high
  // part added to 232: -2047 is -8 x 256 + 1, giving 224 and 1. The value 5000 is out of range and
  // is written as a zero step.
  const struct { int v; Bytes bytes; } deltas[] = {
      {111, {223}}, {112, {232, 112}}, {-2047, {224, 1}}, {-111, {1}}, {0, {112}}, {5000, {112}}};
  for (const auto& d : deltas) {
    uint8_t out[4];
    EXPECT_EQ(Bytes(out, CFaceMemory::EncodeDelta(out, d.v)), d.bytes) << d.v;
  }
  uint8_t out[64];
  // A step of 4096 is too long for one delta, so the move is halved until its parts fit.
  uint8_t* end = CFaceMemory::EncodeMove(out, 4096, 1);
  // (2048, 0) then (2048, 1), each split again into (1024, 0) (1024, 0) and (1024, 0) (1024, 1).
  EXPECT_EQ(Bytes(out, end), (Bytes{236, 0, 112, 236, 0, 112, 236, 0, 112, 236, 0, 113}));
}

TEST(OutlineEncoder, RoundedBoxes) {
  uint8_t out[4096];
  int32_t words = CFaceMemory::EncodeRoundedBox(100, 50, 0, 5, 3, out);
  const Bytes rectangle = {241, 244, 112, 112, 245, 115, 117, 247, 112, 212, 162, 112, 112, 12, 62, 112, 240, 240};
  EXPECT_EQ(Bytes(out, out + rectangle.size()), rectangle);
  // The result counts 16-bit words, so the 18 bytes give 9.
  EXPECT_EQ(words, int32_t(rectangle.size() / 2));
  // A radius of 101 is outside the range, and the outline is then just the end mark, one word
  // long.
  EXPECT_EQ(CFaceMemory::EncodeRoundedBox(100, 50, 101, 0, 0, out), 1);
  EXPECT_EQ(Bytes(out, out + 2), (Bytes{240, 240}));
  // A full radius draws arcs of many small steps and still ends with 240 240.
  words = CFaceMemory::EncodeRoundedBox(1000, 1000, 100, 0, 0, out);
  EXPECT_GT(words, 100);
  EXPECT_EQ(out[words * 2 - 1], 240);
}

TEST_F(FaceMemory, TexturesWithoutPixelsOrMirrorRoomAreUnusable) {
  // Puts a texture block into the pool and ties it to its slot. Fill n uses slot n + 24, so fill 1
  // is slot 25.
  auto place = [](int fill, const Bytes& block) {
    uint8_t* at = g_FaceMemory.GetFree(nullptr);
    std::memcpy(at, block.data(), block.size());
    g_FaceSlots[fill + 24].data = at;
    g_FaceSlots[fill + 24].length = int32_t(block.size() / 2);
    g_FaceMemory.CommitBytes(int32_t(block.size()));
  };
  place(1, BuildTexture(4, 2, false, std::vector<uint32_t>(8, 0xFF102030)));
  place(2, BuildTexture(0, 2, false, {}));
  place(3, BuildTexture(1, 4, true, std::vector<uint32_t>(4, 1), true, false));
  place(4, BuildTexture(4, 1, true, std::vector<uint32_t>(4, 1), false, true));
  Bytes cut = BuildTexture(64, 64, true, {});
  // The block declares 64 by 64 pixels but ends after 200 bytes, so its slot length contradicts
  // its own header.
  cut.resize(200);
  place(5, cut);
  EXPECT_NE(g_FaceMemory.GetTextureData(1), nullptr);
  EXPECT_EQ(g_FaceMemory.GetTextureData(1)->columns, 4);
  // Fills 2 to 5 are the damaged blocks; fill 6 was never placed, so its slot is empty.
  for (int fill = 2; fill <= 6; ++fill) EXPECT_EQ(g_FaceMemory.GetTextureData(fill), nullptr) << fill;
  EXPECT_EQ(g_FaceMemory.GetTextureData(0), nullptr);
  EXPECT_EQ(g_FaceMemory.GetTextureData(9), nullptr);
}

TEST_F(FaceMemory, BoxFaceAndLineGlyphs) {
  ASSERT_TRUE(Load(0, BuildTypeface(Letters("Lines", 600))));
  g_FaceMemory.BuildBoxFace(0x0003, 10);  // width = 80 x 4, radius -1: empty outline
  const FaceSlot& box = g_FaceSlots[kBoxFaceSlot];
  ASSERT_NE(box.data, nullptr);
  EXPECT_EQ(box.design_height, 80);
  // The empty outline takes one word, behind 32 words of headers; 24 of those lie before the glyph
  // record at byte 48.
  EXPECT_EQ(box.length, 1 + 32);
  const auto* record = reinterpret_cast<const GlyphRecord*>(box.data + 48);
  EXPECT_EQ(record->advance, 320);
  EXPECT_EQ(record->Outline()[0], 240);
  EXPECT_EQ(g_FaceMemory.GetTextureData(1), nullptr);  // the box face is no texture

  TextObject object = MakeTextObject(1, 'A', 30);
  // Kind 0 asks for no line and gives no block. For the other kinds the caller owns the returned
  // block and must release it with delete[].
  EXPECT_EQ(g_FaceMemory.BuildLineGlyph(object, 40, 0), nullptr);
  uint8_t* line = g_FaceMemory.BuildLineGlyph(object, 40, 1);
  ASSERT_NE(line, nullptr);
  const auto* under = reinterpret_cast<const GlyphRecord*>(line);
  EXPECT_EQ(under->advance, 40);
  EXPECT_EQ(under->bottom, -90);  // thickness 60, offset -(60 x 3 / 2)
  EXPECT_EQ(under->top, -30);
  delete[] line;
  line = g_FaceMemory.BuildLineGlyph(object, 40, 2);
  const auto* bar = reinterpret_cast<const GlyphRecord*>(line);
  // Kind 2 reaches 100 units beyond the design height at both ends, from -100 to 700.
  EXPECT_EQ(bar->bottom, -100);
  EXPECT_EQ(bar->top, 600 + 100);
  delete[] line;
}

// Stands in for the image reader and encoder, noting the size asked for and counting the pictures
// destroyed.
class StubPictures : public FacePictureEncoder {
 public:
  CBackgroundImage* ReadPicture(const char* path, int columns, int rows) override {
    asked = {columns, rows};
    // The stub returns its own address as a picture that is not null. Its own methods never look
    // inside it, so the cast does no harm.
    return std::strstr(path, "missing") ? nullptr : reinterpret_cast<CBackgroundImage*>(this);
  }
  int32_t EncodeLogo(CBackgroundImage*, uint8_t* out, int32_t) override {
    std::memset(out, 0, 100);
    // The encoded block states its length at byte 16, and this must agree with the 50 words
    // returned.
    out[16] = 50;
    return 50;
  }
  int32_t EncodeTexture(CBackgroundImage*, uint8_t* out, int32_t) override { return EncodeLogo(nullptr, out, 0); }
  void DestroyPicture(CBackgroundImage*) override { ++destroyed; }
  std::pair<int, int> asked;
  int destroyed = 0;
};

TEST_F(FaceMemory, LogoSlotsAndPictures) {
  StubPictures pictures;
  SetFacePictureEncoder(&pictures);
  EXPECT_EQ(g_FaceMemory.LoadLogoImage("C:\\logo.bmp", 0), 34);
  EXPECT_EQ(pictures.asked, std::make_pair(800, 600));
  EXPECT_EQ(g_FaceSlots[33].length, 50);
  EXPECT_STREQ(g_FaceMemory.GetLogoPath(1), "C:\\logo.bmp");
  // A second argument other than 0 names the slot directly: slot 40 is face 41. With 0 a free slot
  // is searched for.
  EXPECT_EQ(g_FaceMemory.LoadLogoImage("C:\\other.bmp", 40), 41);
  // Logo 1 is not used by any text object, so the search frees and reuses it.
  EXPECT_EQ(g_FaceMemory.LoadLogoImage("C:\\third.bmp", 0), 34);
  EXPECT_EQ(g_FaceMemory.LoadLogoImage("C:\\missing.bmp", 0), 0);
  EXPECT_EQ(LastMessage(), "Can not read logo image\nC:\\missing.bmp");
  // Three logos were loaded and each picture was destroyed after encoding; the missing file gave
  // no picture to destroy.
  EXPECT_EQ(pictures.destroyed, 3);
  EXPECT_EQ(g_FaceMemory.LoadTextureImage(2, "C:\\texture.bmp"), 27);
  EXPECT_EQ(pictures.asked, std::make_pair(320, 240));

  // Every logo in use: no slot.
  std::vector<TextObject> cells;
  for (int face = 34; face <= 49; ++face) cells.push_back(MakeTextObject(face, ' ', 20));
  // The pointers are taken after the vector has its full size, since growing it would move the
  // cells.
  for (TextObject& c : cells) pool.page.objects.push_back(&c);
  // A slot counts as occupied when it has data, and its face must also be on the page to be
  // protected from reuse. Both hold here for all 16 logos.
  for (int s = 33; s <= 48; ++s) g_FaceSlots[s].data = g_FaceMemory.GetFree(nullptr);
  EXPECT_EQ(g_FaceMemory.FindFreeLogoSlot(), -1);
  EXPECT_EQ(LastMessage(), "Too Many Logos on the page");
  // An explicit release frees slot 35 even though a text object still uses that logo; the search
  // above would have passed over it.
  g_FaceMemory.ReleaseLogo(3);
  EXPECT_EQ(g_FaceSlots[35].data, nullptr);
  g_FaceMemory.UnloadLogos();
  for (int s = 33; s <= 48; ++s) EXPECT_EQ(g_FaceSlots[s].data, nullptr);
}

}  // namespace
