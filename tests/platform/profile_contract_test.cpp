// Profile files: a table of the cases that trip implementations up. Runs
// against the real GetPrivateProfileString family (win32, under wine) and
// against our posix reader, which must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "support/scratch_folder.h"

namespace {

using std::string;

// Shared by several tests, so a change to one line can move the expected counts in others, such as
// the 28 units of section names or the 57 of Alpha's keys. [ALPHA] repeats [Alpha] in another
// case, Gamma holds no keys, and the line ends change from CRLF to LF near the end.
const char kMain[] =
    "; leading comment\r\n"
    "[Alpha]\r\n"
    "Key1=Value1\r\n"
    "  key2  =   spaced value   \r\n"
    "Quoted=\"  in quotes  \"\r\n"
    "Single='single'\r\n"
    "Half=\"half\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";comment=not a key\r\n"
    "Equals=a=b\r\n"
    "Tabbed\t=\tt v\t\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "\r\n"
    "[beta]\r\n"
    "b1=x\r\n"
    "[ALPHA]\r\n"
    "Key1=later section\r\n"
    "only=in second\r\n"
    "[Gamma]\r\n"
    "\n"
    "[Unix]\n"
    "lf=line feeds only\n"
    "last=no line end";

// SetUp writes main.ini anew before each test, so tests that write to it do not disturb those that
// read it.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::ScratchFolder("profile_contract");
    // The literal's closing NUL is taken off, or it would become the last byte of the file.
    main_ = Make("main.ini", string(kMain, sizeof kMain - 1));
  }
  // A failed write is reported but the path is still returned: ASSERT cannot be used in a function
  // that returns a value. The bytes come with their own length, so UTF-16 text with NULs is
  // written whole.
  string Make(const string& name, const string& bytes) {
    const string path = pf::PathJoin(folder_, name);
    EXPECT_TRUE(pf::WriteWholeFile(path, bytes.data(), bytes.size()));
    return path;
  }
  string Path(const string& name) const { return pf::PathJoin(folder_, name); }

  string folder_, main_;
};

struct ValueCase {
  const char* section;
  const char* key;
  const char* def;
  // Passed on as the buffer size; the buffers that take these cases hold 64, so no case may ask
  // for more.
  uint32_t size;
  const char* want;  // the buffer up to its first NUL
  uint32_t ret;
};

TEST_F(Profile, ReadsValuesAsWindowsDoes) {
  // Quotes come off before the value is cut: Quoted at size 6 gives two blanks, "in" and one
  // blank, 5 characters and no quote mark.
  const ValueCase cases[] = {
      {"Alpha", "Key1", "d", 64, "Value1", 6},
      {"alpha", "KEY1", "d", 64, "Value1", 6},             // names without case
      {"Alpha", "key2", "d", 64, "spaced value", 12},      // trimmed both sides
      {"Alpha", "Tabbed", "d", 64, "t v", 3},              // tabs are blanks too
      {"Alpha", "Quoted", "d", 64, "  in quotes  ", 13},   // quotes dropped, inside kept
      {"Alpha", "Single", "d", 64, "single", 6},
      {"Alpha", "Half", "d", 64, "\"half", 5},             // one quote stays
      {"Alpha", "Empty", "d", 64, "", 0},                  // present and empty: not the default
      {"Alpha", "NoEquals", "d", 64, "d", 1},              // a line without '=' has no value
      {"Alpha", "Equals", "d", 64, "a=b", 3},              // split at the first '='
      {"Alpha", "Dup", "d", 64, "first", 5},               // first of two keys
      {"ALPHA", "Key1", "d", 64, "Value1", 6},             // first of two sections
      {"ALPHA", "only", "d", 64, "d", 1},                  // ...whose keys alone count
      {"Unix", "lf", "d", 64, "line feeds only", 15},
      {"Unix", "last", "d", 64, "no line end", 11},
      {"Alpha", "missing", "fallback", 64, "fallback", 8},
      {"Alpha", "missing", "fallback  ", 64, "fallback", 8},  // default's trailing blanks dropped
      {"Alpha", "missing", nullptr, 64, "", 0},
      {"Nowhere", "Key1", "fallback", 64, "fallback", 8},
      {"Gamma", "Key1", "fallback", 64, "fallback", 8},
      // Truncation: size - 1 characters and size - 1 returned.
      {"Alpha", "Key1", "d", 7, "Value1", 6},
      {"Alpha", "Key1", "d", 6, "Value", 5},
      {"Alpha", "Key1", "d", 1, "", 0},
      {"Alpha", "missing", "fallback", 4, "fal", 3},
      {"Alpha", "Quoted", "d", 64, "  in quotes  ", 13},
      {"Alpha", "Quoted", "d", 6, "  in ", 5},
  };
  for (const ValueCase& c : cases) {
    char buf[64];
    // The fill makes a forgotten NUL show: without one, X's would follow the value in the
    // comparison.
    std::memset(buf, 'X', sizeof buf);
    const uint32_t ret = pf::ProfileGetString(c.section, c.key, c.def, buf, c.size, main_.c_str());
    EXPECT_EQ(ret, c.ret) << c.section << "/" << c.key << " size " << c.size;
    EXPECT_EQ(string(buf), c.want) << c.section << "/" << c.key << " size " << c.size;
  }
}

