// Logo and texture encoding, logo renderings at text sizes, logo edges and
// the box blur.
#include "render/page/logo_rendering.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/frame/background_image.h"
#include "render/frame/picture_import.h"
#include "render/frame/video_format.h"
#include "render/page/box_blur.h"
#include "render/page/character_cache.h"
#include "render/page/run_list.h"
#include "render/page/typeface_format.h"
#include "support/face_pool.h"
#include "support/picture_fixtures.h"

using namespace testing_support;
using fixtures::Rgb;

namespace {

// Brute-force box blur: the same sums written out, one output row per call.
class ReferenceBlur {
 public:
  // Widths above 12 count as 12, the same limit the blur under test keeps, so a width of 13 must
  // give the results of 12.
  explicit ReferenceBlur(int w) : w_(w < 12 ? w : 12) {}
  std::vector<int> Row(const std::vector<int>& in) {
    // The window is n pixels across and m rows down, and m is rounded to an odd number. Width 3
    // gives n = 2 and m = 3, width 4 gives 3 and 3, and width 12 gives 11 and 11.
    const int n = w_ - 1, m = ((w_ + 1) & ~1) - 1;
    const bool odd = w_ & 1;
    auto at = [&](int x) { return x < static_cast<int>(in.size()) ? in[x] : 0; };
    std::vector<int> h(in.size());
    for (size_t x = 0; x < in.size(); ++x) {
      int s = 0;
      // The sum looks only to the right. An even width adds the n pixels after x once each. An odd
      // width counts the inner ones twice and both ends once, so width 3 weighs x, x+1 and x+2 as
      // 1, 2, 1.
      for (int k = 1; k <= n; ++k) s += (odd && k < n ? 2 : 1) * at(static_cast<int>(x) + k);
      if (odd) s += at(static_cast<int>(x));
      h[x] = s;
    }
    history_.push_back(h);
    // Only the latest m row sums stay. Until m rows have come in, the absent ones count as zero,
    // so the first output rows are fainter.
    if (static_cast<int>(history_.size()) > m) history_.erase(history_.begin());
    // This is the total weight of the window: odd widths weigh 2n across, hence the doubling.
    // Width 3 gives 2 * 3 * 2 = 12, and (12 + 65535) / 12 makes the scale 5462.
    int b = n * m * (odd ? 2 : 1);
    uint32_t scale = static_cast<uint16_t>((b + 65535) / b);
    std::vector<int> out(in.size());
    for (size_t x = 0; x < in.size(); ++x) {
      uint32_t total = 0;
      for (auto& row : history_) total += static_cast<uint32_t>(row[x]);
      // The scale is a 16-bit fraction, so the shift completes the division. Input up to 128 keeps
      // the total within 16 bits: the heaviest window, width 11, reaches 128 * 220 = 28160. The
      // mask then drops nothing.
      out[x] = static_cast<uint8_t>(((total & 0xffff) * scale) >> 16);
    }
    return out;
  }

