// Records 64-255 of the page stream, with the reader's outside calls recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/frame/color_spread.h"
#include "render/frame/video_format.h"
#include "render/page/page_margins.h"
#include "render/page/prompt_table.h"
#include "render/page/text_block_list.h"
#include "support/page_store_fixture.h"
#include "support/page_stream_builder.h"

namespace {

using testing_support::PageStoreTest;
using testing_support::PageStreamBuilder;
using testing_support::RecordBodyBuilder;

// Collects what the reader hands to its outside links. The pool works as a simple stack of bytes:
// data is written at pool_used, and a commit moves that mark forward.
struct Seen {
  std::vector<PageBoxSpec> boxes;
  std::vector<PageVideoWindowSpec> windows;
  std::vector<int> styles;
  std::vector<int> adopted_slots;
  std::vector<int32_t> adopted_words;
  std::vector<int32_t> commits;
  // The parentheses matter: braces around 4096 would ask for a single element of that value and
  // not for 4096 bytes.
  std::vector<uint8_t> pool = std::vector<uint8_t>(4096);
  int32_t pool_used = 0;
};
// A static inside a function lets the link lambdas reach the record without capturing anything.
Seen& seen() {
  static Seen s;
  return s;
}

// Replaces the reader's links with recorders and fixes the frame at 720 by 576, on which the
// expected edges and scaled values depend.
class PageRecordsTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    // The record is static and survives from test to test, so it starts afresh here, with an empty
    // pool.
    seen() = Seen();
    g_ScreenLines = 576;
    g_ScreenColumns = 720;
    g_PixelWidth = 16;
    g_PageMargins = PageMargins();
    g_PageReaderLinks.color_box_count = [] { return static_cast<int>(seen().boxes.size()); };
    g_PageReaderLinks.add_color_box = [](const PageBoxSpec& b) { seen().boxes.push_back(b); };
    g_PageReaderLinks.clear_color_boxes = [] { seen().boxes.clear(); };
    g_PageReaderLinks.set_video_window = [](const PageVideoWindowSpec& w) { seen().windows.push_back(w); };
    g_PageReaderLinks.capture_style = [](int n) { seen().styles.push_back(n); };
    // Hands out the next free byte and the room left without claiming it. Space counts as used
    // only after pool_commit, so a record given up midway takes nothing.
    g_PageReaderLinks.pool_free = [](int32_t* free_bytes) {
      *free_bytes = static_cast<int32_t>(seen().pool.size()) - seen().pool_used;
      return seen().pool.data() + seen().pool_used;
    };
    g_PageReaderLinks.pool_commit = [](int32_t n) {
      seen().commits.push_back(n);
      seen().pool_used += n;
    };
    g_PageReaderLinks.adopt_slot_data = [](int slot, uint8_t*, int32_t words, bool) {
      seen().adopted_slots.push_back(slot);
      seen().adopted_words.push_back(words);
    };
  }
  // Parses one record inside a record line, followed by a slant setting that
  // shows the stream went on after it.
  void ParseRecord(int code, const std::vector<uint8_t>& body, bool extend = false, uint32_t flags = 0) {
    PageStreamBuilder s;
    s.RecordLine().Record(code, body);
    if (extend) s.Byte(0xEE);  // a byte past the record is ignored in the record line
    s.Code(3).Byte(9).EndLine().End();
    // Cleared first, so a 9 afterwards can only come from the setting behind this record. A record
    // read too short or too long would put the stream out of step and lose it.
    g_Prompts[2].value = 0;
    ASSERT_EQ(Parse(s.bytes(), 0, flags), 0);
    EXPECT_EQ(g_Prompts[2].value, 9) << "record " << code << " did not consume its length";
  }
};