struct ListCase {
  const char* section;  // nullptr: section names
  uint32_t size;
  // Built with an explicit length, because a plain literal would end at the first NUL.
  string want;          // the whole buffer that matters, NULs included
  // A full list counts each entry with its NUL but not the one that closes the list: "b1" gives 3.
  // The default in place of a list counts its letters alone, 7.
  uint32_t ret;
};

// Lists are compared up to the NUL after the returned count. Windows also
// writes a second NUL after a cut list; wine's narrow functions leave that last
// unit alone, so it is not compared (our backend writes it).
void ExpectList(uint32_t ret, const char* buf, const ListCase& c, const char* what) {
  EXPECT_EQ(ret, c.ret) << what << " size " << c.size;
  // Takes one unit past the count. For the section names cut at size 10 that is 9 units: Alpha,
  // NUL, be, NUL; the tenth is left out.
  EXPECT_EQ(string(buf, ret + 1), c.want.substr(0, c.ret + 1)) << what << " size " << c.size;
}

TEST_F(Profile, ListsSectionsAndKeysDoubleNulTerminated) {
  // A result of size - 2 does not prove a cut: BETA at size 4 is cut and returns 2, while at size
  // 5 the whole list fits and returns 3, which is size - 2 as well.
  const ListCase cases[] = {
      {nullptr, 200, string("Alpha\0beta\0ALPHA\0Gamma\0Unix\0\0", 29), 28},
      {"BETA", 200, string("b1\0\0", 4), 3},
      // Duplicates listed, a line without '=' and comments left out.
      {"Alpha", 200, string("Key1\0key2\0Quoted\0Single\0Half\0Empty\0Equals\0Tabbed\0Dup\0Dup\0\0", 58), 57},
      // An empty key list gives the default instead.
      {"Nowhere", 200, string("default\0", 8), 7},
      {"Gamma", 200, string("default\0", 8), 7},
      // Cut lists return size - 2.
      {nullptr, 10, string("Alpha\0be\0\0", 10), 8},
      {"BETA", 4, string("b1\0\0", 4), 2},  // an exact fit counts as cut
      {"BETA", 5, string("b1\0\0", 4), 3},
      {nullptr, 2, string("\0\0", 2), 0},
  };
  for (const ListCase& c : cases) {
    char buf[200];
    std::memset(buf, 'X', sizeof buf);
    const uint32_t ret = pf::ProfileGetString(c.section, nullptr, "default", buf, c.size, main_.c_str());
    ExpectList(ret, buf, c, c.section ? c.section : "(sections)");
  }
}