 private:
  int w_;
  std::vector<std::vector<int>> history_;
};

// Width 2 is too small to blur and returns 0. The other returned values, 1, 1 and 5, are half the
// vertical lengths 3, 3 and 11, rounded down. The same object is initialised repeatedly, so each
// call must replace the earlier lengths and scale.
TEST(BoxBlur, InitialisesItsLengthsAndScale) {
  CBoxBlur blur;
  EXPECT_EQ(blur.InitBlur(2), 0);
  EXPECT_FALSE(blur.Enabled());
  EXPECT_EQ(blur.InitBlur(3), 1);
  EXPECT_EQ(blur.HorizontalLength(), 2);
  EXPECT_EQ(blur.VerticalLength(), 3);
  EXPECT_EQ(blur.Scale(), 5462);
  EXPECT_EQ(blur.InitBlur(4), 1);
  EXPECT_EQ(blur.VerticalLength(), 3);
  EXPECT_EQ(blur.Scale(), 7282);  // (9 + 65535) / 9
  EXPECT_EQ(blur.InitBlur(200), 5);  // clamped to 12
  EXPECT_EQ(blur.VerticalLength(), 11);
}

// Both blurs see the same 20 rows in order, because each output depends on the rows before it.
// Twenty exceeds the longest window of 11 rows, so old rows also have to leave the sums.
TEST(BoxBlur, MatchesTheWrittenOutSums) {
  std::mt19937 rng(5);
  for (int w = 3; w <= 13; ++w) {
    SCOPED_TRACE(w);
    CBoxBlur blur;
    blur.InitBlur(w);
    ReferenceBlur reference(w);
    for (int r = 0; r < 20; ++r) {
      const int count = 40;
      std::vector<uint8_t> row(count);
      std::vector<int> in(count);
      // Values run from 0 to 128, with full coverage made frequent. BlurRow overwrites its row, so
      // the input is kept in a second vector for the reference.
      for (int x = 0; x < count; ++x) in[x] = row[x] = static_cast<uint8_t>(rng() % 3 == 0 ? 128 : rng() % 129);
      blur.BlurRow(count, row.data());
      std::vector<int> want = reference.Row(in);
      for (int x = 0; x < count; ++x) ASSERT_EQ(row[x], want[x]) << r << "," << x;
    }
  }
}

TEST(BoxBlur, FullCoverageStaysNearlyFullAndNothingIsReadPastTheRow) {
  CBoxBlur blur;
  blur.InitBlur(12);
  // Exactly the longest row, on the heap, so a read past it shows under ASan.
  std::unique_ptr<uint8_t[]> row(new uint8_t[CBoxBlur::kRowPixels]);
  // Fifteen rows fill the 11-row window. The row is set afresh each time because the blur works in
  // place. Width 12 is even and leaves out the pixel itself, which is why the last column has
  // nothing to add and ends at 0.
  for (int r = 0; r < 15; ++r) {
    std::memset(row.get(), 128, CBoxBlur::kRowPixels);
    blur.BlurRow(CBoxBlur::kRowPixels, row.get());
  }
  EXPECT_GE(row[0], 127);
  EXPECT_LE(row[0], 128);
  EXPECT_EQ(row[CBoxBlur::kRowPixels - 1], 0);  // nothing beyond the row to its right
}

// Installs g_LogoRenderer both as the picture encoder and as the source of logo renderings, so
// that loading and rendering through the shared globals reach the code under test.
class LogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_pixel_width_ = g_PixelWidth;
    g_PixelWidth = 16;
    g_GlyphRasteriser.Reset();
    SetFacePictureEncoder(&g_LogoRenderer);
    SetLogoRenderings(&g_LogoRenderer);
  }
  void TearDown() override { g_PixelWidth = saved_pixel_width_; }

  // A placed 32-bit picture of the given top-down pixel values (R, G, B, opacity bytes).
  std::unique_ptr<CBackgroundImage> Picture(int rows, int columns, const std::vector<uint32_t>& rgba) {
    auto image = std::make_unique<CBackgroundImage>();
    // The buffer is 3 columns and 2 rows larger than the placed size, so an encoder that uses the
    // allocated size instead of the placed one gives wrong counts.
    image->Allocate(FrameBufferInfo{columns + 3, rows + 2, 32, rows + 2});
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Rows are stored bottom-up and the picture fills the upper end. With 2 rows the buffer
        // has 4: picture row 0 goes to buffer row 3, row 1 to row 2, and rows 0 and 1 stay spare.
        uint8_t* p = image->GetBits() + static_cast<size_t>(image->Stride()) * (rows + 2 - 1 - r) + c * 4;
        uint32_t v = rgba[static_cast<size_t>(r) * columns + c];
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
        p[3] = static_cast<uint8_t>(v >> 24);
      }
    image->SetPlacedSize(rows, columns);
    return image;
  }

  // Writes a bitmap, loads it through the library path and returns the face number. The slot of
  // that face is g_FaceSlots[face - 1].
  int LoadLogo(int rows, int columns) {
    fixtures::BmpSpec s;
    s.width = columns;
    s.height = rows;
    // The first colour value carries the pixel's index, modulo 256, so a test can tell from a
    // colour which pixel it came from.
    for (int i = 0; i < rows * columns; ++i) s.pixels.push_back(Rgb(i % 256, 100, 200));
    std::string host = WriteFixture("logo" + std::to_string(columns) + ".bmp", fixtures::MakeBmp(s));
    return g_FaceMemory.LoadLogoImage(LibraryPath(host).c_str(), 0);
  }

  // As a member, the guard is built before SetUp runs and destroyed after TearDown.
  FacePoolGuard pool_{4};
  int saved_pixel_width_ = 16;
};

