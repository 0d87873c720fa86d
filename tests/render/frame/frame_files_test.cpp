// Frame files: names chosen by Save, BMP and TGA round trips through our own
// readers, TGA packets, strip headers, DIB copies and failing writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/global_memory.h"
#include "render/frame/background_image.h"
#include "render/frame/picture_readers.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/video_format.h"
#include "render/frame/virtual_frame_buffer.h"
#include "render/page/engine_helpers.h"
#include "render/page/error_list.h"
#include "render/page/line_layout.h"
#include "render/page/prompt_table.h"
#include "render/page/page_margins.h"
#include "render/page/page_store.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_object.h"
#include "support/glyphane_state.h"
#include "support/test_bitmap.h"
#include "support/test_folder.h"

namespace {

using testing_support::BoxRecorder;

// Ten columns make FramePixel give each row runs of 3, 3, 3 and 1 pixels, and six rows keep its
// red byte at 5 * 40 = 200 or less. From row 7 on, row * 40 would pass 255 and spill out of the
// red byte.
constexpr int kRows = 6, kColumns = 10;

uint32_t FramePixel(int row, int column) {
  return 0xFF000000u | static_cast<uint32_t>(row * 40) << 16 | static_cast<uint32_t>(row) << 8 |
         static_cast<uint32_t>(column / 3);  // runs of three along each row
}

// Both readers take the low byte first, as BMP and TGA store their numbers. They do not check the
// index, so the vector must reach at + 1 here and at + 3 in U32.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | uint32_t{U16(b, at + 2)} << 16; }

// The fixture swaps the global screen size and page type for a 6 x 10 frame of page type 0, fills
// its rows with FramePixel and puts the globals back afterwards. out_ reads from
// g_VirtualFrameBuffer, so a test changes what is saved by changing that buffer, the row flags or
// the page store.
class FrameFiles : public ::testing::Test {
 protected:
  FrameFiles() : out_(&g_VirtualFrameBuffer) {}
  void SetUp() override {
    lines_ = g_ScreenLines;
    columns_ = g_ScreenColumns;
    page_type_ = g_PageType;
    g_ScreenLines = kRows;
    g_ScreenColumns = kColumns;
    g_PageType = 0;
    folder_ = testing_support::FreshTestFolder("frame_files");
    // Row entries and queued releases outlive a test because the table is global. They are cleared
    // over kRowCount rows, not just kRows, since a test may have used a taller frame.
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_RowFlagTable.ReleasePending(kRowCount);
    g_BackgroundImage.Hide();
    // The screen size globals must be set before this call, as the frame is allocated at the size
    // they give. The flag table's capacity and the output buffer follow in that order.
    ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
    g_RowFlagTable.SetCapacity();
    ASSERT_TRUE(out_.Allocate());
    // Each row needs a line buffer of its own before the loop below can write pixels into it.
    ASSERT_EQ(g_RowFlagTable.AssignSlots(0, kRows - 1), 0);
    for (int row = 0; row < kRows; ++row) {
      int count = kColumns, bpp = 0;
      auto* p = reinterpret_cast<uint32_t*>(g_VirtualFrameBuffer.GetRowPixels(row, 0, &count, &bpp));
      for (int c = 0; c < kColumns; ++c) p[c] = FramePixel(row, c);
    }
  }
  void TearDown() override {
    // An assertion that fails leaves the test body at once, perhaps with a write failure still
    // armed. Disarming it here keeps it from reaching the next test.
    pf::InjectWriteFailure(-1, 0);
    // The release is queued and carried out while the row entries still stand; zeroing the entries
    // comes last.
    g_RowFlagTable.QueueRelease(0, kRowCount - 1);
    g_RowFlagTable.ReleasePending(kRowCount);
    for (int r = 0; r < kRowCount; ++r) g_RowFlagTable.SetEntry(r, 0);
    g_ScreenLines = lines_;
    g_ScreenColumns = columns_;
    g_PageType = page_type_;
  }
  std::string Path(const char* name) const { return pf::PathJoin(folder_, name); }
  // gtest's ASSERT macros need a function returning void, so a failed read is only recorded here
  // and the test goes on with whatever b holds. Check the size before indexing the result.
  std::vector<uint8_t> Bytes(const std::string& path) const {
    std::vector<uint8_t> b;
    EXPECT_TRUE(pf::ReadWholeFile(path, b)) << path;
    return b;
  }
  // With alpha_kept false the alpha byte is forced to 0xFF before comparing, which lets one
  // expected picture serve 24-bit files, where no alpha is stored, as well as 32-bit ones. A
  // mismatch leaves this helper but not the test that called it.
  void ExpectFrame(const TestBitmap& bmp, bool alpha_kept) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        uint32_t v = bmp.At(r, c);
        if (!alpha_kept) v |= 0xFF000000u;
        ASSERT_EQ(v, FramePixel(r, c)) << r << "," << c;
      }
  }

  // Declared ahead of out_, the guard is constructed before the output buffer and destroyed after
  // it.
  testing_support::GlyphaneStateGuard state_;
  COutputFrameBuffer out_;
  std::string folder_;
  int lines_ = 0, columns_ = 0;
  int16_t page_type_ = 0;
};

