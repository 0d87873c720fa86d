// Dispatch by extension, the picture folder fall-back and opening failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "render/frame/picture_import.h"
#include "render/frame/picture_readers.h"
#include "render/page/prompt_table.h"
#include "support/glyphane_state.h"
#include "support/picture_fixtures.h"
#include "support/scratch_folder.h"
#include "support/test_bitmap.h"

using testing_support::GlyphaneStateGuard;

namespace {

class PictureImportTest : public ::testing::Test {
 protected:
  // The two pixels differ so that Read, which samples the second one, can tell a decoded picture
  // from a uniform fill.
  void SetUp() override {
    folder_ = test::ScratchFolder("picture_import");
    fixtures::BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.pixels = {fixtures::Rgb(1, 2, 3), fixtures::Rgb(4, 5, 6)};
    bmp_ = fixtures::MakeBmp(s);
    pf::CreateFolder(folder_ + "\\pics");
  }
  // Returns the full path for use with Read. It checks with EXPECT because the fatal ASSERT macros
  // cannot be used in a function that returns a value.
  std::string Write(const std::string& relative, const fixtures::Bytes& bytes) {
    std::string path = folder_ + "\\" + relative;
    EXPECT_TRUE(pf::WriteWholeFile(path, bytes.data(), bytes.size()));
    return path;
  }
  // ReadPictureFile changes the path in place, so it gets a writable, null-terminated copy. The
  // copy is written back to the caller's string, which lets a test see the upper-cased extension;
  // pixel_ keeps the second pixel because the bitmap dies on return.
  int Read(std::string& path) {
    TestBitmap bmp(1, 2);
    std::vector<char> text(path.begin(), path.end());
    text.push_back('\0');
    int result = ReadPictureFile(text.data(), bmp.target, 0);
    path = text.data();
    pixel_ = bmp.At(0, 1);
    return result;
  }

  GlyphaneStateGuard guard_;
  std::string folder_;
  fixtures::Bytes bmp_;
  uint32_t pixel_ = 0;
};

TEST_F(PictureImportTest, ExtensionChoosesTheReaderAndIsUpperCased) {
  std::string path = Write("logo.bmp", bmp_);
  ASSERT_EQ(Read(path), 0);
  EXPECT_EQ(path.substr(path.size() - 4), ".BMP");
  EXPECT_EQ(pixel_, TestBitmap::Opaque(fixtures::Rgb(4, 5, 6)));
  // A BMP under another reader's extension is that reader's format error.
  std::string wrong = Write("logo.gif", bmp_);
  EXPECT_EQ(Read(wrong), 3);  // not "GIF"
  std::string tga = Write("x.tga", bmp_);
  EXPECT_EQ(Read(tga), 2);
}

TEST_F(PictureImportTest, NoReaderForThePathOpensNothing) {
  for (std::string path : {std::string("C:\\pictures\\logo"), std::string("logo.png"), std::string("")}) {
    SCOPED_TRACE(path);
    // With no reader to choose, the answer is 2, unlike the 1 of a file that cannot be found.
    EXPECT_EQ(Read(path), 2);
  }
}

TEST_F(PictureImportTest, MissingFileIsTriedInThePictureFolder) {
  Write("pics\\logo.BMP", bmp_);
  // The prompt text is global state that the import reads as its fall-back folder. The path below
  // names a folder other than the scratch one, and its base name plus the upper-cased extension
  // gives pics\logo.BMP.
  std::strcpy(GetPromptText(kPictureFolderPrompt), (folder_ + "\\pics").c_str());
  std::string path = "C:\\x\\logo.bmp";
  EXPECT_EQ(Read(path), 0);
  EXPECT_EQ(pixel_, TestBitmap::Opaque(fixtures::Rgb(4, 5, 6)));
  std::string missing = "C:\\x\\other.bmp";
  EXPECT_EQ(Read(missing), 1);
  // A fall-back path past 259 characters is not tried.
  std::string long_name = "C:\\x\\" + std::string(250, 'a') + ".bmp";
  // (Windows itself cannot hold that file; the posix backend can.)
  const std::string long_file = folder_ + "\\pics\\" + std::string(250, 'a') + ".BMP";
  // The file is written where possible so that the failure comes from the length limit and not
  // from absence. Name and extension take 254 characters, and "\pics\" adds 6, which passes 259
  // whatever the scratch folder is called.
  pf::WriteWholeFile(long_file, bmp_.data(), bmp_.size());
  EXPECT_EQ(Read(long_name), 1);
}

// Each backslash starts the name afresh and the first dot after it ends the name, so "logo.v2.bmp"
// yields "logo" and not "logo.v2". In the third string \t is a tab, and the name ends there as
// well. Long names are cut to 256 characters.
TEST(PictureImport, BaseNameStopsAtTheFirstDotAndRestartsAtBackslashes) {
  EXPECT_EQ(ImportBaseName("C:\\pics\\logo.v2.bmp"), "logo");
  EXPECT_EQ(ImportBaseName("logo"), "logo");
  EXPECT_EQ(ImportBaseName("a\\b\\c\td.bmp"), "c");
  EXPECT_EQ(ImportBaseName(std::string(300, 'z') + ".bmp").size(), 256u);
}

}  // namespace