TEST_F(LogoTest, OpaqueLogoRowsAreThreeBytePixels) {
  auto image = Picture(2, 3, std::vector<uint32_t>(6, Rgb(1, 2, 3) | 0xff000000u));
  int32_t free_bytes = 0;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  const int32_t words = g_LogoRenderer.EncodeLogo(image.get(), out, free_bytes);
  ASSERT_GT(words, 0);
  const auto* h = reinterpret_cast<const LogoHeader*>(out);
  EXPECT_EQ(h->length_words, static_cast<uint32_t>(words));
  EXPECT_EQ(h->rows, 2);
  EXPECT_EQ(h->rendering.advance_x, 3);
  EXPECT_EQ(h->rendering.width, 3);
  EXPECT_EQ(h->rendering.rows_above, 2);
  EXPECT_EQ(h->rendering.ascent, 2);
  // A row is the literal code, its count of 3 in two bytes with the low byte first, three pixels
  // of three bytes, and the row end: 1 + 2 + 9 + 1 = 13 bytes.
  const std::vector<uint8_t> row = {kRunLongLiteral, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, kRunEndRow};
  const uint8_t* p = out + sizeof(LogoHeader);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 13), row);
  EXPECT_EQ(std::vector<uint8_t>(p + 13, p + 26), row);
  EXPECT_EQ(p[26], kRunEndObject);
  EXPECT_EQ(p[27], kRunEndObject);
  // The result counts 16-bit words. Two rows of 13 bytes and one end code make 27, and a second
  // end code pads them to 28 after the 72 header bytes, giving 50 words.
  EXPECT_EQ(words, (72 + 28) / 2);
}

// Pixel size is chosen per row. Only row 0 holds a pixel that is not opaque, so it opens with the
// four-byte code and row 1 has to switch back.
TEST_F(LogoTest, SemiTransparentPixelSwitchesToFourBytesAndBack) {
  std::vector<uint32_t> px(4, Rgb(9, 9, 9) | 0xff000000u);
  px[1] = Rgb(9, 9, 9) | 0x80000000u;
  auto image = Picture(2, 2, px);
  int32_t free_bytes = 0;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  ASSERT_GT(g_LogoRenderer.EncodeLogo(image.get(), out, free_bytes), 0);
  const uint8_t* p = out + sizeof(LogoHeader);
  EXPECT_EQ(p[0], kRunPixels4);
  EXPECT_EQ(p[1], kRunLongLiteral);
  EXPECT_EQ(p[4 + 7], 0x80);  // second pixel's opacity
  // Skips row 0: the switch code, 3 bytes of literal code and count, two pixels of 4 bytes, and
  // the row end.
  const uint8_t* second = p + 1 + 3 + 8 + 1;
  EXPECT_EQ(second[0], kRunPixels3);
}