// The extension is matched by case: "frame.tga" keeps its name but receives BMP data. A name
// without a dot gets the bare letters, so "FRAME" becomes "FRAMEBMP", while "FRAME." becomes
// "FRAME.BMP".
TEST_F(FrameFiles, SaveChoosesTheFormatByExtensionAndLeavesThePathAlone) {
  const struct {
    const char* name;
    const char* written;
    bool tga;
  } cases[] = {{"FRAME.TGA", "FRAME.TGA", true},
               {"FRAME.PCX", "FRAME.PCX", false},
               {"FRAME", "FRAMEBMP", false},
               {"FRAME.", "FRAME.BMP", false},
               {"frame.tga", "frame.tga", false}};
  for (const auto& c : cases) {
    char path[300];
    std::snprintf(path, sizeof path, "%s", Path(c.name).c_str());
    // The copy is taken before Save, so an extension written into the caller's array instead of a
    // private one would show up in the comparison.
    const std::string before = path;
    ASSERT_EQ(out_.Save(path, 0, 0, false), 0) << c.name;
    EXPECT_EQ(before, path) << "caller's buffer changed";
    const std::vector<uint8_t> b = Bytes(Path(c.written));
    // 18 bytes is the TGA header, which makes b[17], the highest index read below, valid.
    ASSERT_GE(b.size(), 18u) << c.written;
    if (c.tga) {
      // Image type 2 is uncompressed true colour. Descriptor 8 means eight alpha bits with the
      // origin bit 0x20 clear, so rows run bottom up. The file is 18 + 6 * 10 * 4 = 258 bytes.
      EXPECT_EQ(b[2], 2);
      EXPECT_EQ(b[16], 32);
      EXPECT_EQ(b[17], 8);
      EXPECT_EQ(b.size(), 18u + kRows * kColumns * 4);
    } else {
      // 0x4D42 is "BM" read low byte first.
      EXPECT_EQ(U16(b, 0), 0x4D42) << c.written;
    }
    // On a file system that ignores case, "FRAME.TGA" and "frame.tga" are one file, so each result
    // is removed before the next case runs.
    pf::RemoveFile(Path(c.written));
  }
}

TEST_F(FrameFiles, BmpReadsBackWithItsSizes) {
  const std::string path = Path("F.BMP");
  ASSERT_EQ(out_.SaveBmp(path.c_str(), false), 0);
  const std::vector<uint8_t> b = Bytes(path);
  // 54 is the 14-byte file header plus the 40-byte info header. The whole file is 294 bytes, the
  // number stored at offset 2, while offset 34 holds 240.
  ASSERT_EQ(b.size(), 54u + kRows * kColumns * 4);
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 34), static_cast<uint32_t>(kRows * kColumns * 4));  // pixel bytes only
  TestBitmap bmp(kRows, kColumns);
  ASSERT_EQ(ReadBmpFile(path.c_str(), bmp.target, 0), 0);
  ExpectFrame(bmp, false);
}