TEST_F(PageRecordsTest, BoxesShortAndLongForms) {
  RecordBodyBuilder short_box;
  // The words are top, left, height and width. Bottom is 10 + 5 - 1 = 14; right would be 20 + 800
  // - 1 = 819 and is cut to 719. This form carries no opacity or fill, so both become 255.
  short_box.Word(10).Word(20).Word(5).Word(800);
  for (int i = 0; i < 4; ++i) short_box.Byte(i).Byte(i).Byte(i).Byte(i);
  ParseRecord(66, short_box);
  ASSERT_EQ(seen().boxes.size(), 1u);
  EXPECT_EQ(seen().boxes[0].bottom, 14);
  EXPECT_EQ(seen().boxes[0].right, 719);  // limited to the frame
  EXPECT_EQ(seen().boxes[0].topLeft.opacity, 255);
  EXPECT_EQ(seen().boxes[0].topLeft.fill, 255);

  RecordBodyBuilder long_box;
  long_box.Word(0).Word(0).Word(1).Word(1);
  // The long form adds a fifth byte to each corner for opacity, so the last corner gets 100 + 3 =
  // 103. One closing byte gives the fill.
  for (int i = 0; i < 4; ++i) long_box.Byte(1).Byte(2).Byte(3).Byte(4).Byte(100 + i);
  long_box.Byte(66);
  ParseRecord(66, long_box);
  ASSERT_EQ(seen().boxes.size(), 1u);  // every stream starts with an empty list
  EXPECT_EQ(seen().boxes[0].bottomRight.opacity, 103);
  EXPECT_EQ(seen().boxes[0].bottomRight.fill, 66);

  RecordBodyBuilder band;
  // A band has only top and height, 100 + 50 - 1 = 149, and spans the frame's full width. Its two
  // colours are four bytes each, the second for the bottom edge with the lowest byte first.
  band.Word(100).Word(50).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(6).Byte(7).Byte(8);
  PageStreamBuilder s;
  s.RecordLine();
  // One record more than the list takes: the 33rd is dropped and the first 32 stay.
  for (int i = 0; i < 33; ++i) s.Record(65, band);
  s.EndLine().End();
  Parse(s.bytes());
  ASSERT_EQ(seen().boxes.size(), 32u);
  EXPECT_EQ(seen().boxes[0].top, 100);
  EXPECT_EQ(seen().boxes[0].bottom, 149);
  EXPECT_EQ(seen().boxes[0].left, 0);
  EXPECT_EQ(seen().boxes[0].right, 719);
  EXPECT_EQ(uint32_t(seen().boxes[0].bottomLeft.color), 0x08070605u);
}

TEST_F(PageRecordsTest, StylesTextBlocksAndY) {
  // Style numbers run from 1 to 60. Both 61 and 0 are ignored, but their records are still
  // consumed.
  ParseRecord(67, PageStreamBuilder::Words({61}));
  ParseRecord(67, PageStreamBuilder::Words({0}));
  EXPECT_TRUE(seen().styles.empty());
  ParseRecord(67, PageStreamBuilder::Words({60}));
  EXPECT_EQ(seen().styles, std::vector<int>{60});
  EXPECT_EQ(g_PageStore.PageFile().stylesChanged, 1);

  RecordBodyBuilder short_y;
  short_y.Word(3).Byte(0).Byte(0).Byte(1);
  ParseRecord(70, short_y);  // L = 5: nothing
  EXPECT_EQ(g_PageStore.PageFile().newLineY, 0);
  RecordBodyBuilder y;
  // 40000 does not fit a signed 16-bit value, so this also shows that y is kept in 32 bits.
  y.Word(3).Long(40000);
  ParseRecord(70, y);
  EXPECT_EQ(g_PageStore.PageFile().newLineY, 40000);
  EXPECT_EQ(g_PageStore.GetLine(0)->y, 40000);
  EXPECT_EQ(g_PageStore.GetLine(0)->blockId, 3);

  // Block number 1025 is refused and the count stays 1. Number 3 below is accepted and raises the
  // count to 3.
  ParseRecord(197, RecordBodyBuilder().Word(1025).Byte(0));
  EXPECT_EQ(g_TextBlockList.GetCount(), 1);
  ParseRecord(197, RecordBodyBuilder().Word(3).Byte(2).Word(0x8001).Text("ab"));
  EXPECT_EQ(g_TextBlockList.GetCount(), 3);
  // The block list is global, so its count is put back for the tests that follow.
  g_TextBlockList.SetCount(1);
}

TEST_F(PageRecordsTest, TextAreaSetsMarginsAndScaling) {
  ParseRecord(72, PageStreamBuilder::Words({10, 20, 30, 40, 0, 720}));
  EXPECT_EQ(g_PageMargins.top, 48);  // file rows 0: not in force, margins kept
  PageStreamBuilder s;
  // The last two words are the file's own rows and columns. Rows scale by 576 / 288 and columns by
  // 720 / 360, so 100, 200, 90 and 360 become 200, 400, 180 and 720.
  s.RecordLine().Record(72, PageStreamBuilder::Words({100, 200, 90, 360, 288, 360})).EndLine();
  // The size comes after the text area in the stream, because a setting is scaled by the area
  // already in force when it is read.
  s.RecordLine().Code(1).Word(50).EndLine().End();
  Parse(s.bytes());
  EXPECT_EQ(g_PageMargins.top, 200);
  EXPECT_EQ(g_PageMargins.bottom, 400);
  EXPECT_EQ(g_PageMargins.left, 180);
  EXPECT_EQ(g_PageMargins.right, 720);
  EXPECT_EQ(g_Prompts[0].value, 100);  // character size scaled by 576 / 288
}

