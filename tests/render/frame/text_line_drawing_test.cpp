#include "render/frame/text_line_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/frame/absolute_path.h"
#include "render/frame/color_box_drawing.h"
#include "render/frame/color_boxes.h"
#include "render/frame/editor_overlays.h"
#include "render/frame/exported_structs.h"
#include "render/frame/page_palette.h"
#include "render/frame/page_samples.h"
#include "render/frame/text_block_scroll.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/line_layout.h"
#include "render/page/page_margins.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"
#include "support/face_pool.h"
#include "support/page_store_fixture.h"

namespace {

using namespace testing_support;

TEST(TextLineDrawing, CellsWithoutARenderingAdvanceByTheDefault) {
  TextObject cell{};
  cell.code = 'A';  // no typeface behind face 0
  int offset = 5;
  EXPECT_EQ(DrawCharacterPass(cell, 100, 10, 0, 0, 7, &offset), 32);
  EXPECT_EQ(offset, 5);  // an early answer leaves the vertical offset
  cell.code = 9;         // a tab with no stop beyond x
  EXPECT_EQ(DrawCharacterPass(cell, 100, 10, 0, 0, 7, &offset), 32);
}

TEST(TextLineDrawing, EmptyCountDrawsNothing) {
  g_DrawnRightColumn = 0;
  DrawTextLine(0, 0, 0, nullptr);
  DrawTextLine(5, -1, 0, nullptr);  // no such line
  DrawTextLine(5, 4000, 0, nullptr);
  EXPECT_EQ(g_DrawnRightColumn, 0);
}

TEST(PagePalette, ResetAndTheReaderLinks) {
  ASSERT_EQ(g_LayoutHooks.reset_page_palette, &ResetPagePalette);
  g_PagePalette[3] = TextColor{0x12345678u, 9, 4};
  ResetPagePalette();
  for (int n = 0; n < kPagePaletteEntries; ++n) {
    const uint32_t expected = n == 6 ? 0xFFFFFFFFu : n == 7 ? 0x000000FFu : 0u;
    const TextColor entry = g_PagePalette[n];  // packed: compared by value
    EXPECT_EQ(uint32_t{entry.color}, expected) << n;
    EXPECT_EQ(int{entry.opacity}, 255) << n;
    EXPECT_EQ(int{entry.fill}, 0) << n;
  }
  // Page stream code 60 writes entries, the writer reads them; other numbers are ignored.
  const TextColor c{0xFF102030u, 128, 70};
  g_PageReaderLinks.set_palette_color(63, c);
  g_PageReaderLinks.set_palette_color(64, c);
  g_PageReaderLinks.set_palette_color(-1, c);
  EXPECT_EQ(uint32_t{g_PagePalette[63].color}, 0xFF102030u);
  EXPECT_EQ(int{g_PageReaderLinks.palette_color(63).fill}, 70);
  EXPECT_EQ(uint32_t{g_PageReaderLinks.palette_color(64).color}, 0u);
  EXPECT_EQ(uint32_t{g_PagePalette[0].color}, 0u);
  ResetPagePalette();
}

TEST(AbsolutePath, JoinsPathsWithTheFolder) {
  struct Case {
    const char* path;
    const char* directory;
    const char* expected;
  };
  const Case cases[] = {
      {"C:logo.bmp", "D:\\pages", "C:\\logo.bmp"},
      {"C:\\logo.bmp", "D:\\pages", "C:\\logo.bmp"},
      {"C:", "D:\\pages", "C:\\"},
      {"\\logos\\a.bmp", "D:\\pages", "D:\\logos\\a.bmp"},
      {"a.bmp", "D:\\pages", "D:\\pages\\a.bmp"},
      {"", "D:\\pages", "D:\\pages"},
      {"sub\\b.pag", "", "\\sub\\b.pag"},
  };
  for (const Case& c : cases) {
    char out[260];
    ASSERT_TRUE(MakeAbsolutePath(c.path, c.directory, out, sizeof out)) << c.path;
    EXPECT_STREQ(out, c.expected) << c.path;
  }
}

TEST(AbsolutePath, FailsWhenTheJoinedPathDoesNotFit) {
  char out[260];
  const std::string directory = "D:\\" + std::string(250, 'd');  // 253 characters
  EXPECT_TRUE(MakeAbsolutePath("abcde", directory.c_str(), out, sizeof out));  // 259 and the end
  EXPECT_EQ(std::string(out).size(), 259u);
  out[0] = 'x';
  EXPECT_FALSE(MakeAbsolutePath("abcdef", directory.c_str(), out, sizeof out));
  EXPECT_STREQ(out, "");
  const std::string long_path = "C:" + std::string(300, 'p');
  EXPECT_FALSE(MakeAbsolutePath(long_path.c_str(), "D:\\", out, sizeof out));
}

// A small frame with line buffers on every row.
class SmallFrame : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    lines_ = g_ScreenLines;
    columns_ = g_ScreenColumns;
    g_ScreenLines = 40;
    g_ScreenColumns = Columns();
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_EQ(g_RowFlagTable.AssignSlots(0, 39), 0);
    ASSERT_TRUE(g_OutputFrameBuffer.Allocate());
    g_ColorBoxes.count = 0;
  }
  void TearDown() override {
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_ColorBoxes.count = 0;
    g_CrawlLimitBandColor = 0;
    g_ScreenLines = lines_;
    g_ScreenColumns = columns_;
    PageStoreTest::TearDown();
  }
  virtual int Columns() const { return 60; }
  // B, G, R, A of a line-buffer pixel.
  static const uint8_t* Pixel(int row, int column) {
    int count = 1, bpp = 0;
    return g_VirtualFrameBuffer.GetRowPixels(row, column, &count, &bpp);
  }
  static void AddBox(int top, int bottom, int left, int right) {
    ColorBox& box = g_ColorBoxes.boxes[g_ColorBoxes.count++];
    box = ColorBox{};
    box.top = top;
    box.bottom = bottom;
    box.left = left;
    box.right = right;
    box.top_left = box.bottom_left = BoxCorner{0xFFFFFFFFu, 255, 0, {0, 0}, {255, 255, 255, 255}};
  }
  static std::vector<int> BoxCodes() {
    std::vector<int> codes;
    for (int i = 24; i < kBoxRunListBytes; ++i) {
      codes.push_back(g_BoxRunList[i]);
      if (g_BoxRunList[i] == 145) break;
    }
    return codes;
  }
  int lines_ = 0, columns_ = 0;
};

