/*
 * Covers the two text files that bring work to the supervisor. Instant.txt holds command words:
 * the first known one acts and the file is emptied. Instructions.txt in the Cache folder names
 * programs to run and delete; the cache manager works through it first, then runs the programs
 * left in the folder, then reboots if a line asked for it. A named mutex keeps two managers from
 * working at once. Starts and reboots go to a fake system, while the files are real ones in a
 * scratch folder.
 */
#include "supervisor/cache_manager.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/named_mutex.h"
#include "supervisor/supervisor_fixture.h"

namespace pv5bg {
namespace {

TEST(CacheInstructions, ExecuteAndDeleteLines) {
  struct Case {
    const char* line;
    bool instruction;
    const char* name;
    const char* arguments;
  };
  // A quoted name ends at its closing quote, and the text after the next comma is kept as it
  // stands, so " /s" keeps its blank. An unquoted name is trimmed. Without a closing quote the
  // line is still an instruction, but its name is empty.
  const Case cases[] = {
      {"execute and delete, \"setup.exe\", /s", true, "setup.exe", " /s"},
      {"execute and delete,patch.exe", true, "patch.exe", ""},
      {"execute and delete, tool.exe ,-q -x", true, "tool.exe", "-q -x"},
      {"execute and delete,tool.exe,", true, "tool.exe", ""},
      {"execute and delete,\"a b.exe\"", true, "a b.exe", ""},
      {"execute and delete,\"unclosed.exe", true, "", ""},
      {"execute and delete,x.exe \"q\"", true, "x.exe \"q\"", ""},
      {"execute and delete,", true, "", ""},
      {"execute and delete", false, "", ""},
      {"reboot machine", false, "", ""},
  };
  for (const Case& c : cases) {
    CacheInstruction out;
    EXPECT_EQ(ParseExecuteAndDelete(c.line, out), c.instruction) << c.line;
    EXPECT_EQ(out.name, c.name) << c.line;
    EXPECT_EQ(out.arguments, c.arguments) << c.line;
  }
}

TEST(CacheInstructions, OnlyBareFileNamesRun) {
  // A name is refused for a slash, a backslash or a colon, or when it is just dots; ..exe is an
  // ordinary file name.
  for (const char* name : {"setup.exe", "a b.exe", "..exe"}) EXPECT_TRUE(IsBareFileName(name)) << name;
  for (const char* name : {"..\\evil.exe", "c:\\windows\\x.exe", "c:x.exe", "sub/x.exe", "..", ".", "\\\\host\\x.exe",
                           ""}) {
    EXPECT_FALSE(IsBareFileName(name)) << name;
  }
}

class CommandFiles : public test::SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    UseScratchFolders("Player.exe");
    pf::CreateFolder(Cache());
  }
  std::string Instant() const { return folder_ + "\\Settings\\Instant.txt"; }
  std::string Cache() const { return folder_ + "\\Cache"; }
  void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(pf::WriteWholeFile(path, text.data(), text.size()));
  }
  std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    pf::ReadWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(CommandFiles, FirstKnownWordActsAndTheFileIsLeftEmpty) {
  // The unknown word is passed over, blanks around the second line are ignored, and the reboot
  // word is never reached.
  Write(Instant(), "Message=@UNKNOWN\r\n  Message=@START_PV5 \r\nMessage=@REBOOT_MACHINE\r\n");
  ProcessInstantFile();
  ASSERT_EQ(system_.starts.size(), 1u);
  EXPECT_EQ(system_.starts[0].command_line, "Player.exe");
  EXPECT_TRUE(system_.reboots.empty());
  EXPECT_EQ(Read(Instant()), "");
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"A command to start the PV software has been received.  The software "
                                                "will be executed now.  (2011/05/03 14:07:09:045)"});
}

TEST_F(CommandFiles, WordsMustBeExact) {
  Write(Instant(), "message=@START_PV5\nMessage= @START_PV5\nMessage=@start_pv5\nMessage=\n");
  ProcessInstantFile();
  EXPECT_TRUE(system_.starts.empty());
  EXPECT_EQ(Read(Instant()), "");
  EXPECT_NE(State().instant_file_time, 0) << "a line with a word was read, though none was known";
}

TEST_F(CommandFiles, SameLastWriteTimeIsNotReadAgain) {
  Write(Instant(), "Message=@RESTART_PV5\n");
  FileTime written = 0;
  ASSERT_TRUE(pf::GetLastWriteTime(Instant(), reinterpret_cast<uint64_t&>(written)));
  // This marks the file as already handled, so it is neither acted on nor emptied.
  State().instant_file_time = written;
  ProcessInstantFile();
  EXPECT_TRUE(system_.starts.empty());
  EXPECT_EQ(Read(Instant()), "Message=@RESTART_PV5\n");
}

