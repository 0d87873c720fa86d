/*
 * Tests the buffers behind a frame one layer at a time: the background image with its placement
 * and tiling, the blending, the row composition and the colour boxes. Pixels are drawn into line
 * buffers, which a row table assigns to frame rows by slot number, and the output buffer then
 * composes the rows into a bottom-up bitmap. Frame size, row table, background image and line
 * buffers are globals, so the tests set them up first and the composition tests also release the
 * slots afterwards. Many test pixels carry their own row and column, which makes it visible where
 * an output pixel came from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/frame/background_image.h"
#include "render/frame/color_boxes.h"
#include "render/frame/exported_structs.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/row_flag_table.h"
#include "platform/files.h"
#include "support/glyphane_state.h"
#include "support/test_folder.h"

namespace {

// Replaces the global frame size for the lifetime of the object and puts the old one back in the
// destructor, so a failed assertion that leaves the test early restores it too.
class FrameSize {
 public:
  FrameSize(int lines, int columns) : lines_(g_ScreenLines), columns_(g_ScreenColumns) {
    g_ScreenLines = lines;
    g_ScreenColumns = columns;
  }
  ~FrameSize() {
    g_ScreenLines = lines_;
    g_ScreenColumns = columns_;
  }

 private:
  int lines_, columns_;
};

TEST(FrameBuffer, SetKeyColorSwapsFirstAndThirdBytes) {
  CBackgroundImage image;
  // The bytes 01 02 03, lowest first, become 03 02 01, while the middle and top bytes stay. The
  // call returns the swapped value and also keeps it.
  EXPECT_EQ(image.SetKeyColor(0x00030201u), 0x00010203u);
  EXPECT_EQ(image.KeyColor(), 0x00010203u);
}

TEST(BackgroundImage, AllocateWritesTheHeader) {
  CBackgroundImage image;
  image.Allocate({101, 7, 24, 0});
  const auto* h = static_cast<const BitmapInfoHeader*>(image.Dib());
  EXPECT_EQ(h->width, 101);
  EXPECT_EQ(h->height, 7);
  EXPECT_EQ(h->bit_count, 24);
  // 101 pixels of 3 bytes make 303, and rows of a bitmap are padded to a multiple of 4, so the
  // stride is 304.
  EXPECT_EQ(image.Stride(), 304);  // rounded up to 4 bytes
  FrameBufferInfo info{};
  image.GetInfo(&info);
  EXPECT_EQ(info.bits_per_pixel, 24);
  EXPECT_EQ(info.allocated_rows, 7);
  image.Allocate({300, 300, 32, 0});  // grows instead of writing past the first block
  // Writes 360000 bytes, far more than the 304 * 7 = 2128 of the first bitmap, so keeping the old
  // block would be noticed.
  std::memset(image.GetBits(), 1, 300 * 300 * 4);
}

// Centring halves the free space and rounds down: (720 - 101) / 2 = 309 and (576 - 50) / 2 = 263.
// The mode 0x10 | 2 puts the picture against the right and bottom edges, at 720 - 100 = 620 and
// 576 - 50 = 526.
TEST(BackgroundImage, PlacementTable) {
  const struct { int columns, rows, placed_columns, placed_rows, mode, x, y; } cases[] = {
      {720, 576, 101, 50, 0x00, 309, 263},  // centred
      {720, 576, 100, 50, 0x10 | 2, 620, 526},
      {720, 576, 100, 50, 0x08 | 1, 0, 0},
      {720, 576, 800, 600, 0x00, 0, 0},  // larger than the frame: at 0 whatever the mode
  };
  for (const auto& c : cases) {
    CBackgroundImage image;
    image.Allocate({c.columns, c.rows, 32, 0});
    // Takes rows before columns, the reverse of the order in Allocate and in the table.
    image.SetPlacedSize(c.placed_rows, c.placed_columns);
    image.Place(c.mode);
    EXPECT_EQ(image.GetOffsetX(), c.x) << c.mode;
    EXPECT_EQ(image.GetOffsetY(), c.y) << c.mode;
  }
}

TEST(BackgroundImage, TilingRepeatsThePeriods) {
  CBackgroundImage image;
  image.Allocate({20, 9, 32, 0});
  for (int r = 0; r < 3; ++r) {
    // Picture rows are counted from the top but stored from the bottom, so row 0 of the 9-row
    // bitmap sits at index 8. Each pixel holds row * 100 + column to identify it after tiling.
    auto* p = reinterpret_cast<uint32_t*>(image.GetBits() + static_cast<int64_t>(image.Stride()) * (8 - r));
    for (int c = 0; c < 5; ++c) p[c] = static_cast<uint32_t>(r * 100 + c);
  }
  image.SetPlacedSize(3, 5);
  // Tiling copies the 5 by 3 picture over the whole bitmap, and the placed size grows to 20 by 9
  // with it.
  image.Place(0x20 | 4);
  EXPECT_EQ(image.PlacedColumns(), 20);
  EXPECT_EQ(image.PlacedRows(), 9);
  // Needed before reading rows, because a hidden image returns none.
  image.Show();
  for (int line : {0, 4, 8}) {
    int count = 0, left = 0;
    uint32_t key = 0;
    const auto* row = reinterpret_cast<const uint32_t*>(image.GetRowForLine(line, &count, &left, &key));
    ASSERT_NE(row, nullptr);
    for (int c = 0; c < 20; ++c) EXPECT_EQ(row[c], static_cast<uint32_t>((line % 3) * 100 + c % 4)) << line << " " << c;
  }
  // One column or one row wide tiling ends.
  image.SetPlacedSize(1, 1);
  image.Place(0x20 | 4);
  EXPECT_EQ(image.PlacedColumns(), 20);
}

TEST(BackgroundImage, LinesOutsideGiveNoRow) {
  CBackgroundImage image;
  image.Allocate({30, 40, 32, 0});
  image.SetPlacedSize(10, 30);
  image.Place(2);  // at the bottom: y offset 30
  int count = -1, left = -1;
  uint32_t key = 1;
  EXPECT_EQ(image.GetRowForLine(10, &count, &left, &key), nullptr);  // hidden
  image.Show();
  EXPECT_EQ(image.GetRowForLine(10, &count, &left, &key), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(left, 30);
  EXPECT_NE(image.GetRowForLine(35, &count, &left, &key), nullptr);
  image.SetSuspended(1);
  EXPECT_EQ(image.GetRowForLine(35, &count, &left, &key), nullptr);
}

// Result 3 reports a scaling problem but still shows the picture, while result 1 means it could
// not be read and leaves it hidden. Both add an entry with the file name to the error list.
TEST(BackgroundImage, ReportResult) {
  testing_support::GlyphaneStateGuard guard;
  testing_support::BoxRecorder recorder;
  g_BackgroundImage.Hide();
  ReportBackgroundImageResult(3, "C:\\P\\BG.JPG");
  EXPECT_FALSE(g_BackgroundImage.IsHidden());
  ASSERT_EQ(g_ErrorMessageCount, 1);
  EXPECT_STREQ(ErrorListEntry(0), "Can't scale background image\nC:\\P\\BG.JPG");
  g_BackgroundImage.Hide();
  ReportBackgroundImageResult(1, "X.BMP");
  EXPECT_TRUE(g_BackgroundImage.IsHidden());
  EXPECT_STREQ(ErrorListEntry(1), "Can not read background image\nX.BMP");
  ClearBackgroundImage();
  EXPECT_TRUE(g_BackgroundImage.IsHidden());
}

// The colour goes under each pixel in proportion to its missing opacity. The opaque pixel stays,
// and the one with alpha 0 is replaced completely, including its leftover 9s. At alpha 128 the
// share is 127 / 255, which adds 64, 32, 16 and 127 to the four bytes, so 64 becomes 128 and the
// alpha becomes 255.
TEST(RenderFrameBuffer, BlendOverColorTable) {
  std::vector<uint8_t> px = {1, 2, 3, 255, 9, 9, 9, 0, 64, 0, 0, 128};
  CRenderFrameBuffer::BlendOverColor(px.data(), 3, 0);
  EXPECT_EQ(px[4], 9);  // colour 0: nothing
  CRenderFrameBuffer::BlendOverColor(px.data(), 3, 0xFF204080u);
  const std::vector<uint8_t> want = {1, 2, 3, 255, 0x80, 0x40, 0x20, 0xFF, 64 + 64, 32, 16, 128 + 127};
  EXPECT_EQ(px, want);
}

// Gives each test a frame of 6 rows by 10 columns in which all rows own a line buffer. The size
// member is declared before the output buffer, so the small size is set before that buffer is
// constructed and restored only after it is destroyed.
class Composition : public ::testing::Test {
 protected:
  Composition() : size_(6, 10), out_(&g_VirtualFrameBuffer) {}
  void SetUp() override {
    // Clears what other tests left in the shared row table. The slot capacity is set only once the
    // line buffers are allocated, and AssignSlots comes last because it hands those buffers out.
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    g_BackgroundImage.Hide();
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_TRUE(out_.Allocate());
    ASSERT_EQ(g_RowFlagTable.AssignSlots(0, 5), 0);
    for (int row = 0; row < 6; ++row) {
      int count = 10, bpp = 0;
      auto* p = reinterpret_cast<uint32_t*>(g_VirtualFrameBuffer.GetRowPixels(row, 0, &count, &bpp));
      // Marks each pixel with its origin under a full alpha: row 5, column 9 holds 0xFF000509.
      for (int c = 0; c < 10; ++c) p[c] = static_cast<uint32_t>(0xFF000000u | row << 8 | c);
    }
  }
  void TearDown() override {
    // The release has to be queued while the entries still hold their slot numbers. Setting them
    // to 0 first would lose track of which buffers to give back.
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
  }
  uint32_t Out(int row, int column) {
    uint32_t v;
    // Rows are stored bottom up, so row 5 starts at offset 0 and row 0 at (5 - 0) * 10 * 4 = 200.
    // Copying the bytes avoids an access through a cast pointer.
    std::memcpy(&v, out_.GetBits() + (static_cast<int64_t>(5 - row) * 10 + column) * 4, 4);
    return v;
  }

  FrameSize size_;
  COutputFrameBuffer out_;
};

TEST_F(Composition, PendingRowsAreComposedBottomUpDibRows) {
  out_.ComposePendingRows();  // every row is marked changed by AssignSlots
  EXPECT_EQ(Out(0, 0), 0xFF000000u);
  EXPECT_EQ(Out(5, 9), 0xFF000509u);
  EXPECT_EQ(g_RowFlagTable.GetEntry(0) & kRowChanged, 0u);
  const uint32_t before = Out(2, 3);
  // Rows -1 and 6 lie just outside the frame and must be ignored, not written before or after the
  // bitmap.
  out_.ComposeRow(-1, 1, 0, 10, 0);
  out_.ComposeRow(6, 1, 0, 10, 0);
  out_.ComposeRow(2, 1, -5, 8, 0);  // first column -5, 8 wide: columns 0..2
  // The row was composed from slot 1, which belongs to row 0, so it now shows 0xFF000000 and no
  // longer 0xFF000200. Column 3 lies past the clipped width and keeps its earlier value.
  EXPECT_EQ(Out(2, 0), 0xFF000000u);
  EXPECT_EQ(Out(2, 3), before);
  out_.ComposeRow(3, 1, 8, 100, 0);  // clamped to the row
}

TEST_F(Composition, FillSpansAreClippedToTheRow) {
  // Adds the span to list 2. A row uses a list only once it is named as an owner, which the next
  // call does for row 1 alone.
  out_.AddFillSpan(-5, 10, 2);
  out_.SetRowOwners(1, 1, 2, 2, false);
  out_.ComposeRow(1, static_cast<int>(g_RowFlagTable.GetEntry(1) & kRowSlotMask), 0, 10, 0);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Out(1, c), 0xFFFFFFFFu) << c;
  EXPECT_EQ(Out(1, 9), 0xFF000109u);  // a span beyond the last column stops before it
  out_.ClearFillSpans(2);
  EXPECT_EQ(out_.SpanList(2).count, 0);
}

TEST_F(Composition, RowWithoutPixelsIsTransparentBlack) {
  out_.ComposeRow(4, 0, 0, 10, 0);  // slot 0: the background (hidden) - zero
  EXPECT_EQ(Out(4, 5), 0u);
}

// Scrolling by n brings row n to the top: after 2 steps row 0 shows the former row 2 and row 3 the
// former row 5. A step as large as the frame is left out altogether.
TEST_F(Composition, ScrollMovesThePictureUp) {
  out_.ComposePendingRows();
  out_.Scroll(6);  // n = rows moves nothing
  EXPECT_EQ(Out(5, 0), 0xFF000500u);
  out_.Scroll(2);
  EXPECT_EQ(Out(0, 4), 0xFF000204u);
  EXPECT_EQ(Out(3, 4), 0xFF000504u);
}

TEST_F(Composition, UnscaledAndScaledOutput) {
  out_.FitOutputSize();
  out_.BuildOutputBitmap();
  EXPECT_EQ(Out(4, 7), 0xFF000407u);
  // Half of 6 lines and half of 10 columns. Only the alpha of the scaled pixel is compared, since
  // it is 0xFF in all source pixels and stays so however neighbours are mixed.
  ASSERT_EQ(out_.SetOutputSize(3, 5), 1);
  out_.BuildOutputBitmap();
  // Half size in each direction fills the top-left quarter.
  EXPECT_EQ(Out(0, 0) >> 24, 0xFFu);
  EXPECT_EQ(Out(5, 9), 0xFF000509u);  // outside the scaled area: as composition left it
  EXPECT_EQ(out_.GetRenderedScanline(-1), nullptr);
  EXPECT_EQ(out_.GetRenderedScanline(6), nullptr);
  EXPECT_NE(out_.GetRenderedScanline(5), nullptr);
}

// A released line buffer reads as zeros wherever it is given out again,
// unless it is filled from the background at once.
TEST_F(Composition, ReleasedLineBufferReadsAsZeros) {
  const int slot = static_cast<int>(g_RowFlagTable.GetEntry(2) & kRowSlotMask);
  for (int use = 0; use < 3; ++use) {
    SCOPED_TRACE(use);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(g_VirtualFrameBuffer.SlotBuffer(slot));
    // Leaves traces in the first and last pixel, which would be seen again if the buffer were
    // reused without clearing.
    pixels[0] = pixels[9] = 0xFF112233u;
    g_RowFlagTable.QueueRelease(2, 2);
    EXPECT_EQ(g_RowFlagTable.ReleasePending(1), slot);
    // Releasing a slot does not take its number out of the row's entry, so the entry is emptied
    // here before the row asks for a new one.
    g_RowFlagTable.SetEntry(2, 0);
    int count = 10, bpp = 0;
    const uint32_t* seen = nullptr;
    // The three rounds differ in how the buffer is given out and read: assigned and read through
    // the row, assigned and read straight from the slot, and assigned by flag with a fill from the
    // background.
    if (use == 0) {
      ASSERT_EQ(g_RowFlagTable.AssignSlots(2, 2), 0);
      seen = reinterpret_cast<const uint32_t*>(g_VirtualFrameBuffer.GetRowPixels(2, 0, &count, &bpp));
    } else if (use == 1) {
      ASSERT_EQ(g_RowFlagTable.AssignSlots(2, 2), 0);
      seen = reinterpret_cast<const uint32_t*>(g_VirtualFrameBuffer.SlotBuffer(slot));
    } else {
      g_RowFlagTable.SetEntry(2, kRowNeedsSlot);
      ASSERT_EQ(g_RowFlagTable.AssignFlaggedSlots(2, 2), 0);  // filled from the (hidden) background
      seen = reinterpret_cast<const uint32_t*>(g_VirtualFrameBuffer.SlotBuffer(slot));
    }
    // Makes sure the same buffer came back; a different one could be zero without proving
    // anything.
    ASSERT_EQ(static_cast<int>(g_RowFlagTable.GetEntry(2) & kRowSlotMask), slot);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen[0], 0u);
    EXPECT_EQ(seen[9], 0u);
  }
}

// Rows composed by a render are not copied again by the full build that
// follows; whatever changed in between must still reach the frame.
TEST_F(Composition, FullBuildAfterPendingRowsShowsLaterChanges) {
  struct Case {
    const char* what;
    void (*change)(COutputFrameBuffer&);
    int row, column;
    uint32_t want;
  };
  const Case cases[] = {
      {"pixel drawn into a line buffer",
       [](COutputFrameBuffer&) {
         // Writes directly to the line buffer without marking the row as changed, so the build
         // can't rely on that flag to find the new pixel.
         reinterpret_cast<uint32_t*>(g_VirtualFrameBuffer.SlotBuffer(int(g_RowFlagTable.GetEntry(2) & kRowSlotMask)))[3] =
             0xFF123456u;
       },
       2, 3, 0xFF123456u},
      {"slot released and given out again",
       [](COutputFrameBuffer&) {
         g_RowFlagTable.QueueRelease(4, 4);
         g_RowFlagTable.ReleasePending(1);
         g_RowFlagTable.ClearBits(4, 4, kRowChanged);
         ASSERT_EQ(g_RowFlagTable.AssignSlots(4, 4), 0);
       },
       4, 6, 0u},
      {"row given another row's slot",
       [](COutputFrameBuffer&) {
         g_RowFlagTable.QueueRelease(1, 1);
         // Only the slot number is copied, without flags. Row 1 must then show row 3's pixels
         // because its slot differs from the one composed before.
         g_RowFlagTable.SetEntry(1, g_RowFlagTable.GetEntry(3) & kRowSlotMask);
       },
       1, 5, 0xFF000305u},
      {"fill span added",
       [](COutputFrameBuffer& out) {
         out.AddFillSpan(0, 4, 3);
         out.SetRowOwners(0, 0, 3, 3, false);
       },
       0, 2, 0xFFFFFFFFu},
      {"picture scrolled", [](COutputFrameBuffer& out) { out.Scroll(2); }, 3, 1, 0xFF000301u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture steps are run by hand so that each case starts from unchanged pixels and slots,
    // since one test body covers them all.
    TearDown();
    SetUp();
    out_.FitOutputSize();
    out_.ComposePendingRows();
    c.change(out_);
    out_.BuildOutputBitmap();
    // In the scroll case the expected value is row 3's own pixel: the build draws from the line
    // buffers again and so undoes the shift in the bitmap.
    EXPECT_EQ(Out(c.row, c.column), c.want);
    for (int row = 0; row < 6; ++row) {
      // Skips the row under test as well as rows 1 and 4, which two of the cases alter as a whole.
      // Column 7 is outside the single pixel and the span that the others change.
      if (row == c.row || row == 1 || row == 4) continue;
      EXPECT_EQ(Out(row, 7), 0xFF000007u | row << 8) << row;
    }
    // The output buffer is not recreated between cases, so its spans and row owners would
    // otherwise carry over into the next one.
    out_.ClearFillSpans(3);
    out_.SetRowOwners(0, 5, 0, 0, false);
  }
}

TEST_F(Composition, RowStates) {
  out_.ComposePendingRows();
  g_RowFlagTable.SetBits(3, 3, kRowChanged);
  // The range may reach past the last row. For a changed row the state is its slot number with the
  // top bit set, and the buffer then reports itself as dirty.
  EXPECT_TRUE(out_.UpdateRowStates(0, 100));
  EXPECT_EQ(out_.RowState(3), (g_RowFlagTable.GetEntry(3) & kRowSlotMask) | 0x80000000u);
  EXPECT_EQ(out_.IsDirty(), 1);
}

TEST(ColorBoxes, FindAndVideoWindow) {
  FrameSize size(576, 720);
  testing_support::GlyphaneStateGuard guard;
  ClearColorBoxes();
  g_ColorBoxes.boxes[0] = ColorBox{10, 20, 0, 719, {}, {}, {}, {}};
  g_ColorBoxes.boxes[1] = ColorBox{15, 30, 5, 50, {}, {}, {}, {}};
  g_ColorBoxes.count = 2;
  // Row 16 lies in both boxes, and the later one wins. Row 12 is only in the first, and row 31 is
  // just below the second, whose bottom edge of 30 is inclusive.
  EXPECT_EQ(FindColorBoxAtRow(16), &g_ColorBoxes.boxes[1]);
  EXPECT_EQ(FindColorBoxAtRow(12), &g_ColorBoxes.boxes[0]);
  EXPECT_EQ(FindColorBoxAtRow(31), nullptr);
  InitVideoWindow();
  // The initial window leaves a quarter of the frame free on each side: 576 / 4 = 144 to 432, and
  // 720 / 4 = 180 to 540.
  EXPECT_EQ(g_VideoWindow.top, 144);
  EXPECT_EQ(g_VideoWindow.bottom, 432);
  EXPECT_EQ(g_VideoWindow.left, 180);
  EXPECT_EQ(g_VideoWindow.right, 540);
  EXPECT_EQ(IsRowInVideoWindow(200), 0);  // mode 64 draws as off
  g_VideoWindow.mode = 2;
  // In mode 2 the window's own bottom of 432 does not limit the answer; rows count as inside down
  // to the last line of the frame.
  EXPECT_EQ(IsRowInVideoWindow(575), 1);
  EXPECT_EQ(IsRowInVideoWindow(576), 0);
  ClearColorBoxes();
}

TEST(ColorBoxes, PremultiplyAndGradient) {
  BoxCorner a{0xFF0000FFu, 255, 0, {}, {}};
  BoxCorner b{0x80FF0000u, 128, 0, {}, {}};
  PremultiplyColor(&a);
  PremultiplyColor(&b);
  EXPECT_EQ(a.premultiplied[0], 255);
  EXPECT_EQ(a.premultiplied[3], 255);
  // The colour's alpha byte and the separate alpha are multiplied: 128 * 128 / 255 = 64 in
  // integers. Blue is then scaled by that result, 255 * 64 / 255 = 64.
  EXPECT_EQ(b.premultiplied[3], 128 * 128 / 255);
  EXPECT_EQ(b.premultiplied[2], 255 * (128 * 128 / 255) / 255);
  ColorGradient g{};
  InitColorGradient(&g, a, b, 0, 0);  // m = 0 keeps the first colour
  StepColorGradient(&g, 5);
  EXPECT_EQ(GradientChannel(g, 0), 255);
  InitColorGradient(&g, a, b, 0, 4);
  StepColorGradient(&g, 4);
  EXPECT_EQ(GradientChannel(g, 0), 0);
  // The gradient ends at the alpha byte of the colour itself, 0x80, and not at the premultiplied
  // 64.
  EXPECT_EQ(GradientChannel(g, 3), 0x80);
  InitColorGradient(&g, a, b, 2, 4);
  // Starting at step 2 of 4 puts red halfway between 255 and 0. The value is rounded down: 255 -
  // 127 - 1 = 127.
  EXPECT_EQ(GradientChannel(g, 0), 255 - 255 / 2 - 1);
}

}  // namespace

namespace {

// A 24-bit bottom-up BMP of w x h pixels, each (r = column, g = row, b = 9).
std::vector<uint8_t> SmallBmp(int w, int h) {
  // Rounds the row length up to a multiple of 4. For 4 pixels that is 12 bytes, so the 4 by 2
  // picture makes a file of 54 + 24 = 78 bytes, with 54 being the two headers.
  int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> f(54 + static_cast<size_t>(stride) * h, 0);
  // Header fields start at offsets that are not multiples of 4, so they are copied bytewise. The
  // values land in the byte order of the machine, which has to be little-endian for a valid file.
  auto put32 = [&](int at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The top row is written last, as the format stores rows bottom up, and each pixel is blue,
      // green, red.
      uint8_t* p = &f[54 + static_cast<size_t>(h - 1 - y) * stride + x * 3];
      p[0] = 9;
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x);
    }
  return f;
}

TEST(BackgroundImage, LoadsAPictureThroughTheReaders) {
  testing_support::GlyphaneStateGuard guard;
  testing_support::BoxRecorder recorder;
  std::string folder = testing_support::FreshTestFolder("background");
  std::vector<uint8_t> bmp = SmallBmp(4, 2);
  std::string path = folder + "\\SMALL.BMP";
  ASSERT_TRUE(pf::WriteWholeFile(path, bmp.data(), bmp.size()));
  g_BackgroundImage.Allocate({20, 10, 32, 0});
  g_BackgroundImage.Hide();
  LoadBackgroundImage(path.c_str(), 0, 0, 0);
  EXPECT_FALSE(g_BackgroundImage.IsHidden());
  EXPECT_EQ(g_BackgroundImage.PlacedRows(), 2);
  EXPECT_EQ(g_BackgroundImage.PlacedColumns(), 4);
  // The free space is halved: (20 - 4) / 2 = 8 columns and (10 - 2) / 2 = 4 rows.
  EXPECT_EQ(g_BackgroundImage.GetOffsetX(), 8);  // centred
  EXPECT_EQ(g_BackgroundImage.GetOffsetY(), 4);
  int count = 0, left = 0;
  uint32_t key = 0;
  const uint8_t* row = g_BackgroundImage.GetRowForLine(5, &count, &left, &key);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row[4 * 3 + 2], 3);  // red byte of column 3
  EXPECT_EQ(row[4 * 3 + 1], 1);  // green: row 1

  LoadBackgroundImage((folder + "\\NONE.BMP").c_str(), 1, 0, 0);  // quiet: hidden, no message
  EXPECT_TRUE(g_BackgroundImage.IsHidden());
  // The count is compared with its value before the call, so that earlier messages don't matter;
  // the same missing file adds one entry when the quiet argument is 0.
  int before = g_ErrorMessageCount;
  LoadBackgroundImage((folder + "\\NONE.BMP").c_str(), 0, 0, 0);
  EXPECT_EQ(g_ErrorMessageCount, before + 1);
}

}  // namespace
