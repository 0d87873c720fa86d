// GIF images, colour tables, interlace order, several images and corrupt data.
#include <gtest/gtest.h>

#include <random>

#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "support/picture_fixtures.h"
#include "support/test_bitmap.h"

using fixtures::GifImage;
using fixtures::GifSpec;
using fixtures::Rgb;

namespace {

// The file is decoded from memory through the import path. The result is 0 on success, 3 for a
// wrong signature and 2 for data that is cut short or corrupt.
int Read(const fixtures::Bytes& file, TestBitmap& bmp) {
  return ReadImportMemory(file.data(), file.size(), bmp.target, 0, ReadGifStream);
}

// Green falls by one per entry, so up to 256 entries are all different and a wrong index shows as
// a wrong colour. Entry 100 is (44, 155, 188).
std::vector<uint32_t> Palette(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(Rgb(i * 3 % 256, 255 - i, i * 7 % 256));
  return p;
}

// Every fifth index is random and the rest change every seven pixels, which mixes repeated strings
// with breaks in the coded data. The fixed seed keeps the picture the same on each run.
GifImage Image(int w, int h, int colors, unsigned seed) {
  GifImage img;
  img.width = w;
  img.height = h;
  std::mt19937 rng(seed);
  for (int i = 0; i < w * h; ++i)
    img.indices.push_back(static_cast<uint8_t>(i % 5 == 0 ? rng() % colors : i / 7 % colors));
  return img;
}

// The loops follow the size of the image, not of the bitmap, so the bitmap may be larger; its
// margin is not looked at here.
void ExpectImage(const TestBitmap& bmp, const GifImage& img, const std::vector<uint32_t>& pal) {
  for (int r = 0; r < img.height; ++r)
    for (int x = 0; x < img.width; ++x)
      ASSERT_EQ(bmp.At(r, x), TestBitmap::Opaque(pal[img.indices[static_cast<size_t>(r) * img.width + x]]))
          << r << "," << x;
}

TEST(GifReader, DecodesImagesOfManySizes) {
  struct Case {
    int w, h, colors;
    bool interlaced;
  };
  // The 31 x 17 case puts rows into all four interlace passes: 3, 2, 4 and 8 of them. With a
  // single row, as in 5 x 1, the last three passes are empty and must be skipped.
  for (Case c : {Case{1, 1, 2, false}, Case{7, 3, 4, false}, Case{64, 40, 256, false},
                 Case{300, 200, 256, false}, Case{31, 17, 16, true}, Case{5, 1, 2, true}}) {
    SCOPED_TRACE(c.w * 1000 + c.h);
    GifSpec s;
    s.screen_width = c.w;
    s.screen_height = c.h;
    s.global_palette = Palette(c.colors);
    s.images.push_back(Image(c.w, c.h, c.colors, 7));
    s.images[0].interlaced = c.interlaced;
    s.comment_extension = true;
    TestBitmap bmp(c.h, c.w);
    ASSERT_EQ(Read(fixtures::MakeGif(s), bmp), 0);
    ExpectImage(bmp, s.images[0], s.global_palette);
  }
}

// The passes start at rows 0, 4, 2 and 1. Three rows leave the second pass empty, hence the order
// 0, 2, 1.
TEST(GifReader, InterlacedThreeRowsDecodeInOrderZeroTwoOne) {
  // Rows of one colour each; in the file they stand as rows 0, 2, 1.
  GifSpec s;
  s.global_palette = {Rgb(10, 0, 0), Rgb(20, 0, 0), Rgb(30, 0, 0), Rgb(40, 0, 0)};
  GifImage img;
  img.width = 2;
  img.height = 3;
  img.indices = {0, 0, 1, 1, 2, 2};
  img.interlaced = true;
  s.images.push_back(img);
  auto file = fixtures::MakeGif(s);
  TestBitmap bmp(3, 2);
  ASSERT_EQ(Read(file, bmp), 0);
  EXPECT_EQ(bmp.At(0, 0), TestBitmap::Opaque(Rgb(10, 0, 0)));
  EXPECT_EQ(bmp.At(1, 1), TestBitmap::Opaque(Rgb(20, 0, 0)));
  EXPECT_EQ(bmp.At(2, 0), TestBitmap::Opaque(Rgb(30, 0, 0)));
  // The same data without the interlace flag shows the file's row order 0, 2, 1.
  file[13 + 12 + 9] &= static_cast<uint8_t>(~0x40);
  TestBitmap flat(3, 2);
  ASSERT_EQ(Read(file, flat), 0);
  EXPECT_EQ(flat.At(1, 0), TestBitmap::Opaque(Rgb(30, 0, 0)));
  EXPECT_EQ(flat.At(2, 1), TestBitmap::Opaque(Rgb(20, 0, 0)));
}

TEST(GifReader, SecondImageRemainsAndUsesTheGlobalTableWithoutALocalOne) {
  GifSpec s;
  s.global_palette = Palette(4);
  GifImage first = Image(4, 4, 4, 1);
  // The local colours differ from the global ones, so a table kept from the first image would
  // spoil the second.
  first.local_palette = {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(4, 4, 4)};
  GifImage second = Image(3, 2, 4, 2);
  s.images = {first, second};
  s.background = 3;
  TestBitmap bmp(4, 4);
  ASSERT_EQ(Read(fixtures::MakeGif(s), bmp), 0);
  ExpectImage(bmp, second, s.global_palette);
  // The first image covered row 3 as well, so background there shows that nothing of it remains
  // beside the smaller second image.
  EXPECT_EQ(bmp.At(3, 0), TestBitmap::Opaque(s.global_palette[3]));  // background margin
  EXPECT_EQ(bmp.target.key_color, s.global_palette[3]);
  EXPECT_EQ(bmp.target.placed_rows, 2);
}

TEST(GifReader, ColourTablesDoNotLeakFromOneFileToTheNext) {
  GifSpec s;
  s.global_palette = Palette(256);
  s.images = {Image(2, 2, 200, 3)};
  TestBitmap bmp(2, 2);
  ASSERT_EQ(Read(fixtures::MakeGif(s), bmp), 0);
  GifSpec bare;
  GifImage img;
  img.width = 1;
  img.height = 1;
  img.indices = {100};
  // A minimum code size of 8 allows indices up to 255, so 100 can be coded although the file has
  // no table. In the previous file's table that entry was not black.
  img.min_code_size = 8;
  bare.images = {img};  // no colour table at all
  TestBitmap next(1, 1);
  ASSERT_EQ(Read(fixtures::MakeGif(bare), next), 0);
  EXPECT_EQ(next.At(0, 0), TestBitmap::Opaque(0));
}

TEST(GifReader, PrefixBlockIsPassedOver) {
  GifSpec s;
  s.global_palette = Palette(2);
  s.images = {Image(3, 3, 2, 4)};
  s.prefix_block = true;
  TestBitmap bmp(3, 3);
  ASSERT_EQ(Read(fixtures::MakeGif(s), bmp), 0);
  ExpectImage(bmp, s.images[0], s.global_palette);
}

TEST(GifReader, Refusals) {
  GifSpec good;
  good.global_palette = Palette(4);
  good.images = {Image(4, 4, 4, 5)};
  const fixtures::Bytes file = fixtures::MakeGif(good);
  // This is offset 35, the minimum code size byte just after the descriptor. The check on 0x2C
  // below confirms the layout that the edits and cuts rely on.
  const size_t data_at = 13 + 12 + 10;  // header, 4-entry table, image descriptor
  ASSERT_EQ(file[data_at - 10], 0x2C);

  struct Case {
    const char* name;
    fixtures::Bytes file;
    int result;
  };
  // Each edit works on a fresh copy, so no case affects another.
  auto with = [&](auto edit) {
    fixtures::Bytes f = file;
    edit(f);
    return f;
  };
  GifSpec empty = good;
  empty.images.clear();
  GifSpec untrailed = good;
  untrailed.trailer = false;
  const Case cases[] = {
      {"short header", fixtures::Bytes{'G', 'I', 'F'}, 2},
      {"not GIF", with([](auto& f) { f[0] = 'J'; }), 3},
      {"no image", fixtures::MakeGif(empty), 2},
      {"no trailer", fixtures::MakeGif(untrailed), 2},
      {"code size 0", with([&](auto& f) { f[data_at] = 0; }), 2},
      {"code size 12", with([&](auto& f) { f[data_at] = 12; }), 2},
      {"cut in the descriptor", fixtures::Bytes(file.begin(), file.begin() + data_at - 4), 2},
      {"cut in the data", fixtures::Bytes(file.begin(), file.begin() + data_at + 4), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap bmp(4, 4);
    EXPECT_EQ(Read(c.file, bmp), c.result);
  }
}

// After a clear the first code adds no entry, so 6 is the next free one. Code 6 itself would be
// valid, as the string just being formed; 7 is the first that cannot be.
TEST(GifReader, CodeBeyondTheNextFreeCodeIsCorrupt) {
  // Minimum size 2: clear 4, end 5, first free 6. Codes: clear, 1, 7 (> 6).
  fixtures::Bytes f = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                       0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,
                       2, 2};
  // 3-bit codes LSB first: 100 001 111 -> bits 0b111001100 -> bytes 0xCC, 0x01.
  f.insert(f.end(), {0xCC, 0x01, 0, 0x3B});
  TestBitmap bmp(1, 2);
  EXPECT_EQ(Read(f, bmp), 2);
}

}  // namespace
