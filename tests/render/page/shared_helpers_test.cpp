/*
 * Covers small helpers that pages share: building a page's file path from two prompts, dividing
 * colours by alpha, filling a row from a pattern, integer square roots and copying text and names.
 * Most checks sit at the limits, where text is cut, a divisor would be 0 or a result would
 * overflow. The path tests change global prompt texts and therefore hold a state guard.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/frame/interface_state.h"
#include "render/page/page_path.h"
#include "render/page/pixel_utilities.h"
#include "render/page/prompt_table.h"
#include "render/page/text_copy.h"
#include "support/glyphane_state.h"

namespace {

TEST(BuildPagePath, JoinsFolderNameAndExtension) {
  testing_support::GlyphaneStateGuard guard;
  const struct { const char* folder; const char* name; const char* path; } cases[] = {
      {"C:\\", "NEWS", "C:\\NEWS.PAG"},
      {"C:\\PAGES", "NEWS", "C:\\PAGES\\NEWS.PAG"},
      {"", "NEWS", "NEWS.PAG"},
      {"ABC", "X", "ABCX.PAG"},
  };
  for (const auto& c : cases) {
    std::strcpy(GetPromptText(12), c.folder);
    std::strcpy(GetPromptText(11), c.name);
    BuildPagePath();
    EXPECT_STREQ(g_WorkingPath, c.path);
  }
}

TEST(BuildPagePath, OverlongPartsAreCutToTheBuffer) {
  testing_support::GlyphaneStateGuard guard;
  std::memset(GetPromptText(12), 'f', 263);
  std::memset(GetPromptText(11), 'n', 263);
  BuildPagePath();
  EXPECT_EQ(std::strlen(g_WorkingPath), static_cast<size_t>(kPathChars - 1));
  std::memset(GetPromptText(12), 'f', 200);
  GetPromptText(12)[200] = '\0';
  BuildPagePath();
  std::string path = g_WorkingPath;
  EXPECT_EQ(path.size(), static_cast<size_t>(kPathChars - 1));
  // The name is still 263 characters long, so it fills what the folder and the separator leave.
  EXPECT_EQ(path[200], '\\');
}

TEST(UnpremultiplyPixels, DividesByAlpha) {
  std::vector<uint8_t> px = {64, 64, 64, 128, 9, 9, 9, 0, 9, 9, 9, 255, 200, 10, 0, 100};
  UnpremultiplyPixels(px.data(), 4);
  // Results are rounded down and capped: 64 * 255 / 128 = 127 and 200 * 255 / 100 = 510, so 255.
  // Pixels with alpha 0 stay as they are, which avoids dividing by 0.
  const std::vector<uint8_t> want = {127, 127, 127, 128, 9, 9, 9, 0, 9, 9, 9, 255, 255, 25, 0, 100};
  EXPECT_EQ(px, want);
}

TEST(FillPatternPixels, RepeatsOrMirrors) {
  const uint8_t pattern[] = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};  // step 4
  auto firsts = [&](bool mirror, int count) {
    std::vector<uint8_t> out(3 * 8);
    FillPatternPixels(out.data(), 8, pattern, count, 4, mirror);
    std::vector<int> v;
    // The output has 3 bytes a pixel while the pattern has 4, so the two advance at different
    // rates.
    for (size_t i = 0; i < out.size(); i += 3) v.push_back(out[i]);
    return v;
  };
  EXPECT_EQ(firsts(false, 3), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2}));
  // Mirroring does not repeat the end pixels: three colours give a period of four, 1 2 3 2.
  EXPECT_EQ(firsts(true, 3), (std::vector<int>{1, 2, 3, 2, 1, 2, 3, 2}));
  // A single colour has no way back to mirror and must simply repeat.
  EXPECT_EQ(firsts(true, 1), (std::vector<int>(8, 1)));
}

TEST(IntegerSquareRoot, LargestRootNotAbove) {
  // 65535 is the largest root possible, as 65536 squared no longer fits in 32 bits.
  const struct { uint32_t v, r; } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {99, 9}, {0xFFFFFFFFu, 0xFFFF}};
  for (const auto& c : cases) EXPECT_EQ(IntegerSquareRoot(c.v), c.r) << c.v;
}

TEST(CopyText, StrncpySemantics) {
  char buf[8];
  std::memset(buf, 'z', sizeof buf);
  CopyText(buf, "ab", 6);
  // The text is padded with zeros up to the six bytes given, and nothing after them is touched.
  EXPECT_EQ(std::string(buf, 8), std::string("ab\0\0\0\0zz", 8));
  CopyText(buf, "abcdefgh", 6);
  // Text that fills the length gets no terminator, so the buffer is compared by its bytes.
  EXPECT_EQ(std::string(buf, 8), std::string("abcdef\0\0zz", 8).substr(0, 6) + "zz");
}

TEST(CopyTextTerminated, CutsAndReports) {
  char buf[4];
  EXPECT_TRUE(CopyTextTerminated(buf, "abc", sizeof buf));
  EXPECT_STREQ(buf, "abc");
  // Four characters and the terminator need five bytes; the text is cut to three and false reports
  // the cut.
  EXPECT_FALSE(CopyTextTerminated(buf, "abcd", sizeof buf));
  EXPECT_STREQ(buf, "abc");
  // A null source counts as empty text and not as a failure.
  EXPECT_TRUE(CopyTextTerminated(buf, nullptr, sizeof buf));
  EXPECT_STREQ(buf, "");
}

TEST(CopyFaceName, ShortOrLongName) {
  std::vector<unsigned char> header(200, 0);
  std::memcpy(header.data(), "SHORT NAME", 10);
  char name[260];
  CopyFaceName(name, header.data());
  EXPECT_STREQ(name, "SHORT NAME");
  // The value at 32 counts words of two bytes, so 40 puts the long name at byte 80; with 0 there,
  // the name at the start is used.
  header[32] = 40;  // long name 40 words (80 bytes) in
  std::memcpy(header.data() + 80, "A Much Longer Typeface Name", 27);
  CopyFaceName(name, header.data());
  EXPECT_STREQ(name, "A Much Longer Typeface Name");
}

}  // namespace