TEST_F(SmallFrame, ColorBoxRunListsAndCrawlLimitBands) {
  g_ScreenColumns = 200;
  AddBox(10, 19, 0, 99);
  DrawColorBox(0);
  EXPECT_EQ(BoxCodes(), (std::vector<int>{159, 9, 0, 154, 100, 0, 144, 151, 145}));
  EXPECT_EQ(g_BoxRunList[10], 100);
  EXPECT_EQ(g_BoxRunList[14], 10);
  EXPECT_EQ(g_BoxRunList[16], 10);

  struct Case {
    int bands[2][2];
    std::vector<int> codes;
  };
  const Case cases[] = {
      // One band inside: 2 rows drawn, 2 band rows left alone, 6 drawn.
      {{{12, 13}, {0, -1}},
       {159, 1, 0, 154, 100, 0, 144, 151, 159, 1, 0, 144, 151, 159, 5, 0, 154, 100, 0, 144, 151, 145}},
      // Two bands, the first on the box's top row, the second past its bottom.
      {{{10, 10}, {18, 30}}, {144, 159, 6, 0, 154, 100, 0, 144, 151, 159, 1, 0, 144, 151, 145}},
      // A band above the box and one of one row inside it.
      {{{0, 5}, {15, 15}}, {159, 4, 0, 154, 100, 0, 144, 151, 144, 159, 3, 0, 154, 100, 0, 144, 151, 145}},
  };
  g_CrawlLimitBandColor = 0xFF00FF00u;
  for (const Case& c : cases) {
    std::memcpy(g_CrawlLimitBands, c.bands, sizeof c.bands);
    DrawColorBox(0);
    EXPECT_EQ(BoxCodes(), c.codes) << c.bands[0][0];
  }
  g_CrawlLimitBandColor = 0;
}

