#include "render/page/crawl_height_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/frame/virtual_frame_buffer.h"
#include "render/page/error_list.h"
#include "support/page_store_fixture.h"

namespace {

class CrawlHeightCheckTest : public testing_support::PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    g_PageType = 5;
    TextLine* line = g_PageStore.GetLine(0);
    // The line's own row counts too: 30 + 10 + 1 = 41.
    line->extentAbove = 30, line->extentBelow = 10;  // 41 rows drawn
  }
  void TearDown() override {
    g_CrawlHeightLimit = CrawlHeightLimit{};
    // A check without a limit ends any flashing, so the next test starts afresh.
    CheckCrawlHeight(0);
    PageStoreTest::TearDown();
  }
};

TEST_F(CrawlHeightCheckTest, TheBoundingRowsFlashWhileTheCrawlIsTooHigh) {
  EXPECT_FALSE(CheckCrawlHeight(0)) << "no limit set";
  g_CrawlHeightLimit = {100, 130};  // 31 rows allowed
  ASSERT_TRUE(CheckCrawlHeight(1000));
  ASSERT_EQ(g_ErrorMessageCount, 1);
  EXPECT_STREQ(ErrorListEntry(0),
               "You have exceeded the maximum allowable\nheight of a crawl. The area between the\nFlashing line(s) "
               "denote the crawl height\nlimitations.");
  EXPECT_EQ(g_CrawlLimitBands[0][0], 100);
  EXPECT_EQ(g_CrawlLimitBands[0][1], 100);
  EXPECT_EQ(g_CrawlLimitBands[1][0], 130);
  EXPECT_EQ(g_CrawlLimitBands[1][1], 130);
  const uint32_t first = g_CrawlLimitBandColor;
  EXPECT_NE(first, 0u);
  // The colour changes once more than 500 has passed since the last change: 1500 is too early,
  // 1501 changes it, and 2002 changes it back.
  const struct {
    uint32_t time;
    bool same;
  } steps[] = {{1400, true}, {1500, true}, {1501, false}, {1900, false}, {2002, true}};
  for (const auto& s : steps) {
    ASSERT_TRUE(CheckCrawlHeight(s.time));
    EXPECT_EQ(g_CrawlLimitBandColor == first, s.same) << s.time;
  }
  EXPECT_EQ(g_ErrorMessageCount, 1) << "the message comes once";

  g_CrawlHeightLimit = {100, 140};  // 41 rows: it fits
  EXPECT_FALSE(CheckCrawlHeight(3000));
  EXPECT_EQ(g_CrawlLimitBandColor, 0u);
  g_CrawlHeightLimit = {100, 120};
  EXPECT_TRUE(CheckCrawlHeight(3100));
  EXPECT_EQ(g_ErrorMessageCount, 2) << "over again after fitting";
  g_PageType = 6;
  EXPECT_FALSE(CheckCrawlHeight(3200)) << "only crawl pages";
  EXPECT_EQ(g_CrawlLimitBandColor, 0u);
}

}  // namespace