TEST_F(Profile, OddLinesReadAsWindowsReadsThem) {
  const string path = Make("odd.ini",
                           "top=level\r\n"          // before any header: the nameless section
                           "[ Spaced ]\r\nk=1\r\n"   // header names are trimmed
                           "[Sec]\r\n k k = v v \r\nq='single'\r\n=noname\r\n"
                           " [Indented]\r\ni=2\r\n"
                           "[Trail] junk\r\nt=3\r\n"  // text after ']' is ignored
                           "[Brk\r\nb=4\r\n"          // no ']': an ordinary line of [Trail]
                           "[a]b]\r\nab=5\r\n"        // the name runs to the last ']'
                           "[]\r\nempty=6\r\n"
                           "[Sec]\r\nsecond=7\r\n");
  // Blanks around the caller's names are dropped as well, so " Sec " finds [Sec]. The key under []
  // is not found by the empty section name, which reaches only the lines before the first header.
  // Size 7 for q is left out because results differ there; it has a test of its own below.
  const ValueCase cases[] = {
      {"Spaced", "k", "DEF", 64, "1", 1},       {" Spaced ", "k", "DEF", 64, "1", 1},
      {" Sec ", "k k", "DEF", 64, "v v", 3},    {"Sec", " k k ", "DEF", 64, "v v", 3},
      {"Sec", "", "DEF", 64, "noname", 6},      {"", "top", "DEF", 64, "level", 5},
      {"", "empty", "DEF", 64, "DEF", 3},       {"Indented", "i", "DEF", 64, "2", 1},
      {"Trail", "t", "DEF", 64, "3", 1},        {"Brk", "b", "DEF", 64, "DEF", 3},
      {"a]b", "ab", "DEF", 64, "5", 1},         {"Sec", "second", "DEF", 64, "DEF", 3},
      {"Sec", "q", "DEF", 8, "single", 6},      {"Sec", "q", "DEF", 6, "singl", 5},
  };
  for (const ValueCase& c : cases) {
    char buf[64];
    const uint32_t ret = pf::ProfileGetString(c.section, c.key, c.def, buf, c.size, path.c_str());
    EXPECT_EQ(ret, c.ret) << "[" << c.section << "]/[" << c.key << "]";
    EXPECT_EQ(string(buf), c.want) << "[" << c.section << "]/[" << c.key << "]";
  }
  // [] adds no name to the section list. In the list of Sec the nameless key is a NUL of its own
  // after "q", so a reader that stops at the first double NUL misses it; the count of 7 includes
  // it.
  const ListCase lists[] = {
      {nullptr, 64, string("Spaced\0Sec\0Indented\0Trail\0a]b\0Sec\0\0", 35), 34},
      {"Sec", 64, string("k k\0q\0\0\0", 8), 7},  // the nameless key lists as ""
      {"", 64, string("top\0\0", 5), 4},
  };
  for (const ListCase& c : lists) {
    char buf[64];
    const uint32_t ret = pf::ProfileGetString(c.section, nullptr, "DEF", buf, c.size, path.c_str());
    ExpectList(ret, buf, c, c.section ? c.section : "(sections)");
  }
  char buf[64];
  // A whole-section read keeps the line without '=' that a key list leaves out, and [Brk shows up
  // as such a line: 4 + 5 + 4 = 13 units with their NULs.
  ExpectList(pf::ProfileGetSection("Trail", buf, sizeof buf, path.c_str()), buf,
             {"Trail", 64, string("t=3\0[Brk\0b=4\0\0", 15), 13}, "Trail");
}

// "'single'" read into 7 units: without its quotes the value fits, and Windows
// documents that it is returned whole. Wine cuts one unit more ("singl", 5).
TEST_F(Profile, QuotedValueThatJustFitsIsWhole) {
  const string path = Make("quoted.ini", "[S]\r\nq='single'\r\n");
  char buf[16];
  // The raw value has 8 characters; without its quotes 6 remain, and with the NUL they fill the 7
  // units exactly.
  const uint32_t ret = pf::ProfileGetString("S", "q", "", buf, 7, path.c_str());
#ifdef _WIN32
  if (ret == 5) {
    EXPECT_STREQ(buf, "singl");
    return;
  }
#endif
  EXPECT_EQ(ret, 6u);
  EXPECT_STREQ(buf, "single");
}

TEST_F(Profile, ReadsWholeSections) {
  // A cut can fall inside a line: beta at size 5 keeps "b1=" and returns 3, so the last entry of a
  // cut read may be incomplete. A missing section gives 0, as this call takes no default.
  const ListCase cases[] = {
      {"beta", 200, string("b1=x\0\0", 6), 5},
      {"unix", 200, string("lf=line feeds only\0last=no line end\0\0", 37), 36},
      {"Nowhere", 200, string("\0\0", 2), 0},
      {"beta", 5, string("b1=\0\0", 5), 3},
      {"unix", 10, string("lf=line \0\0", 10), 8},
  };
  for (const ListCase& c : cases) {
    char buf[200];
    std::memset(buf, 'X', sizeof buf);
    ExpectList(pf::ProfileGetSection(c.section, buf, c.size, main_.c_str()), buf, c, c.section);
  }
  // Values keep their quotes in a whole-section read; comments are left out.
  char buf[400];
  const uint32_t n = pf::ProfileGetSection("Alpha", buf, sizeof buf, main_.c_str());
  const string all(buf, n);
  EXPECT_NE(all.find(string("Quoted=\"  in quotes  \"\0", 23)), string::npos);
  EXPECT_EQ(all.find("comment"), string::npos);
}