TEST_F(FrameFiles, TgaVariantsReadBack) {
  for (bool alpha : {false, true})
    for (bool rle : {false, true}) {
      const std::string path = Path("F.TGA");
      ASSERT_EQ(out_.SaveTga(path.c_str(), alpha, rle, false), 0);
      const std::vector<uint8_t> b = Bytes(path);
      // Type 10 is run-length coded true colour and type 2 the same without coding.
      EXPECT_EQ(b[2], rle ? 10 : 2);
      EXPECT_EQ(b[16], alpha ? 32 : 24);
      if (rle) {
        // A row with runs of 3, 3, 3 and 1 takes four packets. At 24 bits that is 4 * (1 + 3) = 16
        // bytes against 30 uncoded, so even with short runs the file must shrink.
        EXPECT_LT(b.size(), 18u + kRows * kColumns * (alpha ? 4 : 3));
      }
      TestBitmap bmp(kRows, kColumns);
      ASSERT_EQ(ReadTgaFile(path.c_str(), bmp.target, 0), 0) << alpha << rle;
      ExpectFrame(bmp, false);
    }
}

TEST(TgaRowCoding, PacketsStayWithin128PixelsAndTheRow) {
  // 3 identical then 2 different: one run packet and one raw packet.
  std::vector<uint32_t> row = {0xFF010203u, 0xFF010203u, 0xFF010203u, 0xFF040506u, 0xFF070809u};
  // TgaRowCapacity gives the size of the output for a row of this many pixels. CodeTgaRow returns
  // how many bytes it used, and only that part is compared.
  std::vector<uint8_t> out(static_cast<size_t>(CRenderFrameBuffer::TgaRowCapacity(5)));
  int n = CRenderFrameBuffer::CodeTgaRow(out.data(), reinterpret_cast<uint8_t*>(row.data()), false, true, true, 5);
  // 0x82 is the run flag 0x80 plus 3 - 1, followed by one pixel; 0x01 announces two raw pixels.
  // Colours are stored blue, green, red, so 0xFF010203 becomes 3, 2, 1.
  const std::vector<uint8_t> expect = {0x82, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7};
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), expect);

  // 300 equal pixels: runs of 128, 128 and 44; 300 distinct: raw 128, 128, 44.
  for (bool equal : {true, false}) {
    std::vector<uint32_t> long_row(300);
    for (int i = 0; i < 300; ++i) long_row[static_cast<size_t>(i)] = equal ? 0xFF000000u : 0xFF000000u | i;
    out.assign(static_cast<size_t>(CRenderFrameBuffer::TgaRowCapacity(300)), 0);
    n = CRenderFrameBuffer::CodeTgaRow(out.data(), reinterpret_cast<uint8_t*>(long_row.data()), true, true, true,
                                       300);
    std::vector<int> headers;
    // The walk steps from header to header. The low seven bits hold the pixel count less one, and
    // the high bit marks a run, which stores one 4-byte pixel whatever its length. Header 0x80 +
    // 43 therefore covers 44 pixels in 5 bytes, whereas a raw header of 43 is followed by 176.
    for (int at = 0; at < n;) {
      headers.push_back(out[static_cast<size_t>(at)]);
      const int count = (out[static_cast<size_t>(at)] & 0x7F) + 1;
      at += 1 + (out[static_cast<size_t>(at)] & 0x80 ? 4 : 4 * count);
    }
    const std::vector<int> want = equal ? std::vector<int>{0xFF, 0xFF, 0x80 + 43} : std::vector<int>{127, 127, 43};
    EXPECT_EQ(headers, want);
  }
}

TEST(TgaRowCoding, UnpremultipliesUnlessAsked) {
  uint32_t pixel = 0x80404040u;  // alpha 128, colours premultiplied
  uint8_t out[8];
  // The flags are alpha, run-length coding and keeping the colours premultiplied. Without
  // run-length coding there is no packet header, so one pixel gives exactly 4 bytes.
  ASSERT_EQ(CRenderFrameBuffer::CodeTgaRow(out, reinterpret_cast<uint8_t*>(&pixel), true, false, false, 1), 4);
  // 64 * 255 / 128 is 127 in integer arithmetic: the colour is divided by its alpha and the
  // fraction dropped.
  EXPECT_EQ(out[0], 0x40 * 255 / 128);
  EXPECT_EQ(out[3], 0x80);
}