TEST_F(SmallFrame, ABoxLeavesTheBandRowsUntouched) {
  AddBox(5, 14, 2, 11);
  g_CrawlLimitBandColor = 0xFF00FF00u;
  g_CrawlLimitBands[0][0] = 8;
  g_CrawlLimitBands[0][1] = 9;
  g_CrawlLimitBands[1][0] = 0;
  g_CrawlLimitBands[1][1] = -1;
  DrawColorBox(0);
  g_CrawlLimitBandColor = 0;
  for (int row : {5, 7, 10, 14}) EXPECT_EQ(Pixel(row, 2)[3], 255) << row;
  for (int row : {4, 8, 9, 15}) EXPECT_EQ(Pixel(row, 2)[3], 0) << row;
  EXPECT_EQ(Pixel(7, 11)[3], 255);
  EXPECT_EQ(Pixel(7, 12)[3], 0);
  DrawColorBox(1);  // no such box
  DrawColorBox(-1);
}

TEST_F(SmallFrame, ScrollTextBlockMovesRowsAndMarksTheLine) {
  const uint32_t slot5 = g_RowFlagTable.GetEntry(5) & kRowSlotMask;
  ScrollTextBlock(0, 3, 2, -1);
  EXPECT_EQ(g_RowFlagTable.GetEntry(8) & kRowSlotMask, slot5);
  EXPECT_NE(g_PageStore.ChangeMark(2), 0);
  g_PageStore.ClearChangeMarks();
  ScrollTextBlock(0, -3, 2, -1);
  EXPECT_EQ(g_RowFlagTable.GetEntry(5) & kRowSlotMask, slot5);
  EXPECT_NE(g_PageStore.ChangeMark(2), 0);
  g_PageStore.ClearChangeMarks();
  ScrollTextBlock(0, 0, 2, -1);  // no move, no mark
  EXPECT_EQ(g_PageStore.ChangeMark(2), 0);
}