TEST_F(PageRecordsTest, VideoWindowGroups) {
  RecordBodyBuilder group1;
  // The first group alone, one byte and four words, is a complete record and is enough to set the
  // window.
  group1.Byte(9).Word(10).Word(20).Word(30).Word(40);
  ParseRecord(73, group1);
  ASSERT_EQ(seen().windows.size(), 1u);
  EXPECT_EQ(seen().windows[0].mode, 1);
  EXPECT_EQ(seen().windows[0].keepAspect, 1);
  EXPECT_EQ(seen().windows[0].right, 40);
  EXPECT_EQ(g_Prompts[69].value, 9);
  RecordBodyBuilder all = group1;
  // The longer record repeats the first group and adds more; the last of the added words, 4,
  // arrives in prompt 73.
  all.Word(1).Word(2).Word(3).Word(4).Fill(12, 7);
  ParseRecord(73, all);
  EXPECT_EQ(g_Prompts[73].value, 4);
  EXPECT_EQ(g_Prompts[74].changed, -1);
}

TEST_F(PageRecordsTest, SpreadForms) {
  RecordBodyBuilder corners;
  corners.Word(0x8003);
  // The fourth byte of a corner is stored inverted: 5 becomes 255 - 5 = 250.
  for (int i = 0; i < 4; ++i) corners.Byte(10).Byte(20).Byte(30).Byte(5).Byte(0);
  ParseRecord(196, corners);
  EXPECT_EQ(g_ColorSpreads[3].kind, kSpreadFourCorners);
  EXPECT_EQ(g_ColorSpreads[3].topLeft.a, 250);
  EXPECT_EQ(g_ColorSpreads[3].topLeft.opacity, 255);

  ParseRecord(196, RecordBodyBuilder().Word(0x8003).Fill(8, 1));  // L = 10: left cleared
  EXPECT_EQ(g_ColorSpreads[3].kind, 0);
  EXPECT_EQ(g_ColorSpreads[3].flags, 0);

  // A key form claiming 40 keys keeps 16 and skips the rest.
  RecordBodyBuilder keys;
  // The count byte claims 40 keys of seven bytes. All 280 bytes must be passed over, though only
  // the first 16 keys are stored; the last of these has position 15 * 100 = 1500.
  keys.Word(5).Long(-7).Byte(40);
  for (int i = 0; i < 40; ++i) keys.Word(i * 100).Byte(i).Byte(0).Byte(0).Byte(0).Byte(0);
  ParseRecord(196, keys);
  EXPECT_EQ(g_ColorSpreads[5].keyCount, 16);
  EXPECT_EQ(uint16_t(g_ColorSpreads[5].keys[15].position), 1500);
  EXPECT_EQ(int32_t(g_ColorSpreads[5].slope), -7);
  EXPECT_EQ(g_ColorSpreads[5].keyLength, 65535);
  // Spread number 64 is not stored anywhere; the check is that the stream goes on after the
  // record.
  ParseRecord(196, RecordBodyBuilder().Word(64).Fill(30, 0));
}