// On page type 4 SaveTga writes a strip. Its header grows from 18 to 42 bytes by a 24-byte
// identification field, whose length stands in byte 0.
TEST_F(FrameFiles, RollStripHeaderAndRestoredScroll) {
  g_PageType = 4;
  // With no text on the page the strip is one frame high, which fixes both row counts at kRows.
  g_PageStore.ClearAll();
  const std::string path = Path("ROLL.TGA");
  ASSERT_EQ(out_.SaveTga(path.c_str(), true, false, false), 0);
  const std::vector<uint8_t> b = Bytes(path);
  ASSERT_EQ(b.size(), 42u + kRows * kColumns * 4);
  EXPECT_EQ(b[0], 24);
  // 0x28 is eight alpha bits plus the origin bit 0x20: strip rows run top down, unlike those of a
  // plain frame.
  EXPECT_EQ(b[17], 0x28);
  EXPECT_EQ(U16(b, 14), kRows);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[18]), 8), "Scrivent");
  // Both strings are built with an explicit length of 6, so the zero padding after the name is
  // compared as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28]), 6), std::string("Roll\0\0", 6));
  EXPECT_EQ(U32(b, 34), static_cast<uint32_t>(kRows));
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  TestBitmap bmp(kRows, kColumns);
  ASSERT_EQ(ReadTgaFile(path.c_str(), bmp.target, 0), 0);
}

// SetUp leaves the page type at 0. The strip is refused before a file is created, so there is
// nothing to clean up.
TEST_F(FrameFiles, StripNeedsARollOrCrawlPage) {
  EXPECT_EQ(out_.SaveStripFile(Path("X.TGA").c_str(), true, false, false), -1);
  EXPECT_FALSE(pf::FileExists(Path("X.TGA")));
}

TEST_F(FrameFiles, AFailedWriteReportsThePathAndRestoresTheRoll) {
  const int before = g_ErrorMessageCount;
  // The first argument counts the bytes that still get through: 100 lies past the 54-byte header,
  // so the failure falls among the pixels. Passing -1 disarms it.
  pf::InjectWriteFailure(100, 28 /* ENOSPC */);
  EXPECT_EQ(out_.SaveBmp(Path("FAIL.BMP").c_str(), false), -1);
  pf::InjectWriteFailure(-1, 0);
  ASSERT_GT(g_ErrorMessageCount, before);
  EXPECT_NE(std::string(ErrorListEntry(g_ErrorMessageCount - 1)).find("FAIL.BMP"), std::string::npos);

  g_PageType = 4;
  g_PageStore.ClearAll();
  const int32_t y = g_PageStore.GetLine(3)->y;
  // 60 bytes take the save past the 42-byte strip header and into the pixel rows. The scroll and
  // the line positions must come back on this failing path too.
  pf::InjectWriteFailure(60, 28);
  EXPECT_EQ(out_.SaveTga(Path("FAIL.TGA").c_str(), true, false, false), -1);
  pf::InjectWriteFailure(-1, 0);
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(g_PageStore.GetLine(3)->y, y);
}

// The header of a roll strip whose text ends at `bottom`; a write failure
// just after the header keeps the save short.
std::vector<uint8_t> RollStripHeader(COutputFrameBuffer& out, const std::string& path, int32_t bottom) {
  g_PageType = 4;
  g_PageStore.ClearAll();
  g_PageStore.GetOrAllocateTextObject(3, 0)->code = 'x';
  g_PageStore.GetLine(3)->y = bottom;
  g_PageStore.GetLine(3)->descent = 0;
  // 42 is the 18-byte TGA header plus the 24-byte identification field, so the file ends exactly
  // where the pixels would begin.
  pf::InjectWriteFailure(42, 28);
  EXPECT_EQ(out.SaveStripFile(path.c_str(), true, false, false), -1);
  pf::InjectWriteFailure(-1, 0);
  EXPECT_EQ(g_PageStore.GetLine(3)->y, bottom) << "lines put back";
  std::vector<uint8_t> b;
  EXPECT_TRUE(pf::ReadWholeFile(path, b));
  return b;
}

// The TGA height field has 16 bits and is capped at 65535. Plain truncation would turn 65536 into
// 0 and 70000 into 4464. The true count stands in 32 bits at offset 34.
TEST_F(FrameFiles, TallStripsCountTheirRowsIn32Bits) {
  const struct { int32_t rows; uint16_t field; } cases[] = {
      {65535, 65535}, {65536, 0xFFFF}, {70000, 0xFFFF}, {kRows, kRows}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> b = RollStripHeader(out_, Path("TALL.TGA"), c.rows);
    ASSERT_EQ(b.size(), 42u) << c.rows;
    EXPECT_EQ(U16(b, 14), c.field) << c.rows;
    EXPECT_EQ(U32(b, 34), static_cast<uint32_t>(c.rows));
  }
}

