// The page stream's top level, characters and setting codes.
#include <gtest/gtest.h>

#include <array>

#include "render/frame/video_format.h"
#include "render/page/page_margins.h"
#include "render/page/page_stream_color.h"
#include "support/page_store_fixture.h"
#include "support/page_stream_builder.h"

namespace {

using testing_support::PageStoreTest;
using testing_support::PageStreamBuilder;

// Fixes the video frame at 720 by 576 for the scaling tests and puts the former values back, since
// they are globals shared with other tests.
class PageStreamTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    // Saved after the base set-up and restored before the base tear-down, so the two levels nest.
    saved_video_ = {g_ScreenLines, g_ScreenColumns, g_PixelWidth};
    g_ScreenLines = 576;
    g_ScreenColumns = 720;
    g_PixelWidth = 16;
    g_PageMargins = PageMargins();
  }
  void TearDown() override {
    g_ScreenLines = saved_video_[0];
    g_ScreenColumns = saved_video_[1];
    g_PixelWidth = saved_video_[2];
    PageStoreTest::TearDown();
  }
  std::array<int32_t, 3> saved_video_;
};

TEST_F(PageStreamTest, ASingleEndByteResetsOnlyTheStreamState) {
  g_Prompts[38].value = 5;
  g_Prompts[67].value = 3;
  g_PageStore.GetOrAllocateTextObject(0, 0)->code = 'k';
  // Byte 26 ends the stream at once, yet prompts 38 and 67 already have their starting values 0
  // and 100.
  EXPECT_EQ(Parse({26}), 0);
  EXPECT_EQ(g_Prompts[38].value, 0);
  EXPECT_EQ(g_Prompts[67].value, 100);
  EXPECT_EQ(g_PageStore.GetTextObject(0, 0)->code, 'k');  // no text body: the text stays
  EXPECT_EQ(g_PageType, 0);
  EXPECT_EQ(g_Prompts[9].value, 150);
}

TEST_F(PageStreamTest, CodesAbove31WorkOnlyInRecordLines) {
  PageStreamBuilder top;
  // Outside a record line the code has no effect, so colour 0 stays 0. The same bytes inside one
  // set colours 0 and 1.
  top.Code(60).Word(0x8001).Bytes({1, 2, 3, 4}).End();
  Parse(top.bytes());
  EXPECT_EQ(uint32_t(g_CurrentColors[0].color), 0u);
  PageStreamBuilder line;
  line.RecordLine().Code(60).Word(0x8001).Bytes({1, 2, 3, 4}).EndLine().End();
  Parse(line.bytes());
  EXPECT_EQ(uint32_t(g_CurrentColors[0].color), 0x04030201u);
  EXPECT_EQ(uint32_t(g_CurrentColors[1].color), 0x04030201u);
  EXPECT_EQ(g_CurrentColors[1].opacity, 255);
}

TEST_F(PageStreamTest, TextBodyLinesAndBreaks) {
  PageStreamBuilder s;
  // The record line sits in the middle of row 1 without breaking it: 'c' and 'd' end up side by
  // side.
  s.Body().Text("ab").Break().Text("c").RecordLine().Code(3).Byte(7).EndLine().Text("d");
  s.RecordLine().Byte(26).Text("e").End();  // 26 ends the record line, not the stream
  ASSERT_EQ(Parse(s.bytes()), 0);
  EXPECT_EQ(RowText(0), u"ab");
  EXPECT_EQ(RowText(1), u"cde");
  EXPECT_EQ(g_Prompts[2].value, 7);
  EXPECT_EQ(g_TextCursor.row, 0);  // back at the first line of block 0
  EXPECT_EQ(g_TextCursor.column, 0);
}

TEST_F(PageStreamTest, SixteenBitModes) {
  PageStreamBuilder little;
  // The bytes 255 254 switch to 16-bit characters with the low byte first, so 0x10 0x04 is U+0410
  // and the pairs for 13 and 10 form one line break. The mark itself leaves a cell with code 0 at
  // the start.
  little.Body().Bytes({255, 254, 'A', 0, 0x10, 0x04, 13, 0, 10, 0, 'B', 0}).End();
  Parse(little.bytes());
  EXPECT_EQ(RowText(0), std::u16string({0, u'A', u'\u0410'}));
  EXPECT_EQ(RowText(1), u"B");
  PageStreamBuilder big;
  // 254 255 selects the opposite order, high byte first.
  big.Body().Bytes({254, 255, 0x04, 0x10, 0, 'Z'}).End();
  Parse(big.bytes());
  EXPECT_EQ(RowText(0), std::u16string({0, u'\u0410', u'Z'}));
  PageStreamBuilder lone;
  // A 255 without 254 behind it is an ordinary character. Byte 128 joins the two bytes after it
  // into one character, high byte first.
  lone.Body().Bytes({255, 'q', 128, 0x04, 0x10, 128}).Word(128).End();
  Parse(lone.bytes());
  EXPECT_EQ(RowText(0), std::u16string({255, u'q', u'\u0410', 128}));
}