TEST_F(LogoTest, TextureWithoutAlphaHasThreeBytePixels) {
  std::vector<uint32_t> px = {Rgb(1, 2, 3) | 0xff000000u, Rgb(4, 5, 6) | 0xff000000u};
  auto image = Picture(1, 2, px);
  g_ImportHasTransparency = 0;
  int32_t free_bytes = 0;
  uint8_t* out = g_FaceMemory.GetFree(&free_bytes);
  const int32_t words = g_LogoRenderer.EncodeTexture(image.get(), out, free_bytes);
  ASSERT_GT(words, 0);
  const auto* h = reinterpret_cast<const TextureHeader*>(out);
  EXPECT_EQ(h->four_bytes, 0);
  EXPECT_EQ(h->columns, 2);
  EXPECT_EQ(h->rows, 1);
  const uint8_t* p = out + sizeof(TextureHeader);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 7), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0}));
  // Six pixel bytes and a zero make 7, and one more byte rounds the size up to whole words: (68 +
  // 8) / 2 = 38.
  EXPECT_EQ(words, (68 + 7 + 1) / 2);
  // The import flag alone decides the pixel size here. The same opaque picture now gets four-byte
  // pixels, each with opacity 255.
  g_ImportHasTransparency = 1;
  out = g_FaceMemory.GetFree(&free_bytes);
  ASSERT_GT(g_LogoRenderer.EncodeTexture(image.get(), out, free_bytes), 0);
  EXPECT_EQ(reinterpret_cast<const TextureHeader*>(out)->four_bytes, 1);
  EXPECT_EQ(out[sizeof(TextureHeader) + 3], 255);
}

TEST_F(LogoTest, PoolRoomIsAskedAgainAfterReclaiming) {
  const int32_t before = g_ErrorMessageCount;
  // The caller's count is stale; the pool itself has room.
  EXPECT_TRUE(CLogoRenderer::EnsurePoolRoom(10, 10, false, 10));
  EXPECT_EQ(g_ErrorMessageCount, before);
  // More than the whole pool: the shortage is reported.
  EXPECT_FALSE(CLogoRenderer::EnsurePoolRoom(1000, 1000, true, 10));
  EXPECT_EQ(g_ErrorMessageCount, before + 1);
  auto image = Picture(2, 3, std::vector<uint32_t>(6, 0xff000000u));
  // A null output with no free bytes still succeeds, since the encoder asks the pool for room
  // itself.
  EXPECT_GT(g_LogoRenderer.EncodeLogo(image.get(), nullptr, 0), 0);
}

TEST_F(LogoTest, RenderingSizesFollowTheTextSizeAndNeverEnlarge) {
  const int face = LoadLogo(50, 100);
  ASSERT_GE(face, 34);
  struct Case {
    int size, aspect, rows, columns;
  };
  // Rows follow the size's magnitude, limited to the logo's 50 and at least 1. Columns keep the
  // logo's 2:1 shape and are then scaled by the aspect in percent: size 25 at aspect 50 gives 25 *
  // 2 * 50 / 100 = 25.
  for (Case c : {Case{200, 100, 50, 100}, Case{25, 100, 25, 50}, Case{-25, 100, 25, 50},
                 Case{25, 50, 25, 25}, Case{0, 100, 1, 2}}) {
    SCOPED_TRACE(c.size);
    TextObject object = MakeTextObject(face, 0, c.size);
    object.aspect = static_cast<uint16_t>(c.aspect);
    pool_.page.objects = {&object};
    RenderedCharacter* r = g_GlyphRasteriser.RenderCharacter(object, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows_above, c.rows);
    EXPECT_EQ(r->ascent, c.rows);
    EXPECT_EQ(r->width, c.columns);
    EXPECT_EQ(r->advance_x, c.columns);
    EXPECT_EQ(r->first_column, 0);
    // Colour rows, then coverage rows (all opaque: full level).
    RunDecodeState state;
    uint32_t line[kRunLineBufferPixels];
    const uint8_t* p = r->RunList();
    for (int row = 0; row < c.rows; ++row) p = DecodeRunListRow(p, state, line);
    EXPECT_EQ(*p, kRunEndObject);
      const uint32_t extra = r->extra;
    // The extra field is the byte offset from the start of the run list to the coverage rows, just
    // after the end code of the colour rows.
    EXPECT_EQ(static_cast<uint32_t>(p + 1 - r->RunList()), extra);
    int level = 0, count = 0;
    DecodeRunCode(r->RunList() + extra, state, &level, &count);
    EXPECT_GE(level, 120);  // opaque, less what the truncating scaler loses
    // The page holds a pointer to this pass's local object, so the list is emptied before that
    // object goes out of scope.
    pool_.page.objects.clear();
  }
}