TEST_F(Profile, MissingFileGivesDefaultsAndEmptyLists) {
  const string missing = Path("missing.ini");
  char buf[32];
  EXPECT_EQ(pf::ProfileGetString("s", "k", "def", buf, sizeof buf, missing.c_str()), 3u);
  EXPECT_STREQ(buf, "def");
  // A list of sections does not fall back on the default, unlike the list of keys of a missing
  // section.
  EXPECT_EQ(pf::ProfileGetString(nullptr, nullptr, "def", buf, sizeof buf, missing.c_str()), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(pf::ProfileGetInt("s", "k", 77, missing.c_str()), 77u);
  EXPECT_FALSE(pf::FileExists(missing));
}

TEST_F(Profile, ReadsIntegers) {
  const string path = Make("numbers.ini",
                           "[Numbers]\r\ndec=42\r\nneg=-7\r\nlead=12abc\r\ntext=abc\r\nblank=\r\n"
                           "quoted=\"15\"\r\nspace=  8  \r\nhex=0x1F\r\n");
  // The default 5 is given for a missing key and for an empty value, but text such as "abc" reads
  // as 0. The result is unsigned, so -7 comes back as 4294967289.
  struct {
    const char* key;
    uint32_t want;
  } cases[] = {
      {"dec", 42},  {"neg", static_cast<uint32_t>(-7)}, {"lead", 12}, {"text", 0},
      {"blank", 5}, {"quoted", 15}, {"space", 8}, {"hex", 31}, {"missing", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pf::ProfileGetInt("numbers", c.key, 5, path.c_str()), c.want) << c.key;
}

TEST_F(Profile, ReadsUtf16FilesInBothWidths) {
  // "[Uni]\r\nname=Gr<u-umlaut><sharp s>e <euro>\r\n" as UTF-16LE with a BOM.
  const std::u16string text = u"[Uni]\r\nname=Gr\u00FC\u00DFe \u20AC\r\nfar=\u0416\r\n";
  // FF FE marks little-endian UTF-16, so the loop writes the low byte first: the euro sign, 20AC,
  // becomes AC 20.
  string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  const string path = Make("unicode.ini", bytes);
  char buf[32];
  EXPECT_EQ(pf::ProfileGetString("uni", "NAME", "", buf, sizeof buf, path.c_str()), 7u);
  // The literal is split because "e" is a hex digit and would be taken into the escape before it.
  EXPECT_STREQ(buf, "Gr\xFC\xDF" "e \x80");
  EXPECT_EQ(pf::ProfileGetString("uni", "far", "", buf, sizeof buf, path.c_str()), 1u);
  EXPECT_STREQ(buf, "?");  // no 1252 form

  // Widens byte by byte, which gives the right path only for plain ASCII.
  const std::wstring wpath(path.begin(), path.end());
  wchar_t wbuf[32];
  EXPECT_EQ(pf::ProfileGetStringW(L"Uni", L"name", L"", wbuf, 32, wpath.c_str()), 7u);
  EXPECT_EQ(std::wstring(wbuf), L"Gr\u00FC\u00DFe \u20AC");
  EXPECT_EQ(pf::ProfileGetStringW(nullptr, nullptr, L"", wbuf, 32, wpath.c_str()), 4u);
  EXPECT_EQ(std::wstring(wbuf, 5), std::wstring(L"Uni\0\0", 5));
}

TEST_F(Profile, WideReadsOfAnsiFilesConvertFrom1252) {
  const string path = Make("ansi.ini", "[S]\r\nv=caf\xE9 \x80\r\n");
  const std::wstring wpath(path.begin(), path.end());
  wchar_t wbuf[16];
  EXPECT_EQ(pf::ProfileGetStringW(L"s", L"V", L"", wbuf, 16, wpath.c_str()), 6u);
  EXPECT_EQ(std::wstring(wbuf), L"caf\u00E9 \u20AC");
  // Size 4 leaves room for 3 characters and the NUL, so the cut falls before the accented letter.
  EXPECT_EQ(pf::ProfileGetStringW(L"s", L"V", L"", wbuf, 4, wpath.c_str()), 3u);
  EXPECT_EQ(std::wstring(wbuf), L"caf");
}

string Read(const string& path, const char* section, const char* key) {
  char buf[128];
  pf::ProfileGetString(section, key, "<none>", buf, sizeof buf, path.c_str());
  return buf;
}

TEST_F(Profile, WritesCreateFileSectionAndKey) {
  const string path = Path("written.ini");
  ASSERT_TRUE(pf::ProfileWriteString("First", "a", "1", path.c_str()));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(path, bytes));
  EXPECT_EQ(string(bytes.begin(), bytes.end()), "[First]\r\na=1\r\n");

  ASSERT_TRUE(pf::ProfileWriteString("First", "b", "  padded  ", path.c_str()));
  ASSERT_TRUE(pf::ProfileWriteString("second", "c", "3", path.c_str()));
  ASSERT_TRUE(pf::ProfileWriteString("FIRST", "A", "one", path.c_str()));  // replaces, whatever the case
  EXPECT_EQ(Read(path, "first", "a"), "one");
  EXPECT_EQ(Read(path, "first", "b"), "padded");
  EXPECT_EQ(Read(path, "Second", "c"), "3");

  char buf[64];
  ASSERT_EQ(pf::ProfileGetString("First", nullptr, "", buf, sizeof buf, path.c_str()), 4u);
  // The key keeps its old spelling, and the write of A added no second key.
  EXPECT_EQ(string(buf, 5), string("a\0b\0\0", 5));

  ASSERT_TRUE(pf::ProfileWriteString("First", "a", nullptr, path.c_str()));  // deletes the key
  EXPECT_EQ(Read(path, "First", "a"), "<none>");
  EXPECT_EQ(Read(path, "First", "b"), "padded");
  ASSERT_TRUE(pf::ProfileWriteString("First", nullptr, nullptr, path.c_str()));  // deletes the section
  EXPECT_EQ(Read(path, "First", "b"), "<none>");
  EXPECT_EQ(Read(path, "second", "c"), "3");
  ASSERT_EQ(pf::ProfileGetString(nullptr, nullptr, "", buf, sizeof buf, path.c_str()), 7u);
  EXPECT_EQ(string(buf, 8), string("second\0\0", 8));
}

TEST_F(Profile, WritesKeepTheRestOfTheFile) {
  ASSERT_TRUE(pf::ProfileWriteString("beta", "b2", "y", main_.c_str()));
  ASSERT_TRUE(pf::ProfileWriteString("Alpha", "Key1", "changed", main_.c_str()));
  EXPECT_EQ(Read(main_, "beta", "b1"), "x");
  EXPECT_EQ(Read(main_, "beta", "b2"), "y");
  EXPECT_EQ(Read(main_, "Alpha", "Key1"), "changed");
  EXPECT_EQ(Read(main_, "ALPHA", "only"), "<none>");
  // Without its quotes in the file this value would lose its blanks when read.
  EXPECT_EQ(Read(main_, "Alpha", "Quoted"), "  in quotes  ");
  EXPECT_EQ(Read(main_, "Unix", "last"), "no line end");
  char buf[16];
  EXPECT_EQ(pf::ProfileGetString("beta", nullptr, "", buf, sizeof buf, main_.c_str()), 6u);
  EXPECT_EQ(string(buf, 7), string("b1\0b2\0\0", 7));
}

TEST_F(Profile, WritesKeepUtf16FilesUtf16) {
  // 12 bytes: the mark and five characters of two bytes each; the length is needed because of the
  // NULs.
  const string path = Make("unicode_w.ini", string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12));
  const std::wstring wpath(path.begin(), path.end());
  // The second letter has no form in 1252, so reading it back intact shows that the text was
  // written as UTF-16.
  ASSERT_TRUE(pf::ProfileWriteStringW(L"S", L"k", L"\u20AC\u0416", wpath.c_str()));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(path, bytes));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  wchar_t wbuf[8];
  EXPECT_EQ(pf::ProfileGetStringW(L"s", L"K", L"", wbuf, 8, wpath.c_str()), 2u);
  EXPECT_EQ(std::wstring(wbuf), L"\u20AC\u0416");
}

TEST_F(Profile, WideWritesToANewFileWriteAnsi) {
  const string path = Path("new_w.ini");
  const std::wstring wpath(path.begin(), path.end());
  ASSERT_TRUE(pf::ProfileWriteStringW(L"W", L"k", L"caf\u00E9", wpath.c_str()));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(path, bytes));
  // One byte, E9, stands for the accented letter and no mark comes first, so a new file is ANSI
  // even through the wide call.
  EXPECT_EQ(string(bytes.begin(), bytes.end()), "[W]\r\nk=caf\xE9\r\n");
}

TEST_F(Profile, WriteIntoMissingFolderFails) {
  const string path = pf::PathJoin(Path("no_such_folder"), "x.ini");
  // The write creates a missing file, but not the folder for it.
  EXPECT_FALSE(pf::ProfileWriteString("s", "k", "v", path.c_str()));
}

}  // namespace