TEST_F(FrameFiles, ARolledPageIsSavedFromItsStart) {
  g_PageType = 4;
  g_PageStore.ClearAll();
  g_PageStore.GetOrAllocateTextObject(3, 0)->code = 'x';
  // The line now stands at 8. Undoing the scroll of 12 brings it back to 20, and that must happen
  // before the rows are counted, or the strip would lose its start.
  g_PageStore.GetLine(3)->y = 20 - 12;  // rolled 12 rows up
  g_PageStore.GetLine(3)->descent = 0;
  g_TextCursor.rollScroll = 12;
  // The cursor starts away from row 0 and column 0 so that its reset by the save can be seen.
  g_TextCursor.row = 3;
  g_TextCursor.column = 1;
  const std::string path = Path("ROLLED.TGA");
  pf::InjectWriteFailure(42, 28);
  EXPECT_EQ(out_.SaveStripFile(path.c_str(), true, false, false), -1);
  pf::InjectWriteFailure(-1, 0);
  const std::vector<uint8_t> b = Bytes(path);
  ASSERT_EQ(b.size(), 42u);
  EXPECT_EQ(U32(b, 34), 20u) << "rows counted with the roll scrolled back";
  EXPECT_EQ(g_PageStore.GetLine(3)->y, 20);
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(g_TextCursor.row, 0);
  EXPECT_EQ(g_TextCursor.column, 0);
}

TEST_F(FrameFiles, RollStripOfTwoPassesReadsBackRunLengthCoded) {
  FrameBufferInfo info{kColumns, kRows, 32, kRows};
  g_BackgroundImage.Allocate(info);
  // A key colour other than black tells rows drawn over the background from rows left empty.
  g_BackgroundImage.SetKeyColor(0xFF4080C0u);
  g_BackgroundImage.Show();
  g_PageType = 4;
  g_PageStore.ClearAll();
  g_PageStore.GetOrAllocateTextObject(3, 0)->code = 'x';
  g_PageStore.GetLine(3)->y = kRows + 4;  // text below the frame: two passes
  g_PageStore.GetLine(3)->descent = 0;
  const std::string path = Path("STRIP.TGA");
  const int result = out_.SaveStripFile(path.c_str(), false, true, false);
  // The result is checked only after hiding the background, because a failing assertion would
  // leave the test with it still shown.
  g_BackgroundImage.Hide();
  ASSERT_EQ(result, 0);
  const std::vector<uint8_t> b = Bytes(path);
  EXPECT_EQ(b[2], 10);
  // Only the origin bit is set: the rows run top down, and 24-bit pixels carry no alpha bits.
  EXPECT_EQ(b[17], 0x20);
  EXPECT_EQ(U32(b, 34), static_cast<uint32_t>(kRows + 4));
  EXPECT_LT(b.size(), 42u + (kRows + 4) * kColumns * 3);
  TestBitmap bmp(kRows + 4, kColumns);
  ASSERT_EQ(ReadTgaFile(path.c_str(), bmp.target, 0), 0);
  // The first pass is the frame as it stands; the second the rows scrolled in,
  // drawn afresh over the background.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) ASSERT_EQ(bmp.At(r, c), FramePixel(r, c)) << r << "," << c;
  // The first pixel of the second pass serves as the reference. The four scrolled-in rows must all
  // match it, and it must not be black.
  const uint32_t key = bmp.At(kRows, 0);
  EXPECT_NE(key & 0xFFFFFF, 0u);
  for (int r = kRows; r < kRows + 4; ++r)
    for (int c = 0; c < kColumns; ++c) ASSERT_EQ(bmp.At(r, c), key) << r << "," << c;
  EXPECT_EQ(g_TextCursor.rollScroll, 0);
  EXPECT_EQ(g_PageStore.GetLine(3)->y, kRows + 4);
}

