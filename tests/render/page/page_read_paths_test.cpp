// Reading setup and page files by name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "render/frame/interface_state.h"
#include "render/page/error_list.h"
#include "render/page/prompt_table.h"
#include "support/page_files_fixture.h"
#include "support/page_store_fixture.h"
#include "support/page_stream_builder.h"

namespace {

using testing_support::PageStoreTest;
using testing_support::PageStreamBuilder;
using testing_support::ScratchDrive;

// Points the default folder at a scratch folder and empties both path buffers before and after
// each test, since these globals outlive the test.
class PageReadPathsTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    std::strcpy(g_DefaultDirectory, drive_.Folder().c_str());
    g_PagePath[0] = 0;
    g_WorkingPath[0] = 0;
  }
  void TearDown() override {
    g_PagePath[0] = 0;
    g_WorkingPath[0] = 0;
    PageStoreTest::TearDown();
  }
  static void SetSetupName(const char* name) { std::strcpy(g_Prompts[15].text, name); }
  // As a member it is constructed before SetUp runs, which already asks it for its folder.
  ScratchDrive drive_{"read-paths"};
};

TEST_F(PageReadPathsTest, MissingPageReportsUnlessQuiet) {
  std::strcpy(g_WorkingPath, drive_.Path("NONE.PAG").c_str());
  struct Case {
    int quiet;
    uint32_t flags;
    // Either the quiet argument or the keep-variables flag alone suppresses the report; the return
    // value is -1 in all three cases.
    int reports;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, kParseKeepVariables, 0}};
  for (const Case& c : cases) {
    // Messages add up over the loop, so the difference is compared and not the total.
    const int before = g_ErrorMessageCount;
    EXPECT_EQ(g_PageStore.LoadPageFile(c.quiet, c.flags), -1);
    EXPECT_EQ(g_ErrorMessageCount - before, c.reports) << c.quiet << "/" << c.flags;
  }
}

TEST_F(PageReadPathsTest, APageLeavesCurrentAttributesAndMarksAsTheyWere) {
  PageStreamBuilder page;
  page.RecordLine().Code(1).Word(90).EndLine().Body().Text("Hello").End();
  drive_.Write("P.PAG", page.bytes());
  // The extension .old is replaced by .PAG before the file is opened, and prompt 11 receives the
  // bare name.
  std::strcpy(g_PagePath, drive_.Path("P.old").c_str());
  // The page sets size 90 for its own text. The 40 set here must be back after the read, while the
  // cells keep 90.
  g_Prompts[0].value = 40;
  EXPECT_EQ(g_PageStore.ReadCurrentPage(0, 0), 0);
  EXPECT_EQ(std::string(g_WorkingPath), drive_.Path("P.PAG"));
  EXPECT_STREQ(g_Prompts[11].text, "P");
  EXPECT_EQ(RowText(0), u"Hello");
  EXPECT_EQ(g_PageStore.GetTextObject(0, 0)->size, 90);
  EXPECT_EQ(g_Prompts[0].value, 40);
  EXPECT_EQ(g_PageStore.ChangeMark(0), 0);
}

TEST_F(PageReadPathsTest, ABareSetupNameIsReadFromTheDefaultFolder) {
  PageStreamBuilder setup;
  setup.RecordLine().Code(34).Byte(2).Code(55).TextLine("Q:\\BACK.BMP").EndLine().End();
  drive_.Write("STUDIO.SET", setup.bytes());
  SetSetupName("STUDIO");
  int loads = 0;
  static int* counter;
  // Assigned apart from the declaration, because a static initialiser runs only once and a
  // repeated run would keep the address of an earlier local. The static itself is needed since the
  // lambda captures nothing.
  counter = &loads;
  g_PageReaderLinks.load_background = [](const char*, int) { ++*counter; };
  EXPECT_EQ(g_PageStore.ReadCurrentSetup(0), 0);
  EXPECT_EQ(std::string(g_WorkingPath), drive_.Path("STUDIO.SET"));
  EXPECT_EQ(g_Prompts[17].value, 2);
  EXPECT_STREQ(g_Prompts[65].text, "Audio");
  EXPECT_STREQ(g_Prompts[36].text, "");  // a setup brings no background picture
  EXPECT_EQ(loads, 0);
}

TEST_F(PageReadPathsTest, SetupExtensionComesFromTheFileName) {
  pf::CreateFolder(drive_.Path("my.dir"));
  PageStreamBuilder setup;
  setup.RecordLine().Code(34).Byte(3).EndLine().End();
  drive_.Write("my.dir\\S.SET", setup.bytes());
  // Both the folder and the file name contain a dot. The extension must be cut at the last dot of
  // the file name, giving my.dir\S.SET; a folder's dot does not count.
  SetSetupName(drive_.Path("my.dir\\S.old").c_str());
  EXPECT_EQ(g_PageStore.ReadCurrentSetup(0), 0);
  EXPECT_EQ(std::string(g_WorkingPath), drive_.Path("my.dir\\S.SET"));
  EXPECT_EQ(g_Prompts[17].value, 3);
}

TEST_F(PageReadPathsTest, APageNamingAnotherSetupReadsItAndThePageOnce) {
  // The setup names yet another setup, so the page finds its name changed on
  // every read; it is re-read once, not without end.
  PageStreamBuilder setup;
  setup.RecordLine().Code(51).TextLine("ELSEWHERE").EndLine().RecordLine().Code(34).Byte(1).EndLine().End();
  drive_.Write("NEWS.SET", setup.bytes());
  PageStreamBuilder page;
  page.RecordLine().Code(51).TextLine("NEWS").EndLine().Body().Text("x").End();
  drive_.Write("P.PAG", page.bytes());
  // The current name must differ from the NEWS that the page asks for, otherwise nothing would
  // send the reader to the setup.
  SetSetupName("OLD");
  std::strcpy(g_PagePath, drive_.Path("P").c_str());
  EXPECT_EQ(g_PageStore.ReadCurrentPage(0, kParseStopOnSetupName), 0);
  EXPECT_EQ(g_Prompts[17].value, 1);  // the setup was read
  EXPECT_EQ(RowText(0), u"x");
}

TEST_F(PageReadPathsTest, AnEmptyPagePathClearsThePage) {
  g_PageStore.GetOrAllocateTextObject(2, 2)->code = 'q';
  // An empty path is not an error: the call returns 0 and leaves a cleared page of type 0.
  EXPECT_EQ(g_PageStore.ReadCurrentPage(0, 0), 0);
  EXPECT_EQ(BlocksOf(2), 0);
  EXPECT_EQ(g_Prompts[9].value, 16000);
  EXPECT_EQ(g_PageType, 0);
}

TEST_F(PageReadPathsTest, AReadFailureEndsTheParseWithItsError) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a file whose reads fail";
#endif
  // The drive letter maps to a folder of the Linux process file system, so the path in the working
  // buffer opens normally and only the read fails.
  pf::SetDriveRoot('P', "/proc/self");  // reading the process's own memory at 0 fails
  std::strcpy(g_WorkingPath, "P:\\mem");
  const int before = g_ErrorMessageCount;
  const int32_t result = g_PageStore.LoadPageFile(0, 0);
  // A file that opens but cannot be read gives a positive result, which tells it apart from the -1
  // of a file that is not there.
  EXPECT_GT(result, 0);
  EXPECT_EQ(g_ErrorMessageCount - before, 1);
}

}  // namespace