TEST_F(PageStoreTest, CopyPageTextWritesLinesUntilFourBytesRemain) {
  auto put = [](int row, const std::u16string& text) {
    for (size_t c = 0; c < text.size(); ++c) g_PageStore.GetOrAllocateTextObject(row, int(c))->code = text[c];
  };
  put(0, u"Ab\tc");
  put(2, u"x\u0101y");  // a code above 255 becomes a space
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  int n = CopyPageText(buffer, sizeof buffer);
  // 13 bytes of the first three lines, then empty lines while four bytes remain.
  std::string all = "Ab c\r\n\r\nx y\r\n";
  for (int i = 0; i < 24; ++i) all += "\r\n";
  EXPECT_EQ(std::string(buffer, size_t(n)), all);
  EXPECT_EQ(buffer[n], '\0');
  EXPECT_EQ(n, 61);  // the next line end would leave fewer than four bytes
  // A small buffer stops inside the first line.
  char small[7];
  n = CopyPageText(small, sizeof small);
  EXPECT_STREQ(small, "Ab ");
  EXPECT_EQ(n, 3);
  char tiny[2];
  EXPECT_EQ(CopyPageText(tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "");
  EXPECT_EQ(CopyPageText(tiny, 0), 0);
}

class TextureSample : public ::testing::Test {
 protected:
  // A bitmap of w x h pixels of `bits` bits in memory, rows padded to 4 bytes.
  void MakeBitmap(int w, int h, int bits) {
    stride_ = (w * bits / 8 + 3) & ~3;
    memory_.assign(sizeof(BitmapInfoHeader) + size_t(stride_) * h, 0xEE);
    BitmapInfoHeader* header = Header();
    std::memset(header, 0, sizeof *header);
    header->size = sizeof *header;
    header->width = w;
    header->height = h;
    header->planes = 1;
    header->bit_count = uint16_t(bits);
  }
  BitmapInfoHeader* Header() { return reinterpret_cast<BitmapInfoHeader*>(memory_.data()); }
  // First byte of the pixel at column x of row y counted from the top.
  uint8_t At(int x, int y, int bits) {
    const int h = Header()->height;
    return memory_[sizeof(BitmapInfoHeader) + size_t(stride_) * (h - 1 - y) + size_t(x) * (bits / 8)];
  }
  void PlaceTexture(int fill, const std::vector<uint8_t>& block) {
    uint8_t* at = g_FaceMemory.GetFree(nullptr);
    std::memcpy(at, block.data(), block.size());
    g_FaceSlots[fill + 24].data = at;
    g_FaceSlots[fill + 24].length = int32_t(block.size() / 2);
    g_FaceMemory.CommitBytes(int32_t(block.size()));
  }
  FacePoolGuard pool;
  std::vector<uint8_t> memory_;
  int stride_ = 0;
};

TEST_F(TextureSample, TilesTheTextureFromTheTopRow) {
  // 3 x 3 texels whose red byte is 10 * row + column.
  std::vector<uint32_t> texels;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) texels.push_back(uint32_t(10 * r + c));
  PlaceTexture(1, BuildTexture(3, 3, false, texels));
  PlaceTexture(2, BuildTexture(3, 3, true, texels, true, true));
  struct Case {
    int fill, bits;
    std::vector<int> row0, column0;  // red bytes along the top row and the left column
  };
  const Case cases[] = {
      {1, 24, {0, 1, 2, 0, 1, 2, 0}, {0, 10, 20, 0, 10, 20, 0}},
      {2, 32, {0, 1, 2, 1, 0, 1, 2}, {0, 10, 20, 10, 0, 10, 20}},  // mirrored both ways
  };
  for (const Case& c : cases) {
    MakeBitmap(7, 7, c.bits);
    EXPECT_EQ(RenderTextureSample(c.fill, Header()), 1);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(At(i, 0, c.bits), c.row0[i]) << c.fill << " x " << i;
      EXPECT_EQ(At(0, i, c.bits), c.column0[i]) << c.fill << " y " << i;
    }
    if (c.bits == 32) {
      EXPECT_EQ(memory_[sizeof(BitmapInfoHeader) + 3], 255);
    }
  }
  // The padding of 24-bit rows stays untouched.
  MakeBitmap(7, 2, 24);
  RenderTextureSample(1, Header());
  EXPECT_EQ(memory_[sizeof(BitmapInfoHeader) + 21], 0xEE);
  EXPECT_EQ(RenderTextureSample(3, Header()), 0);  // an empty slot
  EXPECT_EQ(RenderTextureSample(9, Header()), 0);
}

class EditorOverlays : public SmallFrame {
 protected:
  void SetUp() override {
    SmallFrame::SetUp();
    saved_margins_ = g_PageMargins;
    g_PageMargins.top = 10;
    g_PageMargins.bottom = 20;
    g_PageMargins.left = 15;
    g_PageMargins.right = 40;
  }
  void TearDown() override {
    g_PageMargins = saved_margins_;
    g_EditorMarkerRows = EditorMarkerRows{0, {0, 0}};
    int32_t none[16] = {};
    g_PageStore.SetTabStops(none, 16);
    DrawEditorOverlays(-1);
    SmallFrame::TearDown();
  }
  // Columns of a composed row that the spans painted white.
  static std::string PaintedColumns(int row) {
    g_OutputFrameBuffer.ComposeRow(row, 0, 0, g_ScreenColumns, 0);
    const uint8_t* dib_row = g_OutputFrameBuffer.GetBits() + int64_t{g_ScreenColumns} * 4 * (g_ScreenLines - row - 1);
    std::string out;
    for (int x = 0; x < g_ScreenColumns; ++x) out += dib_row[x * 4] == 0xFF && dib_row[x * 4 + 3] == 0xFF ? '#' : '.';
    return out;
  }
  static std::string Marks(std::initializer_list<std::pair<int, int>> spans) {
    std::string out(60, '.');
    for (auto [from, to] : spans)
      for (int x = from; x < to; ++x) out[x] = '#';
    return out;
  }
  PageMargins saved_margins_;
};