TEST_F(PageRecordsTest, ImageRecordsAreCheckedAgainstTheirLength) {
  ParseRecord(193, RecordBodyBuilder().Word(8).Fill(40, 1));
  EXPECT_TRUE(seen().adopted_slots.empty());
  // Slot 2 is handed over as slot 27, and the 40 bytes are counted as 20 words of 16 bits. Slot 8
  // above is out of range and is never handed over.
  ParseRecord(193, RecordBodyBuilder().Word(2).Fill(40, 1));
  EXPECT_EQ(seen().adopted_slots, std::vector<int>{27});
  EXPECT_EQ(seen().adopted_words, std::vector<int32_t>{20});
  ParseRecord(193, RecordBodyBuilder().Word(2).Fill(5000, 1));  // larger than the pool
  EXPECT_EQ(seen().adopted_slots.size(), 1u);

  // Record 199 with a 20-byte header: the 4 extra bytes are passed over.
  RecordBodyBuilder logo;
  logo.Word(3).Le16(20).Le16(1).Le16(12).Le16(34).Le32(4).Le32(0).Fill(4, 0xAA).Fill(8, 0x55);
  seen() = Seen();
  // Run again on an emptied record so that the pool starts at offset 0 and the block can be read
  // from its first byte.
  SetUp();
  ParseRecord(199, logo);
  ASSERT_EQ(seen().adopted_slots, std::vector<int>{35});
  const uint8_t* block = seen().pool.data();
  // The size is counted in 16-bit words: a 72-byte block header and 8 bytes of data make 80 bytes,
  // or 40 words. The data at offset 72 must begin with 0x55, not with the 0xAA of the longer
  // header.
  EXPECT_EQ(block[16], (8 + 72) / 2);
  EXPECT_EQ(block[20], 12);
  EXPECT_EQ(block[48], 4 + 12);
  EXPECT_EQ(block[52], 34);
  EXPECT_EQ(block[72], 0x55);
  // A run-list length beyond the record is skipped.
  RecordBodyBuilder lying;
  // The largest signed 32-bit length: a check that first added a header size to it would overflow,
  // so it has to be compared with what remains of the record.
  lying.Word(3).Le16(16).Le16(1).Le16(1).Le16(1).Le32(0x7FFFFFFF).Le32(0).Fill(8, 0);
  ParseRecord(199, lying);
  EXPECT_EQ(seen().adopted_slots.size(), 1u);
  // Record 194 whose face header claims more than the record holds is skipped.
  RecordBodyBuilder old_logo;
  // The face header claims 1000 while the whole body has only 80 bytes.
  old_logo.Word(2).Fill(16, 0).Le32(1000).Fill(28, 0).Fill(20, 0).Fill(10, 0);
  ParseRecord(194, old_logo);
  EXPECT_EQ(seen().adopted_slots.size(), 1u);
}

TEST_F(PageRecordsTest, UninterpretedRangesAreSkippedWhole) {
  ParseRecord(150, RecordBodyBuilder().Fill(5, 1));
  // 300 bytes is more than one length byte could express, so the longer length has to be honoured
  // here.
  ParseRecord(255, RecordBodyBuilder().Fill(300, 1));
  ParseRecord(80, RecordBodyBuilder().Fill(3, 1));
  ParseRecord(71, RecordBodyBuilder().Fill(10, 1));
}

TEST_F(PageRecordsTest, PageVariablesExpandOrStayCodes) {
  RecordBodyBuilder body;
  // The body holds an alignment byte, then the name and the value, each ended by byte 10.
  body.Byte(2).Text("Team").Byte(10).Text("Lions").Byte(10);
  PageStreamBuilder s;
  s.Body().Text("A").RecordLine().Record(75, body).EndLine().Text("B").End();
  Parse(s.bytes(), 0, 0);
  EXPECT_EQ(RowText(0), u"ALionsB");
  EXPECT_EQ(g_PageStore.GetLine(0)->pendingAlign, 2);
  Parse(s.bytes(), 0, kParseKeepVariables);
  // With the flag the row holds one substitution code in place of the five letters, so the value
  // can still be exchanged by name afterwards.
  EXPECT_EQ(RowText(0), std::u16string({u'A', char16_t(kFirstSubstitutionCode), u'B'}));
  EXPECT_EQ(SetSubstitutionValue(u"Team", u"Bears"), 1);

  RecordBodyBuilder nameless;
  // The value is empty, so the name itself is shown in its place.
  nameless.Byte(0).Text("Host").Byte(10).Byte(10);
  PageStreamBuilder t;
  t.Body().RecordLine().Record(75, nameless).EndLine().End();
  Parse(t.bytes(), 0, 0);
  EXPECT_EQ(RowText(0), u"Host");
}

TEST_F(PageRecordsTest, FileVariableNamesKeepTheFirst100Bytes) {
  RecordBodyBuilder body;
  // No byte 10 ends this name, so the record's length is its only end. The 20 bytes beyond the
  // first 100 must still be consumed, which the slant setting behind the record proves.
  body.Byte(0).Text(std::string(120, 'n'));
  PageStreamBuilder s;
  s.Body().RecordLine().Record(74, body).Code(3).Byte(9).EndLine().End();
  Parse(s.bytes(), 0, 0);
  EXPECT_EQ(std::u16string(GetSubstitutionSlot(kFirstSubstitutionCode)->name), std::u16string(100, u'n'));
  EXPECT_EQ(g_Prompts[2].value, 9);
}

}  // namespace