TEST_F(LogoTest, FullSizeRenderingKeepsTheColours) {
  const int face = LoadLogo(4, 6);
  ASSERT_GE(face, 34);
  // Size 4 equals the logo's 4 rows, so nothing is scaled and every pixel can be compared exactly.
  TextObject object = MakeTextObject(face, 0, 4);
  object.aspect = 100;
  pool_.page.objects = {&object};
  RenderedCharacter* r = g_GlyphRasteriser.RenderCharacter(object, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 6);
  RunDecodeState state;
  uint32_t line[kRunLineBufferPixels];
  const uint8_t* p = r->RunList();
  for (int row = 0; row < 4; ++row) {
    p = DecodeRunListRow(p, state, line);
    for (int x = 0; x < 6; ++x) ASSERT_EQ(line[x] & 0xffffff, Rgb((row * 6 + x) % 256, 100, 200)) << row << "," << x;
  }
}

TEST_F(LogoTest, RefusesALogoWithoutRowsOrAFrameWithoutPixelWidth) {
  const int face = LoadLogo(4, 6);
  TextObject object = MakeTextObject(face, 0, 4);
  object.aspect = 100;
  pool_.page.objects = {&object};
  g_PixelWidth = 0;
  EXPECT_EQ(g_LogoRenderer.RenderLogo(object), nullptr);
  // The width is put back so that the second refusal can only come from the missing rows.
  g_PixelWidth = 16;
  auto* header = reinterpret_cast<LogoHeader*>(g_FaceSlots[face - 1].data);
  header->rendering.rows_above = 0;
  EXPECT_EQ(g_LogoRenderer.RenderLogo(object), nullptr);
}

TEST_F(LogoTest, EdgeRenderingGrowsByTheProfileAndTheBlur) {
  const int face = LoadLogo(10, 20);
  TextObject object = MakeTextObject(face, 0, 10);
  object.aspect = 100;
  object.edgeKind = 4;  // an outline
  object.edgeSize = 2;
  object.edgeSpread = 3;
  pool_.page.objects = {&object};
  RenderedCharacter* face_rendering = g_GlyphRasteriser.RenderCharacter(object, 1);
  ASSERT_NE(face_rendering, nullptr);
  // Copied by value, so the comparisons below do not depend on what the edge rendering does to the
  // pool.
  const RenderedCharacter before = *face_rendering;
  RenderedCharacter* edge = g_GlyphRasteriser.RenderCharacterEdge(object, 1);
  ASSERT_NE(edge, nullptr);
  EdgeProfile P{};
  BuildEdgeProfile(4, 2, 0, &P);
  // The extra 1 here and in the next two checks is the blur's reach, the value InitBlur(3) returns
  // for a spread of 3.
  EXPECT_EQ(edge->width, before.width + P.right + 1);
  EXPECT_EQ(edge->rows_above, before.rows_above + P.above + 1);
  EXPECT_EQ(edge->first_column, before.first_column - (1 + P.left));
  const uint32_t extra = edge->extra;
  EXPECT_EQ(extra, 0u);
  // Rows of coverage, each ended, then the object's end.
  RunDecodeState state;
  const uint8_t* p = edge->RunList();
  int rows = 0, max_level = 0;
  // A negative count ends the object, zero ends a row, and a positive count is a run of pixels at
  // one level.
  for (;;) {
    int level = 0, count = 0;
    const uint8_t* next = DecodeRunCode(p, state, &level, &count);
    if (count < 0) break;
    if (count == 0) ++rows;
    if (count > 0) max_level = std::max(max_level, level);
    p = next;
  }
  // The profile's sweep in whole rows, the logo's 10 rows, and one blur row on each side.
  EXPECT_EQ(rows, P.sweep / 8 + 10 + 1 + 1);
  EXPECT_GE(max_level, 120);
}

}  // namespace