TEST_F(EditorOverlays, RegisteredAndEmptyWithBothMarkersOff) {
  EXPECT_EQ(g_LayoutHooks.draw_editor_overlays, &DrawEditorOverlays);
  g_Prompts[19].value = 0;
  g_Prompts[20].value = 0;
  DrawEditorOverlays(-1);
  for (int row : {0, 10, 39}) EXPECT_EQ(PaintedColumns(row), Marks({})) << row;
  EXPECT_EQ(g_OutputFrameBuffer.SpanList(6).count, 1);
  DrawEditorOverlays(-1);
  EXPECT_EQ(g_OutputFrameBuffer.SpanList(6).count, 1);  // not stacked by repeated calls
}

TEST_F(EditorOverlays, TabStopTicksOnEveryRowTheHighlightedOneWider) {
  int32_t stops[16] = {10, 0, 30};
  g_PageStore.SetTabStops(stops, 16);
  g_Prompts[19].value = 0;
  g_Prompts[20].value = 1;
  DrawEditorOverlays(2);
  const std::string ticks = Marks({{9, 11}, {28, 32}});
  for (int row : {0, 15, 39}) EXPECT_EQ(PaintedColumns(row), ticks) << row;
  EXPECT_EQ(g_OutputFrameBuffer.SpanList(3).count, 2);
  DrawEditorOverlays(-1);
  EXPECT_EQ(PaintedColumns(5), Marks({{9, 11}, {29, 31}}));
  EXPECT_EQ(g_OutputFrameBuffer.SpanList(3).count, 2);  // list 3 is rebuilt, not grown
}

TEST_F(EditorOverlays, MarginFrameTwoRowsAndTwoColumnsThick) {
  g_Prompts[19].value = 1;
  g_Prompts[20].value = 0;
  DrawEditorOverlays(-1);
  const std::string edge = Marks({{13, 42}});
  const std::string sides = Marks({{13, 15}, {40, 42}});
  EXPECT_EQ(PaintedColumns(7), Marks({}));
  EXPECT_EQ(PaintedColumns(8), edge);
  EXPECT_EQ(PaintedColumns(9), edge);
  EXPECT_EQ(PaintedColumns(10), sides);
  EXPECT_EQ(PaintedColumns(20), sides);
  EXPECT_EQ(PaintedColumns(21), edge);
  EXPECT_EQ(PaintedColumns(22), edge);
  EXPECT_EQ(PaintedColumns(23), Marks({}));
  // The tab ticks join the frame when both are on; marker rows span the frame.
  int32_t stops[16] = {30};
  g_PageStore.SetTabStops(stops, 16);
  g_Prompts[20].value = 1;
  g_EditorMarkerRows = EditorMarkerRows{1, {3, 30}};
  DrawEditorOverlays(-1);
  EXPECT_EQ(PaintedColumns(0), Marks({{29, 31}}));
  EXPECT_EQ(PaintedColumns(15), Marks({{13, 15}, {29, 31}, {40, 42}}));
  EXPECT_EQ(PaintedColumns(8), edge);
  EXPECT_EQ(PaintedColumns(3), Marks({{0, 59}}));
  EXPECT_EQ(PaintedColumns(30), Marks({{0, 59}}));
}

