/*
 * Checks the care of two helper programs: an FTP server whose settings files are restored from
 * backups and which is started if absent, and a configurable application that is started again
 * whenever it is not running. Tests write a settings file, then call ManageFtpServer or
 * KeepExternalApplication directly, or OnWatchdogTick for the latter. Files are real but live in
 * scratch folders, while processes, windows and sleeping are faked. Time moves only when a test
 * advances the fake clock or the code under test sleeps through the fake.
 */
#include "supervisor/external_apps.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/named_mutex.h"
#include "supervisor/supervisor_fixture.h"
#include "supervisor/watchdog_tick.h"

namespace pv5bg {
namespace {

class FtpServer : public test::SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    UseScratchFolders();
    // The server's fixed folder on drive C: (on posix, C: is mapped into the scratch folder).
    pf::CreateFolder(pf::FromHostPath(host_folder_ + "/c"));
    // From here on paths on C: lead into the scratch folder, so the fixed server folder can be
    // written without touching a real drive.
    pf::SetDriveRoot('C', host_folder_ + "/c");
    // Outer folders come first, because Backup can only be created once kFtpFolder exists.
    for (const std::string& f : {std::string("C:\\Program Files"), std::string(kFtpFolder), std::string(kFtpFolder) + "\\Backup"}) {
      pf::CreateFolder(f);
    }
    // Each test starts with both live files holding "live" and no backups, whatever an earlier
    // test left in the same folder.
    for (const char* name : {"Users.ini", "FTPsrv.ini"}) {
      Write(std::string(kFtpFolder) + "\\" + name, "live");
      pf::RemoveFile(std::string(kFtpFolder) + "\\Backup\\" + name);
    }
  }
  void Write(const std::string& path, const std::string& text) {
    // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but runs
    // on.
    ASSERT_TRUE(pf::WriteWholeFile(path, text.data(), text.size()));
  }
  std::string Read(const std::string& name) {
    std::vector<uint8_t> bytes;
    pf::ReadWholeFile(std::string(kFtpFolder) + "\\" + name, bytes);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(FtpServer, BackupsAreRestoredUnlessDisabled) {
  Write(std::string(kFtpFolder) + "\\Backup\\Users.ini", "backup users");
  ManageFtpServer();  // "Enabled" missing: true
  EXPECT_EQ(Read("Users.ini"), "backup users");
  EXPECT_EQ(Read("FTPsrv.ini"), "live") << "a missing backup is skipped";
  EXPECT_TRUE(system_.shell_opens.empty()) << "\"Run FTP Server\" defaults to false";
  EXPECT_TRUE(TakeLog().empty());

  // The backup of FTPsrv.ini now exists, so only the disabled setting can explain that the live
  // file stays as it was.
  WriteSettings("[BPFTP Management]\nEnabled=FALSE\n");
  Write(std::string(kFtpFolder) + "\\Backup\\FTPsrv.ini", "backup ftp");
  ManageFtpServer();
  EXPECT_EQ(Read("FTPsrv.ini"), "live");
}

TEST_F(FtpServer, StartedWhenNoServerWindowAndRestoredOnceMinimised) {
  WriteSettings("[BPFTP Management]\nEnabled=false\nRun FTP Server=\"True\"\n");
  // A window with the title but not the class does not count.
  system_.top_windows = {{0x900, "BulletProof FTP Server 2.4", "TFormMain"}};
  ManageFtpServer();
  EXPECT_EQ(system_.shell_opens, std::vector<std::string>{std::string(kFtpFolder) + "\\G6FTPSrv.exe"});
  // Four pauses add up to 2000 ms, so each is 500 ms. As no fitting window turns up, the success
  // line is missing from the log.
  EXPECT_EQ(system_.slept_ms, 2000u) << "five checks, four pauses";
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Start executing the FTP Server."});

  system_.shell_opens.clear();
  system_.top_windows = {{0x901, "BulletProof FTP Server", "TApplication"}};
  ManageFtpServer();
  EXPECT_TRUE(system_.shell_opens.empty()) << "already running";
}

// The fake opens the server by making its window appear, minimised, at the second check.
class AppearingServer : public test::FakeSystem {
 public:
  using FakeSystem::FakeSystem;
  std::vector<pf::TopLevelWindow> TopLevelWindows() override {
    // Until the server has been opened there is no window, so the check before the start finds
    // none and is not counted.
    if (shell_opens.empty()) return {};
    ++checks;
    // The window is listed from the first counted check but becomes minimised at the third. Two
    // pauses of 500 ms come before that, which gives the 1000 ms expected by the test.
    if (checks >= 3) minimized.insert(0x902);
    return {{0x902, "Main - BulletProof FTP Server", "TApplication"}};
  }
  int checks = 0;
};

TEST_F(FtpServer, MinimisedServerWindowIsRestored) {
  WriteSettings("[BPFTP Management]\nRun FTP Server=true\n");
  // The base constructor installs this object as the current system, so ManageFtpServer talks to
  // it and not to system_.
  AppearingServer server(clock_);
  ManageFtpServer();
  EXPECT_EQ(server.restored, std::vector<Handle>{0x902});
  EXPECT_EQ(server.slept_ms, 1000u);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Start executing the FTP Server.", "Successfully started the FTP Server."}));
  SetSystemOps(&system_);
}

TEST_F(FtpServer, SecondStartUpWhileOneRunsDoesNothing) {
  Write(std::string(kFtpFolder) + "\\Backup\\Users.ini", "backup users");
  pf::NamedMutex running;
  bool existed = false;
  // This is a real named mutex, not an entry in the fake's table. It stays held until the test
  // ends, and the call must then leave even the backups alone.
  ASSERT_TRUE(running.Create("PV - FTP Server Management", existed));
  ManageFtpServer();
  EXPECT_EQ(Read("Users.ini"), "live");
}

class ExternalApp : public test::SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    UseScratchFolders();
    // The interval is counted from the last start, so setting it to the current tick makes the
    // first start due one full interval after set-up.
    State().external_last_start_tick = clock_.tick;
  }
};

