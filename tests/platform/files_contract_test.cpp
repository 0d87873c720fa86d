/*
 * Checks that the platform file layer keeps Windows rules on each backend: names match without
 * case, both separators work, failures give errno numbers and listings come back sorted. The tests
 * work in a scratch folder and reach it through the fixture's short helpers, which build paths and
 * write or read whole files. The current folder and injected write failures outlast a single call,
 * so they are put back after use.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace {

using std::string;

class Files : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::ScratchFolder("files_contract"); }
  // -1 turns the injection off. This runs even after a failed assertion, so a test that stopped
  // early cannot make the next one's writes fail.
  void TearDown() override { pf::InjectWriteFailure(-1, 0); }
  string P(const string& name) const { return pf::PathJoin(folder_, name); }
  void Put(const string& name, const string& text) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(pf::WriteWholeFile(P(name), text.data(), text.size())) << name;
  }
  string Get(const string& path) {
    std::vector<uint8_t> bytes;
    int error = -1;
    // The error becomes part of the text, such as "<error 2>", so a failed comparison shows why
    // the read failed.
    if (!pf::ReadWholeFile(path, bytes, &error)) return "<error " + std::to_string(error) + ">";
    return string(bytes.begin(), bytes.end());
  }
  string folder_;
};

bool EndsWithNoCase(const string& s, const string& tail) {
  // A shorter text would make the index below wrap around.
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i], b = tail[i];
    if (a == '/') a = '\\';
    if (b == '/') b = '\\';
    // toupper is undefined for negative values other than EOF, and a plain char above 0x7F may be
    // negative.
    if (std::toupper(static_cast<unsigned char>(a)) != std::toupper(static_cast<unsigned char>(b))) return false;
  }
  return true;
}

TEST_F(Files, ReadsWritesSeeksAndSizes) {
  pf::File f;
  ASSERT_EQ(f.Open(P("data.bin"), pf::OpenMode::Write), 0);
  EXPECT_EQ(f.Write("hello world", 11), 11);
  EXPECT_EQ(f.Size(), 11);
  EXPECT_EQ(f.Tell(), 11);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_FALSE(f.IsOpen());

  // ReadWrite keeps the contents, so only the five bytes from offset 6 change.
  ASSERT_EQ(f.Open(P("data.bin"), pf::OpenMode::ReadWrite), 0);
  ASSERT_TRUE(f.Seek(6));
  EXPECT_EQ(f.Write("WORLD", 5), 5);
  // The write left the position at 11, the end, where a read would find nothing.
  ASSERT_TRUE(f.Seek(0));
  char buf[32] = {};
  // Asking for 32 bytes and getting 11 is no error; only the next read reports the end with 0.
  EXPECT_EQ(f.Read(buf, sizeof buf), 11);
  EXPECT_EQ(string(buf, 11), "hello WORLD");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0);  // end of file
  f.Close();

  ASSERT_EQ(f.Open(P("data.bin"), pf::OpenMode::Append), 0);
  EXPECT_EQ(f.Write("!", 1), 1);
  // The open file passes to moved, and f is left closed but can be opened again, as happens below.
  pf::File moved = std::move(f);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  moved.Close();
  EXPECT_EQ(Get(P("data.bin")), "hello WORLD!");

  ASSERT_EQ(f.Open(P("data.bin"), pf::OpenMode::Write), 0);  // truncates
  f.Close();
  EXPECT_EQ(Get(P("data.bin")), "");
}

TEST_F(Files, OpenFailuresGiveErrnoNumbers) {
  pf::File f;
  EXPECT_EQ(f.Open(P("missing.bin"), pf::OpenMode::Read), ENOENT);
  EXPECT_EQ(f.Error(), ENOENT);
  EXPECT_FALSE(f.IsOpen());
  // ReadWrite does not create a file. Write does, and fails on the next line only because the
  // folder is missing.
  EXPECT_EQ(f.Open(P("missing.bin"), pf::OpenMode::ReadWrite), ENOENT);
  EXPECT_EQ(f.Open(pf::PathJoin(P("no_folder"), "x.bin"), pf::OpenMode::Write), ENOENT);
  ASSERT_TRUE(pf::CreateFolder(P("sub")));
  // A plain POSIX open for reading accepts a folder, so a backend built on it has to refuse this
  // itself.
  EXPECT_EQ(f.Open(P("sub"), pf::OpenMode::Read), EACCES);
  int error = 0;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(pf::ReadWholeFile(P("missing.bin"), bytes, &error));
  EXPECT_EQ(error, ENOENT);
  // No file is open after the failed opens; -1 keeps this apart from 0, which means end of file.
  EXPECT_EQ(f.Read(&error, 1), -1);
  EXPECT_EQ(f.Write(&error, 1), -1);
}

TEST_F(Files, NamesMatchWithoutCaseAndEitherSeparator) {
  Put("Configuration.dat", "one");
  EXPECT_EQ(Get(P("CONFIGURATION.DAT")), "one");
  EXPECT_TRUE(pf::FileExists(P("configuration.DAT")));
  Put("CONFIGURATION.DAT", "two");  // the same file, not a second one
  // The spelling of the first creation stays, since the second write went to the existing file.
  EXPECT_EQ(pf::ListFolder(folder_, "*"), std::vector<string>{"Configuration.dat"});
  EXPECT_EQ(Get(P("Configuration.dat")), "two");

  ASSERT_TRUE(pf::CreateFolder(P("Sub")));
  EXPECT_FALSE(pf::CreateFolder(P("SUB")));  // exists already
  EXPECT_TRUE(pf::FolderExists(P("sub")));
  EXPECT_FALSE(pf::FileExists(P("sub")));
  Put("Sub\\Inner.txt", "inner");
  EXPECT_EQ(Get(folder_ + "/SUB/inner.TXT"), "inner");
  // Goes into the folder, back up and down again in another case, so dot parts and case matching
  // must work together.
  EXPECT_EQ(Get(folder_ + "\\sub\\..\\Sub\\.\\inner.txt"), "inner");
}

TEST_F(Files, RelativePathsFollowTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is saved here and restored in the last
  // step.
  string saved;
  ASSERT_TRUE(pf::GetCurrentFolder(saved));
  ASSERT_TRUE(pf::CreateFolder(P("Work")));
  ASSERT_TRUE(pf::SetCurrentFolder(P("work")));
  string now;
  ASSERT_TRUE(pf::GetCurrentFolder(now));
  EXPECT_TRUE(EndsWithNoCase(now, "files_contract\\work")) << now;
  ASSERT_TRUE(pf::WriteWholeFile("rel.txt", "r", 1));
  EXPECT_EQ(Get(P("Work\\REL.TXT")), "r");
  EXPECT_EQ(Get("..\\work\\rel.txt"), "r");
  EXPECT_FALSE(pf::SetCurrentFolder(P("nowhere")));
  ASSERT_TRUE(pf::SetCurrentFolder(saved));
}

TEST_F(Files, ListsWithWildcardsSorted) {
  for (const char* name : {"b.EXE", "a.exe", "c.txt", "noext", "d.exe.bak"}) Put(name, "x");
  ASSERT_TRUE(pf::CreateFolder(P("folder.exe")));
  using V = std::vector<string>;
  // Folders are listed next to files, and d.exe.bak is left out because the pattern must match to
  // the end of the name.
  EXPECT_EQ(pf::ListFolder(folder_, "*.exe"), (V{"a.exe", "b.EXE", "folder.exe"}));
  // As on Windows, "*.*" also matches a name without a dot.
  EXPECT_EQ(pf::ListFolder(folder_, "*.*"), (V{"a.exe", "b.EXE", "c.txt", "d.exe.bak", "folder.exe", "noext"}));
  EXPECT_EQ(pf::ListFolder(folder_, "?.TXT"), (V{"c.txt"}));
  EXPECT_EQ(pf::ListFolder(folder_, "no*"), (V{"noext"}));
  EXPECT_EQ(pf::ListFolder(folder_, "*.zip"), V{});
  // A missing folder gives the same empty list as a pattern without matches, so callers cannot
  // tell the two apart.
  EXPECT_EQ(pf::ListFolder(P("nowhere"), "*"), V{});
}

TEST_F(Files, InjectedWriteFailuresCutWrites) {
  pf::File f;
  ASSERT_EQ(f.Open(P("full.bin"), pf::OpenMode::Write), 0);
  pf::InjectWriteFailure(10, ENOSPC);
  EXPECT_EQ(f.Write("abcd", 4), 4);
  EXPECT_EQ(f.Write("efghijklmn", 10), -1);  // six bytes fit, then the disk is "full"
  EXPECT_EQ(f.Error(), ENOSPC);
  EXPECT_EQ(f.Write("z", 1), -1);
  // Once the injection is lifted the same open file works again, and the ten bytes that fitted
  // stay in front of the Z.
  pf::InjectWriteFailure(-1, 0);
  EXPECT_EQ(f.Write("Z", 1), 1);
  f.Close();
  EXPECT_EQ(Get(P("full.bin")), "abcdefghijZ");

  // With room for 0 bytes the first write fails, and the injected number must come back through
  // the error argument.
  pf::InjectWriteFailure(0, EIO);
  int error = 0;
  EXPECT_FALSE(pf::WriteWholeFile(P("whole.bin"), "data", 4, &error));
  EXPECT_EQ(error, EIO);
}

TEST_F(Files, RenamesCopiesAndRemoves) {
  Put("a.txt", "A");
  Put("b.txt", "B");
  // POSIX rename would silently replace the target, and the other case of the name must not hide
  // it.
  EXPECT_FALSE(pf::RenameFile(P("a.txt"), P("B.TXT")));  // the target exists
  EXPECT_TRUE(pf::RenameFile(P("a.txt"), P("c.txt")));
  EXPECT_FALSE(pf::FileExists(P("a.txt")));
  EXPECT_EQ(Get(P("c.txt")), "A");
  // The last argument allows overwriting: with false the old "B" survives, with true it is
  // replaced.
  EXPECT_FALSE(pf::CopyFileTo(P("c.txt"), P("b.txt"), false));
  EXPECT_EQ(Get(P("b.txt")), "B");
  EXPECT_TRUE(pf::CopyFileTo(P("c.txt"), P("b.txt"), true));
  EXPECT_EQ(Get(P("b.txt")), "A");
  EXPECT_FALSE(pf::CopyFileTo(P("missing"), P("d.txt"), true));
  EXPECT_TRUE(pf::RemoveFile(P("B.txt")));
  EXPECT_FALSE(pf::RemoveFile(P("b.txt")));
  ASSERT_TRUE(pf::CreateFolder(P("empty")));
  // A folder is refused here even when empty; it has its own call.
  EXPECT_FALSE(pf::RemoveFile(P("empty")));
  EXPECT_TRUE(pf::RemoveFolder(P("empty")));
  EXPECT_FALSE(pf::FolderExists(P("empty")));
}

TEST_F(Files, LastWriteTimeIsRecent) {
  Put("t.txt", "t");
  uint64_t ft = 0;
  ASSERT_TRUE(pf::GetLastWriteTime(P("t.txt"), ft));
  const uint64_t now = pf::GetUtcFileTime();
  const uint64_t ten_minutes = 600ull * 10000000;
  // Either time may be the later one, so the smaller is subtracted to keep the unsigned difference
  // from wrapping.
  EXPECT_LT(ft > now ? ft - now : now - ft, ten_minutes);
  EXPECT_FALSE(pf::GetLastWriteTime(P("missing"), ft));
}

TEST_F(Files, ProgramAndModulePaths) {
  const string program = pf::ProgramPath();
  // Ties the test to the name of its own program, which must contain this text.
  EXPECT_NE(program.find("files_contract_test"), string::npos) << program;
  EXPECT_TRUE(pf::FileExists(program)) << program;
  EXPECT_EQ(pf::ModulePath(), program);  // this code is linked into the program
  EXPECT_EQ(pf::PathFolder(program).find('/'), string::npos) << "Windows path text";
}

TEST_F(Files, HostPathsNameTheSameFiles) {
  Put("Host.txt", "h");
  // The name goes in with the wrong case and must still lead to the existing file after the way to
  // the host path and back.
  const string host = pf::HostPath(P("HOST.TXT"));
  EXPECT_TRUE(pf::FileExists(pf::FromHostPath(host))) << host;
  EXPECT_EQ(Get(pf::FromHostPath(host)), "h");
}

#ifndef _WIN32
// Drive letters map to host folders on the posix backend only.
TEST_F(Files, DriveLettersMapToHostFolders) {
  const string host_root = pf::HostPath(folder_);
  pf::SetDriveRoot('q', host_root);
  // Written through folder_ and read through Q:, which shows that both name one folder.
  Put("OnQ.txt", "q");
  EXPECT_EQ(Get("Q:\\onq.txt"), "q");
  EXPECT_EQ(Get("q:/ONQ.TXT"), "q");
  // The way back gives an upper-case drive letter although the root was set with a lower-case one.
  EXPECT_EQ(pf::FromHostPath(host_root + "/OnQ.txt"), "Q:\\OnQ.txt");
  EXPECT_EQ(pf::HostPath("Q:\\..\\..\\OnQ.txt"), host_root + "/OnQ.txt");  // never above the root
  pf::SetDriveRoot('Q', "");
}
#endif

}  // namespace