// Lines of real glyphs: squares 10 pixels wide on a 12-pixel advance.
class GlyphLines : public SmallFrame {
 protected:
  void SetUp() override {
    SmallFrame::SetUp();
    saved_pixel_width_ = g_PixelWidth;
    g_PixelWidth = 16;
    g_GlyphRasteriser.Reset();
    TypefaceSpec spec;
    spec.name = "Squares";
    spec.design_height = 800;  // size 100: one outline unit is one eighth of a pixel
    spec.glyphs.push_back(SquareGlyph('S', 0, 0, 80, 80, 96));
    std::string host = WriteFixture("DrawSquares.FAC", BuildTypeface(spec));
    g_FaceMemory.SetFacePath(0, LibraryPath(host).c_str());
    ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  }
  void TearDown() override {
    g_PixelWidth = saved_pixel_width_;
    SmallFrame::TearDown();
  }
  // Line 0 of n edged squares from x, baseline y: white faces, red edges.
  static TextLine* SquareLine(int n, int x, int y) {
    for (int c = 0; c < n; ++c) {
      TextObject* cell = g_PageStore.GetOrAllocateTextObject(0, c);
      *cell = MakeTextObject(1, 'S', 100);
      cell->edgeKind = 4;
      cell->edgeSize = 4;
      cell->colors[0] = cell->colors[1] = TextColor{0xFFFFFFFFu, 255, 0};
      cell->colors[4] = cell->colors[5] = TextColor{0xFF0000FFu, 255, 0};
    }
    TextLine* line = g_PageStore.GetLine(0);
    line->x = x;
    line->y = y;
    return line;
  }
  FacePoolGuard pool;
  int saved_pixel_width_ = 0;
};

// The sample borrows columns around 200 of the bottom rows.
class StyleSample : public GlyphLines {
 protected:
  int Columns() const override { return 320; }
};

TEST_F(StyleSample, DrawsTheCapitalOnGreyIntoTheBitmap) {
  TextObject* style = g_PageReaderLinks.style_object(5);
  ASSERT_NE(style, nullptr);
  const TextObject saved = *style;
  *style = MakeTextObject(1, 'S', 100);  // the sample draws 'A': the face has only 'S'
  std::vector<uint8_t> memory(sizeof(BitmapInfoHeader) + 24 * 20, 0xEE);
  auto* header = reinterpret_cast<BitmapInfoHeader*>(memory.data());
  *header = BitmapInfoHeader{sizeof(BitmapInfoHeader), 8, 20, 1, 24, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RenderStyleSample(5, header), 0);
  EXPECT_EQ(memory[sizeof(BitmapInfoHeader)], 0);  // cleared even so

  // A face whose 'A' is a 10-pixel square: white on grey, centred.
  TypefaceSpec spec;
  spec.name = "SquareA";
  spec.design_height = 800;
  spec.glyphs.push_back(SquareGlyph('A', 0, 0, 80, 80, 96));
  std::string host = WriteFixture("DrawSquareA.FAC", BuildTypeface(spec));
  g_FaceMemory.SetFacePath(0, LibraryPath(host).c_str());
  ASSERT_TRUE(g_FaceMemory.LoadTypefaceFile(0, ".FAC"));
  style->colors[0] = style->colors[1] = TextColor{0xFFFFFFFFu, 255, 0};
  EXPECT_EQ(RenderStyleSample(5, header), 1);
  auto pixel = [&](int x, int y) { return memory[sizeof(BitmapInfoHeader) + size_t(24) * (19 - y) + size_t(x) * 3]; };
  EXPECT_EQ(pixel(4, 10), 255);  // inside the square
  EXPECT_EQ(pixel(0, 0), 176);   // grey around it
  EXPECT_EQ(pixel(4, 1), 176);
  EXPECT_EQ(g_DrawnRightColumn, 0);
  *style = saved;
}

TEST_F(GlyphLines, EveryEdgeOfALineLiesUnderEveryFace) {
  SquareLine(2, 5, 20);
  g_DrawnRightColumn = 0;
  DrawTextLine(2, 0, 0, nullptr);
  // The second square's edge reaches into the first square's face: the face stays white.
  const uint8_t* inside_first = Pixel(15, 13);
  EXPECT_EQ(inside_first[0], 255);
  EXPECT_EQ(inside_first[2], 255);
  // Between the faces only the edges show: red.
  const uint8_t* gap = Pixel(15, 16);
  EXPECT_EQ(gap[0], 0);
  EXPECT_EQ(gap[2], 255);
  EXPECT_GE(g_DrawnRightColumn, 5 + 2 * 12);  // the pen's end, or further where the edge reached
  // Drawing from pass 7 alone draws faces only.
  SquareLine(2, 5, 35);
  DrawTextLine(2, 0, 7, nullptr);
  EXPECT_EQ(Pixel(30, 16)[3], 0);
  EXPECT_EQ(Pixel(30, 13)[0], 255);
}