TEST_F(ExternalApp, StartedEveryIntervalWhileNotRunning) {
  WriteSettings("[Restart External Application]\nEnabled=true\nFile Path=C:\\Tools\\App.exe\nRestart Time=default\n");
  // One millisecond short of the default 60000 nothing starts; the next one makes the elapsed time
  // equal to the interval, which is enough.
  clock_.AdvanceMs(59999);
  KeepExternalApplication();
  EXPECT_TRUE(system_.starts.empty());
  clock_.AdvanceMs(1);
  KeepExternalApplication();
  ASSERT_EQ(system_.starts.size(), 1u);
  EXPECT_EQ(system_.starts[0].program, "c:\\tools\\app.exe");
  EXPECT_EQ(system_.starts[0].command_line, "");
  EXPECT_EQ(system_.starts[0].folder, "c:\\tools");
  // A single query after two calls shows that the interval is checked first and that processes are
  // not searched before it is over. The search uses the bare file name.
  EXPECT_EQ(system_.image_queries, std::vector<std::string>{"app.exe"});
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Restart the External Application at 60000 millseconds."});
  clock_.AdvanceMs(60000);
  KeepExternalApplication();
  EXPECT_EQ(system_.starts.size(), 2u) << "it exited at once: started again one interval later";
}

TEST_F(ExternalApp, ARunningProcessOfThatFileNameAnywhereCounts) {
  WriteSettings("[Restart External Application]\nEnabled=true\nFile Path=App.exe\nRestart Time=100\n");
  system_.running_images[77] = "app.exe";
  clock_.AdvanceMs(5000);
  KeepExternalApplication();
  // The clock stands still between these calls. A process that is found does not restart the
  // interval, so the application is started at the first call after it disappears.
  KeepExternalApplication();
  EXPECT_TRUE(system_.starts.empty());
  EXPECT_EQ(system_.image_queries.size(), 2u) << "checked again at every tick";
  system_.running_images.clear();
  KeepExternalApplication();
  ASSERT_EQ(system_.starts.size(), 1u);
  EXPECT_EQ(system_.starts[0].folder, "app.exe") << "a path without a backslash is its own folder";
}

TEST_F(ExternalApp, DisabledOrWithoutPathDoesNothing) {
  WriteSettings("[Restart External Application]\nEnabled=false\nFile Path=C:\\App.exe\n");
  // The interval is long over, so only the settings can hold back the start.
  clock_.AdvanceMs(100000);
  KeepExternalApplication();
  WriteSettings("[Restart External Application]\nEnabled=true\n");
  KeepExternalApplication();
  EXPECT_TRUE(system_.starts.empty());
  EXPECT_TRUE(system_.image_queries.empty());
}

TEST_F(ExternalApp, TheTickKeepsItRunning) {
  WriteSettings("[Restart External Application]\nEnabled=true\nFile Path=C:\\App.exe\nRestart Time=1000\n");
  clock_.AdvanceMs(1000);
  // The full tick has to reach the same check, with the interval of 1000 ms just reached.
  OnWatchdogTick();
  EXPECT_EQ(system_.starts.size(), 1u);
}

}  // namespace
}  // namespace pv5bg