TEST_F(CommandFiles, RebootAndCacheWords) {
  Write(Instant(), "Message=@REBOOT_MACHINE\n");
  ProcessInstantFile();
  // Both calls appear because the fake lets neither succeed here.
  EXPECT_EQ(system_.reboots, (std::vector<std::string>{"ExitWindows", "SystemShutdown"}));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"A reboot machine command has been received.  The machine will be "
                                                "rebooted now.  (2011/05/03 14:07:09:045)..............."});
  Write(Instant(), "Message=@MANAGE_CACHE\n");
  // The remembered write time is cleared, since a second write soon after the first could carry
  // the same time.
  State().instant_file_time = 0;
  ProcessInstantFile();
  ASSERT_EQ(system_.starts.size(), 1u);
  const std::string own = pf::PathFileName(pf::ProgramPath());
  EXPECT_EQ(system_.starts[0].command_line, "\"" + own + "\" /mc");
  EXPECT_EQ(pf::PathFileName(system_.starts[0].program), own + " - Temp.exe");
  // The start is faked but the copy is a real file, so the test has to delete it.
  pf::RemoveFile(system_.starts[0].program);
}

TEST_F(CommandFiles, CacheManagerRunsInstructionsThenProgramsThenReboots) {
  for (const char* name : {"Setup.exe", "patch.exe", "later.exe", "Other.exe"}) Write(Cache() + "\\" + name, "x");
  Write(folder_ + "\\evil.exe", "x");
  Write(Cache() + "\\Instructions.txt",
        "execute and delete, \"setup.exe\", /s\r\nEXECUTE AND DELETE,Patch.exe\r\nexecute and delete,..\\evil.exe\r\n"
        "a comment\r\nReboot Machine now\r\nexecute and delete,later.exe\r\n");
  system_.started_ends_at_once = true;
  system_.exit_windows_succeeds = true;
  // Two programs run from the instructions and two from the folder. The path with dots is refused,
  // and reading ends at the reboot line.
  EXPECT_EQ(ManageCache(), 4);
  ASSERT_EQ(system_.starts.size(), 4u);
  EXPECT_EQ(system_.starts[0].program, Cache() + "\\setup.exe");
  EXPECT_EQ(system_.starts[0].command_line, " /s");
  EXPECT_EQ(system_.starts[0].folder, Cache());
  // The line says Patch.exe, so instructions are lowered in case before the name is used.
  EXPECT_EQ(system_.starts[1].program, Cache() + "\\patch.exe");
  EXPECT_EQ(system_.starts[1].command_line, "");
  // Then the folder's programs, "later.exe" among them: instructions after the reboot line do not run.
  EXPECT_EQ(system_.starts[2].command_line, "");
  EXPECT_FALSE(pf::FileExists(Cache() + "\\Instructions.txt"));
  EXPECT_TRUE(pf::ListFolder(Cache(), "*.exe").empty());
  EXPECT_TRUE(pf::FileExists(folder_ + "\\evil.exe"));
  // The reboot waits until the folder's programs have run, although its line comes earlier.
  EXPECT_EQ(system_.reboots, std::vector<std::string>{"ExitWindows"});
}

TEST_F(CommandFiles, ACacheManagerAlreadyRunningDoesNothing) {
  Write(Cache() + "\\x.exe", "x");
  // Holding the mutex under this name makes the test look like a running cache manager.
  pf::NamedMutex running;
  bool existed = false;
  ASSERT_TRUE(running.Create("PV5 - Cache Management", existed));
  EXPECT_EQ(ManageCache(), 0);
  EXPECT_TRUE(system_.starts.empty());
}

TEST_F(CommandFiles, ProgramThatCannotStartStopsTheRunAndIsKept) {
  Write(Cache() + "\\a.exe", "x");
  system_.start_succeeds = false;
  EXPECT_EQ(ManageCache(), 0);
  // Deletion follows a successful start, so the program is still there for another run.
  EXPECT_TRUE(pf::FileExists(Cache() + "\\a.exe"));
}

TEST_F(CommandFiles, VideoInFilesAreDeletedAtStartUp) {
  Write(folder_ + "\\one.VideoIn", "x");
  Write(folder_ + "\\two.videoin", "x");
  Write(folder_ + "\\keep.txt", "x");
  EXPECT_EQ(CleanupVideoInFiles(), 2);
  EXPECT_TRUE(pf::FileExists(folder_ + "\\keep.txt"));
}

}  // namespace
}  // namespace pv5bg