TEST_F(PageStreamTest, SpacesPastColumn100StartNewLinesAndStopAtTheLastRow) {
  PageStreamBuilder s;
  s.Body();
  // Letters fall on even columns and spaces on odd ones. The space at column 101 is the first past
  // 100 and becomes the line break, so row 0 keeps the 101 characters of columns 0 to 100.
  for (int i = 0; i < 1100; ++i) s.Text(i % 2 ? " " : "w");
  s.End();
  Parse(s.bytes());
  EXPECT_EQ(RowText(0).size(), 101u);
  EXPECT_EQ(RowText(1)[0], u'w');
  // 1030 wrapped lines: the pool runs out on the way and the cursor stops on
  // row 1023, where the final line metrics land.
  PageStreamBuilder many;
  many.Body();
  // Each row of 101 characters needs four blocks, so the pool is used up long before the last row;
  // parsing must go on without cells.
  for (int i = 0; i < 1030; ++i) many.Text(std::string(101, 'x')).Text(" ");
  // No line is named, so the ascent goes to the line the cursor is on.
  many.RecordLine().Code(63).Byte(0x10).Word(33).EndLine().End();
  Parse(many.bytes());
  EXPECT_EQ(RowText(0), std::u16string(101, u'x'));
  EXPECT_EQ(g_PageStore.GetLine(1023)->ascent, 33);
  EXPECT_EQ(g_PageStore.GetLine(0)->ascent, 17);
}

TEST_F(PageStreamTest, ColumnsPast255AreDropped) {
  PageStreamBuilder s;
  // There is no space to wrap at, so the last 44 characters are lost and do not run into row 1.
  s.Body().Text(std::string(300, 'y')).End();
  Parse(s.bytes());
  EXPECT_EQ(RowText(0), std::u16string(256, u'y'));
  EXPECT_EQ(RowText(1), u"");
}

TEST_F(PageStreamTest, CrawlLineBreaksBecomeSpaces) {
  PageStreamBuilder s;
  // The page type has to come before the body, because it decides how the break is treated.
  s.RecordLine().Code(47).Byte(5).EndLine().Body().Text("a").Break().Text("b").End();
  Parse(s.bytes());
  EXPECT_EQ(g_PageType, 5);
  EXPECT_EQ(RowText(0), u"a b");
}

TEST_F(PageStreamTest, PageTypeRule) {
  struct Case {
    // Types 4 and 5 are kept together with the 30 given for prompt 8. Types 6 and 130 fall back to
    // type 0, and the page's value becomes 1 even though the stream said 30.
    int type, expected_type, expected_prompt8;
  } cases[] = {{4, 4, 30}, {5, 5, 30}, {6, 0, 1}, {130, 0, 1}};
  for (const Case& c : cases) {
    PageStreamBuilder s;
    s.RecordLine().Code(30).Word(30).Code(47).Byte(c.type).EndLine().End();
    Parse(s.bytes());
    EXPECT_EQ(g_PageType, c.expected_type) << c.type;
    EXPECT_EQ(g_Prompts[10].value, c.expected_type) << c.type;
    EXPECT_EQ(g_PageStore.PageFile().pagePrompt8, c.expected_prompt8) << c.type;
  }
}

TEST_F(PageStreamTest, ValueKindsAndLimits) {
  PageStreamBuilder s;
  // The size 700 is held to 600, and byte 0xF6 is read as signed, giving -10.
  s.RecordLine().Code(1).Word(700).Code(5).Word(5).Code(3).Byte(0xF6).Code(16).Byte(3).EndLine().End();
  Parse(s.bytes());
  EXPECT_EQ(g_Prompts[0].value, 600);
  EXPECT_EQ(g_Prompts[1].value, 5);  // stored without notice, so not clamped
  EXPECT_EQ(g_Prompts[2].value, -10);  // a negative slant keeps its sign
  EXPECT_EQ(g_Prompts[4].value, 3);
}