TEST_F(FrameFiles, CrawlStripHoldsOneScreenPerScreenWidth) {
  g_PageType = 5;
  const PageMargins margins = g_PageMargins;
  // An empty line ends where it starts, at the left margin; the screen width
  // right of the right margin is added: extents 5 and 18, one and two screens.
  for (int left : {2, 15}) {
    g_PageStore.ClearAll();
    g_PageMargins.left = static_cast<int16_t>(left);
    g_PageMargins.right = 7;
    // 77 is neither margin, so finding it again after the save shows that the line was moved back
    // and not merely laid out anew.
    g_PageStore.GetLine(0)->x = 77;
    const std::string path = Path("CRAWL.TGA");
    ASSERT_EQ(out_.SaveTga(path.c_str(), true, true, false), 0);
    EXPECT_EQ(g_PageStore.GetLine(0)->x, 77) << "put back";
    const std::vector<uint8_t> b = Bytes(path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28]), 6), std::string("Crawl\0", 6));
    // left + 10 - 7 gives extents of 5 and 18 columns.
    const uint32_t extent = static_cast<uint32_t>(left + kColumns - 7);
    EXPECT_EQ(U32(b, 38), extent);
    // The extent is rounded up to whole screens, stacked one below the other: (5 + 9) / 10 is 1
    // screen of 6 rows, (18 + 9) / 10 is 2 screens of 12 rows.
    const uint32_t rows = (extent + kColumns - 1) / kColumns * kRows;
    EXPECT_EQ(U32(b, 34), rows);
    EXPECT_EQ(U16(b, 14), rows);
    TestBitmap bmp(static_cast<int>(rows), kColumns);
    EXPECT_EQ(ReadTgaFile(path.c_str(), bmp.target, 0), 0) << left;
  }
  g_PageMargins = margins;
}

TEST_F(FrameFiles, DibCopyThatCannotBeHadIsReported) {
  BoxRecorder boxes;
  g_ErrorMessagesDisabled = 0;
  // 65536 * 65536 pixels of 4 bytes are 2^34 bytes, beyond a 32-bit size field.
  out_.SetSize(65536, 65536);  // 16 GiB: more than the header can describe
  // The pointer starts out as its own address, not null, so the check below proves that the
  // failing call cleared it.
  void* block = &block;
  EXPECT_EQ(out_.SaveDibCopy(false, &block), -1);
  EXPECT_EQ(block, nullptr);
  out_.SetSize(kRows, kColumns);
  ASSERT_EQ(BoxRecorder::boxes().size(), 1u);
  EXPECT_EQ(BoxRecorder::boxes()[0].text, "Unable to Allocate Memory for Bitmap");
}

TEST_F(FrameFiles, DibCopyIsHandedToTheCaller) {
  void* block = nullptr;
  ASSERT_EQ(out_.SaveDibCopy(false, &block), 0);
  ASSERT_NE(block, nullptr);
  const auto* p = static_cast<const uint8_t*>(pf::GlobalLockBlock(block));
  ASSERT_NE(p, nullptr);
  // A DIB in memory has no file header: the 40-byte info header is followed directly by the
  // pixels.
  std::vector<uint8_t> b(p, p + 40 + kRows * kColumns * 4);
  EXPECT_EQ(U32(b, 0), 40u);
  EXPECT_EQ(U32(b, 4), static_cast<uint32_t>(kColumns));
  EXPECT_EQ(U32(b, 8), static_cast<uint32_t>(kRows));
  EXPECT_EQ(U16(b, 14), 32);
  EXPECT_EQ(U32(b, 24), 3420u);
  // A positive height means the rows are stored bottom up. Column 4 of memory row 1 lies at 40 + 4
  // * 14 = 96.
  EXPECT_EQ(U32(b, 40 + 4 * (kColumns + 4)), FramePixel(kRows - 2, 4));  // memory row 1 is frame row 4
  pf::GlobalUnlockBlock(block);
  EXPECT_TRUE(pf::GlobalFreeBlock(block));

  // An empty path keeps the copy for TakeDibCopy, premultiplied whatever the flag says.
  int count = kColumns, bpp = 0;
  uint32_t* top = reinterpret_cast<uint32_t*>(g_VirtualFrameBuffer.GetRowPixels(0, 0, &count, &bpp));
  top[0] = 0x80404040u;
  // The pixel was written straight into the line buffer, so the row is flagged as changed for the
  // save to take it up.
  g_RowFlagTable.SetBits(0, 0, kRowChanged);
  ASSERT_EQ(out_.Save("", 0, 0, false), 0);
  block = out_.TakeDibCopy();
  p = static_cast<const uint8_t*>(pf::GlobalLockBlock(block));
  ASSERT_NE(p, nullptr);
  b.assign(p, p + 40 + kRows * kColumns * 4);
  // Frame row 0 is the last row in memory, at 40 + 4 * 10 * 5 = 240. Had the colours been divided
  // by alpha, each 0x40 would read 0x7F.
  EXPECT_EQ(U32(b, 40 + 4 * kColumns * (kRows - 1)), 0x80404040u);
  pf::GlobalUnlockBlock(block);
  EXPECT_TRUE(pf::GlobalFreeBlock(block));
}