// A line whose renderings are all cached draws its faces from the pen its
// edge pass walked, not from a second walk: the same pixels and extremes.
TEST_F(GlyphLines, ALineDrawnFromTheCacheDrawsWhatItDrewWhenBuilt) {
  struct Case {
    const char* name;
    void (*shape)(TextLine& line, TextObject& cell, int column);
  };
  const Case cases[] = {
      {"plain", [](TextLine&, TextObject&, int) {}},
      {"raised and kerned", [](TextLine& line, TextObject& cell, int column) {
         line.tracking = 300;
         cell.verticalOffset = int16_t(column % 2 ? 3 : -2);
         cell.kern = int16_t(column % 3 ? 0 : -4);
       }},
      {"right to left", [](TextLine& line, TextObject&, int) {
         line.flags |= 1;
         line.x = 50 - (g_PageMargins.right - g_PageMargins.left);
       }},
      {"a blank and a tab", [](TextLine&, TextObject& cell, int column) {
         if (column == 1) cell.face = 0;
         if (column == 2) cell.code = 9;
       }},
  };
  struct Drawn {
    std::vector<uint8_t> pixels;
    int left, right;
  };
  auto draw = [&] {
    Drawn d;
    for (int row = 0; row < 40; ++row) {
      int count = 60, bpp = 0;
      std::memset(g_VirtualFrameBuffer.GetRowPixels(row, 0, &count, &bpp), 0, size_t(count) * 4);
    }
    g_DrawnRightColumn = 0;
    g_DrawnLeftColumn = 60;
    DrawTextLine(4, 0, 0, nullptr);
    for (int row = 0; row < 40; ++row)
      for (int column = 0; column < 60; ++column) d.pixels.insert(d.pixels.end(), Pixel(row, column), Pixel(row, column) + 4);
    d.left = g_DrawnLeftColumn;
    d.right = g_DrawnRightColumn;
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_CharacterCache.Clear();
    TextLine* line = SquareLine(4, 5, 20);
    line->flags = 0;
    line->tracking = 0;
    for (int column = 0; column < 4; ++column) c.shape(*line, *g_PageStore.GetTextObject(0, column, nullptr, 1), column);
    const Drawn built = draw();  // the edge pass builds: the face pass walks the line again
    const Drawn cached = draw();
    EXPECT_EQ(cached.pixels, built.pixels);
    EXPECT_EQ(cached.left, built.left);
    EXPECT_EQ(cached.right, built.right);
  }
  TextLine* line = g_PageStore.GetLine(0);
  line->flags = 0;
  line->tracking = 0;
}

TEST_F(GlyphLines, CellsOutsideTheFrameAreMeasuredNotDrawn) {
  struct Case {
    int x;
    int drawn_right;  // the rightmost pen position reached
  };
  for (const Case& c : {Case{-1024, -1024 + 24}, Case{1024, 1024 + 24}, Case{-100, -100 + 24}}) {
    SquareLine(2, c.x, 20);
    g_DrawnRightColumn = -5000;
    g_DrawnLeftColumn = 5000;
    DrawTextLine(2, 0, 0, nullptr);
    EXPECT_EQ(g_DrawnRightColumn, c.drawn_right) << c.x;
    EXPECT_EQ(g_DrawnLeftColumn, c.x + 12) << c.x;  // the face pass finds the first pen end left of the last
    for (int column = 0; column < 60; ++column) ASSERT_EQ(Pixel(15, column)[3], 0) << c.x << " " << column;
  }
}

}  // namespace