TEST_F(PageStreamTest, AspectValuesScaleOnlyWithTheTextArea) {
  PageStreamBuilder without;
  without.RecordLine().Code(5).Word(5).EndLine().End();
  Parse(without.bytes());
  EXPECT_EQ(g_Prompts[1].value, 5);
  // Text area of the frame's own size: factor 256 * 720 * 576 / (720 * 576) = 256.
  PageStreamBuilder with;
  with.RecordLine().Record(72, PageStreamBuilder::Words({48, 435, 100, 600, 576, 720})).Code(5).Word(5);
  // Code 2 writes the same prompt as code 5, so the later one wins. Its byte is unsigned: 250
  // stays 250, where a signed reading would give -6.
  with.Code(2).Byte(250).EndLine().End();
  Parse(with.bytes());
  EXPECT_EQ(g_PageStore.PageFile().aspectFactor, 256);
  EXPECT_EQ(g_Prompts[1].value, 250);
}

TEST_F(PageStreamTest, TabStopsTakeSixteenWords) {
  PageStreamBuilder s;
  s.RecordLine().Code(40);
  for (int i = 1; i <= 20; ++i) s.Word(i * 10);
  // The zero word ends the list. Stops 17 to 20 are read but not stored, so the last one kept is
  // 16 * 10 = 160.
  s.Word(0).Code(3).Byte(9).EndLine().End();
  Parse(s.bytes());
  EXPECT_EQ(g_PageStore.TabStops()[0], 10);
  EXPECT_EQ(g_PageStore.TabStops()[15], 160);
  EXPECT_EQ(g_Prompts[2].value, 9);  // the extra words were consumed
  PageStreamBuilder few;
  few.RecordLine().Code(40).Word(5).Word(0).EndLine().End();
  Parse(few.bytes());
  EXPECT_EQ(g_PageStore.TabStops()[0], 5);
  // The earlier list had 20 here, so the zero shows that a new list replaces the old one entirely.
  EXPECT_EQ(g_PageStore.TabStops()[1], 0);
}

TEST_F(PageStreamTest, ColourSelectors) {
  PageStreamBuilder s;
  s.RecordLine().Code(60).Word(0x80C1).Bytes({9, 9, 9, 9}).EndLine();
  // This selector is followed by two more bytes than the one above, an opacity of 77 and a fill of
  // 3.
  s.RecordLine().Code(60).Word(0xE302).Bytes({1, 1, 1, 1, 77, 3}).EndLine();
  s.RecordLine().Code(60).Word(0x0040).Bytes({5, 5, 5, 5}).Code(3).Byte(4).EndLine().End();
  Parse(s.bytes());
  EXPECT_EQ(uint32_t(g_CurrentColors[0].color), 0u);
  EXPECT_EQ(uint32_t(g_CurrentColors[1].color), 0x09090909u);
  EXPECT_EQ(uint32_t(g_CurrentColors[4].color), 0x01010101u);
  EXPECT_EQ(g_CurrentColors[4].opacity, 77);
  EXPECT_EQ(g_CurrentColors[4].fill, 3);
  EXPECT_EQ(uint32_t(g_CurrentColors[5].color), 0u);
  EXPECT_EQ(g_Prompts[2].value, 4);  // palette entry 64 was read and dropped
}

TEST_F(PageStreamTest, LumaColours) {
  struct Case {
    uint8_t in[4], out[4];
  } cases[] = {
      {{129, 128, 128, 7}, {128, 128, 128, 7}},
      {{81, 240, 90, 0}, {237, 4, 0, 0}},  // products rounded toward minus infinity
  };
  for (const Case& c : cases) {
    uint8_t out[4];
    YCbCrToRgb(out, c.in);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(c.out, c.out + 4)) << int(c.in[0]);
  }
  const uint8_t red[4] = {255, 0, 0, 5};
  uint8_t yvu[4];
  RgbToYCbCr(red, yvu);
  // The way back is not exact: pure red gives 81, 240, 90, but those bytes convert to 237, 4, 0 in
  // the case above.
  EXPECT_EQ(std::vector<uint8_t>(yvu, yvu + 4), (std::vector<uint8_t>{81, 240, 90, 5}));
  // Format bits 0x30 turn code 60's bytes into luma and colour difference.
  PageStreamBuilder s;
  s.RecordLine().Code(39).Byte(0x34).Code(60).Word(0x8001).Bytes({81, 240, 90, 0}).EndLine().End();
  Parse(s.bytes());
  // The converted bytes 237 and 4 appear as 0xED and 0x04, lowest byte first.
  EXPECT_EQ(uint32_t(g_CurrentColors[0].color), 0x000004EDu);
}