// What the editor overlays saw each time they were redrawn: prompts 20 and 19
// and the marker rows' switch.
std::vector<std::vector<int>> g_overlay_draws;
// Installed as a layout hook, this samples the three switches at the moment of the redraw, which
// shows the order of events inside Save.
void RecordOverlays(int highlight) {
  g_overlay_draws.push_back({highlight, g_Prompts[20].value, g_Prompts[19].value, g_EditorMarkerRows.shown});
}

TEST_F(FrameFiles, SaveSwitchesTheEditorOverlaysOffAndBack) {
  const LayoutHooks hooks = g_LayoutHooks;
  g_LayoutHooks.draw_editor_overlays = &RecordOverlays;
  g_overlay_draws.clear();
  g_Prompts[20].value = 1;
  g_Prompts[19].value = 1;
  g_EditorMarkerRows.shown = 1;
  EXPECT_EQ(out_.Save(Path("O.BMP").c_str(), 0, 1, false), 0);
  // The first redraw sees everything off, the second sees all three switches on again. The -1 is
  // the highlight argument, meaning that Save asks for no particular one in either call.
  EXPECT_EQ(g_overlay_draws, (std::vector<std::vector<int>>{{-1, 0, 0, 0}, {-1, 1, 1, 1}}));
  EXPECT_EQ(g_Prompts[20].changed, -1);  // restored through the notifying setter
  g_EditorMarkerRows.shown = 0;

  // Nothing on: nothing switched, the overlays are still redrawn at the end.
  g_overlay_draws.clear();
  g_Prompts[20].value = g_Prompts[19].value = 0;
  EXPECT_EQ(out_.Save(Path("O.BMP").c_str(), 0, 1, false), 0);
  EXPECT_EQ(g_overlay_draws, (std::vector<std::vector<int>>{{-1, 0, 0, 0}}));
  g_LayoutHooks = hooks;
}

TEST_F(FrameFiles, SaveHidesABackgroundWithoutPictureUnlessKept) {
  FrameBufferInfo info{kColumns, kRows, 32, kRows};
  g_BackgroundImage.Allocate(info);
  g_BackgroundImage.SetKeyColor(0xFF4080C0u);
  // Row 5 has no line buffer of its own: it is composed from the background.
  g_RowFlagTable.QueueRelease(5, 5);
  g_RowFlagTable.ReleasePending(kRowCount);
  g_RowFlagTable.SetEntry(5, 0);
  const struct { int keep; const char* picture; bool background_saved; } cases[] = {
      {0, "", false}, {1, "", true}, {0, "BACK.BMP", true}};
  for (const auto& c : cases) {
    std::snprintf(GetPromptText(36), 264, "%s", c.picture);
    g_BackgroundImage.Show();
    // Row 0 has to enter Save without kRowRedraw, because that flag is read afterwards as the sign
    // that the background was hidden and shown again.
    InvalidateAllRows(0);  // the frame as drawn with the background
    const std::string path = Path("B.BMP");
    ASSERT_EQ(out_.Save(path.c_str(), 0, c.keep, false), 0);
    EXPECT_FALSE(g_BackgroundImage.IsHidden()) << "shown again";
    // Showing it again redraws every row.
    EXPECT_EQ((g_RowFlagTable.GetEntry(0) & kRowRedraw) != 0, !c.background_saved);
    TestBitmap bmp(kRows, kColumns);
    ASSERT_EQ(ReadBmpFile(path.c_str(), bmp.target, 0), 0);
    // FramePixel gave row 2, column 3 the colour 0x500201, so black there means the row was drawn
    // again without the background.
    for (int row : {2, 5})
      EXPECT_EQ((bmp.At(row, 3) & 0xFFFFFF) != 0, c.background_saved) << c.keep << c.picture << row;
  }
  g_BackgroundImage.Hide();
  GetPromptText(36)[0] = '\0';
}

