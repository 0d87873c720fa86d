// Exports called before any initialisation: the neutral value, nothing touched.
#include <gtest/gtest.h>

#include "render/frame/exported_interface.h"
#include "render/frame/interface_state.h"
#include "render/page/error_list.h"

namespace {

namespace g = glyphane;

// Nothing here resets the library, so the test holds only in a process where no earlier test has
// initialised it.
TEST(ExportsBeforeInit, PageRenderAndQueryExportsAreNeutral) {
  // Filled with values that no call would produce by clearing, so a write to the caller's memory
  // shows up in the checks at the end.
  ScreenRect rect = {7, 7, 7, 7};
  PageInfo info = {9, 9, 9, 9, 9};
  EXPECT_EQ(g::GetBitmapData(), nullptr);
  EXPECT_EQ(g::GetBitmapHeader(), nullptr);
  EXPECT_EQ(g::GetUnscaledScanline(0), nullptr);
  EXPECT_EQ(g::CompositeBackgroundColor(0xFF0000FFu), nullptr);
  EXPECT_EQ(g::GetBackgroundColor(), 0u);
  EXPECT_EQ(g::GetBackgroundImageWindow(&rect), 0);
  EXPECT_EQ(g::GetVideoWindowPosition(&rect), 0);
  EXPECT_EQ(g::GetCrawlDirection(), 0);
  // The page calls answer -1, not 0, because 0 is their success value.
  EXPECT_EQ(g::ReadPageFile("A.PAG", 0, &info), -1);
  EXPECT_EQ(g::RenderPageFile("A.PAG", &info), -1);
  EXPECT_EQ(g::RenderBufferedData(nullptr), -1);
  EXPECT_EQ(g::RenderChangedValues(&rect), 0);
  EXPECT_EQ(g::DumpRollScans(5), 0);
  EXPECT_EQ(g::DumpCrawlScans(5), 0);
  EXPECT_EQ(g::ChangeVariableValue("A", "B"), 0);
  EXPECT_EQ(g::ReadNewSetupFile("A.SET"), -1);
  EXPECT_NE(g::WriteNewSetupFile("A.SET"), 0);
  EXPECT_EQ(g::ResizeRenderor(576, 720, 17), 0);
  EXPECT_EQ(g::SetImageDimensions(100, 100), 0);
  EXPECT_EQ(g::TerminateTR(), 0);
  EXPECT_EQ(rect.left, 7);
  EXPECT_EQ(info.page_type, 9);
  // The refused page reads must not leave a path or a change mark behind, or a later bitmap
  // request would act on them.
  EXPECT_EQ(g_PagePath[0], '\0');
  EXPECT_EQ(g_PageChanged, 0);
}

// These exports read tables that have contents from the start. Lookups without an entry end in
// null or -1, even for a negative face number.
TEST(ExportsBeforeInit, AccessorsWork) {
  EXPECT_EQ(g::GetPromptValue(0), 32);
  EXPECT_STREQ(g::GetPromptString(10), "WIPE TOP TO BOTTOM");
  EXPECT_STREQ(g::PrepareTextFX(), "Text Effects Not Supported");
  EXPECT_STREQ(g::RenderTextFX(), "Text Effects Not Supported");
  EXPECT_EQ(g::PageHasTextFX(), 0);
  EXPECT_EQ(g::GetFaceFilename(0), nullptr);
  EXPECT_EQ(g::GetTypefaceName(26), nullptr);
  EXPECT_EQ(g::GetNextUsedFace(-5), -1);
  EXPECT_EQ(g::GetErrorMessageCount(), 0);
  EXPECT_NE(g::GetDefaultDirectory(), nullptr);
}

}  // namespace