TEST_F(PageStreamTest, LineMetrics) {
  PageStreamBuilder s;
  s.RecordLine().Code(63).Byte(0xC0).Word(-1).EndLine();  // relative: row 0 - 1 is line 1023
  // Bit 0x40 brings a line number, 0x10 an ascent and 0x01 an x, with their words in that order.
  // Without 0x80 the number 5 is absolute. The x is counted from the left margin.
  s.RecordLine().Code(63).Byte(0x40 | 0x10 | 0x01).Word(5).Word(30).Word(12).EndLine().End();
  Parse(s.bytes());
  EXPECT_EQ(g_PageStore.ChangeMark(1023) & 1, 1);
  EXPECT_EQ(g_PageStore.GetLine(5)->ascent, 30);
  EXPECT_EQ(g_PageStore.GetLine(5)->x, 12 + g_PageMargins.left);
}

TEST_F(PageStreamTest, HorizontalScalingByFilePixelWidth) {
  CPageFile& f = g_PageStore.PageFile();
  // Without a text area, horizontal scaling rests on the pixel width alone.
  f.textArea = 0;
  struct Case {
    uint8_t format;
    int pixel_width, value, expected;
  } cases[] = {{4, 16, 100, 100}, {5, 16, 100, 106}, {4, 17, 100, 94}, {0, 16, -32, -13}, {4, 0, 100, 100}};
  for (const Case& c : cases) {
    f.formatCode = c.format;
    g_PixelWidth = c.pixel_width;
    EXPECT_EQ(f.ScaleHorizontal(c.value), c.expected) << int(c.format) << "/" << c.pixel_width;
  }
}

TEST_F(PageStreamTest, TextAreaScalingGuardsZeroDivisors) {
  CPageFile& f = g_PageStore.PageFile();
  f.formatCode = 3;  // pixel-width format
  g_PixelWidth = 0;
  // The area is in force despite the zero pixel width: rows scale by 576 / 288, columns by 720 /
  // 720.
  f.SetTextArea(288, 720);
  EXPECT_EQ(f.textArea, -1);
  EXPECT_EQ(f.ScaleVertical(-100), -200);
  EXPECT_EQ(f.ScaleHorizontal(50), 50);
  f.formatCode = 4;
  g_PixelWidth = 16;
  // Zero rows would be a divisor, so the area is not put in force.
  f.SetTextArea(0, 720);
  EXPECT_EQ(f.textArea, 0);
}

TEST_F(PageStreamTest, AStreamWithoutEndByteEndsInTheFiller) {
  PageStreamBuilder s;
  s.RecordLine().Code(48).Text("C:\\PAGES");  // a text line cut by the end of data
  Parse(s.bytes());
  EXPECT_STREQ(g_Prompts[12].text, "C:\\PAGES");
  PageStreamBuilder body;
  body.Body().Text("xy");
  Parse(body.bytes());
  // Only the two written characters are compared; what the filler leaves behind them is not part
  // of the test.
  EXPECT_EQ(RowText(0).substr(0, 2), u"xy");
}

TEST_F(PageStreamTest, SetupNameAndFolderTexts) {
  PageStreamBuilder s;
  s.RecordLine().Code(51).TextLine("OTHER").EndLine();
  // Code 54 serves two prompts. With the byte 7 in front the text goes to prompt 65, without it to
  // prompt 31.
  s.RecordLine().Code(54).Byte(7).TextLine("Music").EndLine();
  s.RecordLine().Code(54).TextLine("D:\\FOLDER").EndLine().End();
  // With no flags set, a changed setup name is only noted and the lines after it are still read.
  Parse(s.bytes(), 0, 0);
  EXPECT_STREQ(g_Prompts[15].text, "OTHER");
  EXPECT_EQ(g_PageStore.PageFile().setupNameChanged, 1);
  EXPECT_STREQ(g_Prompts[65].text, "Music");
  EXPECT_STREQ(g_Prompts[31].text, "D:\\FOLDER");
}

}  // namespace