TEST_F(FrameFiles, PointsAndFactorsFollowTheVideoFormat) {
  g_ScreenLines = 12;  // the frame was allocated at 6 x 10
  g_ScreenColumns = 5;
  int32_t x = 4, y = 3;
  // The point is scaled from the allocated size to the current one: x = 4 * 5 / 10 = 2 and y = 3 *
  // 12 / 6 = 6.
  out_.ScalePoint(&x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 6);
  // Factors are 16.16 fixed point with 0x10000 as one; 6 allocated rows over 12 current ones give
  // 0x8000. Zero screen lines yield the unit factor, so there is no division by zero.
  EXPECT_EQ(out_.VerticalScaleFactor(), 0x8000);
  EXPECT_EQ(CRenderFrameBuffer::UnitScaleFactor(), 0x10000);
  g_ScreenLines = 0;
  EXPECT_EQ(out_.VerticalScaleFactor(), 0x10000);

  COutputFrameBuffer never_allocated(&g_VirtualFrameBuffer);  // nothing remembered: unchanged
  x = 4, y = 3;
  never_allocated.ScalePoint(&x, &y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 3);
}

TEST_F(FrameFiles, WholeFrameRefreshCoversEveryRowAndColumn) {
  struct Recording : COutputFrameBuffer {
    using COutputFrameBuffer::COutputFrameBuffer;
    // RefreshWholeFrame reaches this override through the virtual call, so the rectangle is logged
    // as first row, row count, first column, column count and flag, and nothing is drawn.
    void RefreshRect(int r, int n, int c, int m, int flag) override { calls.push_back({r, n, c, m, flag}); }
    std::vector<std::vector<int>> calls;
  } frame(&g_VirtualFrameBuffer);
  frame.SetSize(kRows, kColumns);
  frame.RefreshWholeFrame();
  EXPECT_EQ(frame.calls, (std::vector<std::vector<int>>{{0, kRows, 0, kColumns, 0}}));
}

}  // namespace

// Rows flagged for redraw far apart, as a roll strip leaves them: a flush
// serves them all, so nothing is left pending in the frame it saves.
TEST_F(FrameFiles, FlushServesEveryFlaggedRow) {
  constexpr int kTallRows = 300;
  // A new screen height needs the same sequence as in SetUp: allocate the frame, set the table's
  // capacity, allocate the output buffer.
  g_ScreenLines = kTallRows;
  ASSERT_TRUE(g_VirtualFrameBuffer.Allocate());
  g_RowFlagTable.SetCapacity();
  ASSERT_TRUE(out_.Allocate());
  g_PageStore.ClearAll();
  // Nine pairs of rows are flagged, from 0 and 1 up to 296 and 297, with wide gaps between them. A
  // flush that stopped at the first gap would leave the later pairs pending.
  for (int row = 0; row < kTallRows; row += 37) g_RowFlagTable.SetBits(row, row + 1, kRowRedraw);
  g_RowFlagTable.MarkExposed(150, 152);
  out_.Flush();
  for (int row = 0; row < kTallRows; ++row) {
    EXPECT_EQ(g_RowFlagTable.GetEntry(row) & (kRowExposed | kRowChanged | kRowRedraw | kRowMoved), 0u) << row;
    EXPECT_EQ(out_.RowState(row) & 0x80000000u, 0u) << row;
  }
}

// A settled frame takes one idle pass: the flush stops there rather than
// idling on to its safety limit (each idle pass frees one queued line buffer).
TEST_F(FrameFiles, FlushOfASettledFrameStopsAtOnce) {
  g_PageStore.ClearAll();
  out_.Flush();
  // The first flush has settled the frame, so the six buffers queued here are work that only idle
  // passes take up.
  ASSERT_EQ(g_RowFlagTable.QueueRelease(0, kRows - 1), kRows);
  for (int row = 0; row < kRows; ++row) g_RowFlagTable.SetEntry(row, 0);
  out_.Flush();
  int pending = 0;
  for (int slot = 1; slot <= kRows; ++slot) pending += g_RowFlagTable.IsSlotPending(slot) ? 1 : 0;
  // Slots are numbered from 1. With six queued and one freed per idle pass, at least four left
  // means that the flush made no more than two such passes.
  EXPECT_GE(pending, kRows - 2);
}
