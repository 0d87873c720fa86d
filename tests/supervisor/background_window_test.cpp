/*
 * Drives the supervisor's window procedure by hand on a fake system and clock, then reads the
 * outcome from the shared State, the log and the fake's record of calls. The player registers by
 * sending its instance, window, process and thread. The window's owner is the process that the
 * other two handles must belong to, and registration completes once four good values are held. The
 * tray tests queue a menu choice, press and release the right button, and look at the programs,
 * reboots and close messages that follow.
 */
#include "supervisor/background_window.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/window.h"
#include "supervisor/protocol.h"
#include "supervisor/supervisor_fixture.h"

namespace pv5bg {
namespace {

constexpr Handle kOwnWindow = 0x7000;
constexpr Handle kPlayerWindow = 0x5000;
constexpr uint32_t kPlayerPid = 300;
const std::string kStamp = "(2011/05/03 14:07:09:045)";

class Protocol : public test::SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    State().own_window = kOwnWindow;
    // The handle checks ask the system who owns this window, so the entry must exist before a
    // handle can be accepted.
    system_.window_owners[kPlayerWindow] = kPlayerPid;
    std::tie(process_, thread_) = system_.AddPlayer(kPlayerPid);
  }
  intptr_t Send(uint32_t message, uintptr_t first = 0, intptr_t second = 0) {
    return BackgroundWndProc(kOwnWindow, message, first, second);
  }
  void RegisterAll() {
    Send(kMsgInstance, 0x400000);
    Send(kMsgWindow, kPlayerWindow);
    Send(kMsgProcess, process_);
    Send(kMsgThread, thread_);
  }
  // 0 means not registered. Tests put it back to 0 to see whether the next message completes the
  // registration again.
  bool Registered() const { return State().registered_at != 0; }
  Handle process_ = 0, thread_ = 0;
};

TEST_F(Protocol, QuestionsAreAnsweredAndLogged) {
  EXPECT_EQ(Send(kMsgAskWatchdog), 1);
  EXPECT_EQ(Send(kMsgAskProcessId), 100);
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{
                "PV Foreground Application requested to know if the Background Application is acting as "
                "crash/freeze watchdog.  Returning true.  " + kStamp,
                "PV Foreground Application requested the Background Application's Process Id.  Returning "
                "0x00000064.  " + kStamp}));
}

TEST_F(Protocol, RegistrationCompletesWithTheFourHandlesAndSetsTheFiveTimes) {
  // The log lines below still carry kStamp, so their time does not come from this field.
  clock_.utc = test::At(2011, 5, 3, 12, 0, 0);
  Send(kMsgInstance, 0x400000);
  Send(kMsgWindow, kPlayerWindow);
  Send(kMsgProcess, process_);
  EXPECT_FALSE(Registered());
  Send(kMsgThread, thread_);
  ASSERT_TRUE(Registered());
  EXPECT_EQ(State().registered_at, clock_.utc);
  // A thread that has not reported yet starts with the registration time instead of 0, which would
  // look like a very old heartbeat.
  for (FileTime beat : State().heartbeat) EXPECT_EQ(beat, clock_.utc);
  for (uint32_t beat : State().heartbeat_tick) EXPECT_EQ(beat, clock_.tick);
  EXPECT_EQ(State().player_process, process_);
  EXPECT_EQ(State().player_thread, thread_);
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{
                "PV Foreground Application informed the Background Application that its Instance Handle is "
                "0x00400000.  " + kStamp,
                "PV Foreground Application informed the Background Application that its Window Handle is "
                "0x00005000.  " + kStamp,
                "PV Foreground Application informed the Background Application that its Process Handle is "
                "0x00000040.  " + kStamp,
                "PV Foreground Application informed the Background Application that its Main Thread Handle is "
                "0x00000041.  " + kStamp}));
}

TEST_F(Protocol, AnyOrderAndRepeatsCompleteAgain) {
  // Handles before the window are held back until the window names their process.
  Send(kMsgThread, thread_);
  Send(kMsgProcess, process_);
  Send(kMsgInstance, 1);
  EXPECT_EQ(State().player_process, 0u);
  Send(kMsgWindow, kPlayerWindow);
  ASSERT_TRUE(Registered());
  State().heartbeat[kRenderThread] = 5;
  clock_.AdvanceMs(1000);
  // The other three values are still held, so one repeated message completes the registration and
  // restarts its times.
  Send(kMsgInstance, 2);
  EXPECT_EQ(State().registered_at, clock_.utc);
  EXPECT_EQ(State().heartbeat[kRenderThread], clock_.utc);
}

TEST_F(Protocol, ZeroValuesNeverComplete) {
  RegisterAll();
  State().registered_at = 0;
  // A zero replaces the stored instance, so the set is no longer complete until a nonzero value
  // comes.
  Send(kMsgInstance, 0);
  EXPECT_FALSE(Registered());
  Send(kMsgInstance, 1);
  EXPECT_TRUE(Registered());
  State().registered_at = 0;
  Send(kMsgProcess, 0);
  EXPECT_FALSE(Registered());
  EXPECT_EQ(State().player_process, 0u);
}

TEST_F(Protocol, SecondProcessHandleClosesTheFirst) {
  RegisterAll();
  // The new handle belongs to the same process, so it passes the ownership check and replaces the
  // first.
  const auto second = system_.AddPlayer(kPlayerPid);
  Send(kMsgProcess, second.first);
  EXPECT_EQ(system_.closed, std::vector<Handle>{process_});
  EXPECT_EQ(State().player_process, second.first);
  // Closing the old handle without comparing would close the one still in use.
  Send(kMsgProcess, second.first);  // the same handle again stays open
  EXPECT_EQ(system_.closed, std::vector<Handle>{process_});
  EXPECT_EQ(State().player_process, second.first);
}

TEST_F(Protocol, ForgedHandlesAreRefusedNeverClosed) {
  const auto stranger = system_.AddPlayer(999);
  struct Case {
    const char* what;
    uint32_t message;
    Handle value;
  };
  // The third case has the right process but the wrong kind of handle, so owner and kind both
  // count.
  const Case cases[] = {
      {"foreign process", kMsgProcess, stranger.first},
      {"foreign thread", kMsgThread, stranger.second},
      {"thread as process", kMsgProcess, thread_},
      {"unknown value", kMsgProcess, 0xFFFFFFFF},  // the current-process pseudo-handle, say
  };
  for (const Case& c : cases) {
    ResetState();
    State().log.Attach(&log_);
    Send(kMsgInstance, 1);
    Send(kMsgWindow, kPlayerWindow);
    // The good handle goes first, so the refused one is the last value missing for registration.
    Send(c.message == kMsgProcess ? kMsgThread : kMsgProcess, c.message == kMsgProcess ? thread_ : process_);
    TakeLog();
    Send(c.message, c.value);
    EXPECT_FALSE(Registered()) << c.what;
    EXPECT_EQ(c.message == kMsgProcess ? State().player_process : State().player_thread, 0u) << c.what;
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 2u) << c.what;
    EXPECT_NE(log[1].find("does not belong to the process of its window.  It is ignored."), std::string::npos);
  }
  // A refused number may match a handle that the supervisor uses itself, so closing it could break
  // something unrelated.
  EXPECT_TRUE(system_.closed.empty());
}

TEST_F(Protocol, HandlesOfTheSupervisorsOwnProcessAreRefused) {
  // A window of the supervisor's own process makes no handle acceptable.
  system_.window_owners[kOwnWindow] = test::FakeSystem::kOwnPid;
  const auto own = system_.AddPlayer(test::FakeSystem::kOwnPid);
  Send(kMsgInstance, 1);
  Send(kMsgWindow, kOwnWindow);
  Send(kMsgProcess, own.first);
  Send(kMsgThread, own.second);
  EXPECT_FALSE(Registered());
  Send(kMsgAttachDebugger, test::FakeSystem::kOwnPid);
  EXPECT_TRUE(system_.attach_requests.empty());
}

TEST_F(Protocol, DebuggerAttachesOnlyToThePlayersProcessAndOnce) {
  // The window's owner decides which process may be debugged, so a request before the window is
  // known goes nowhere.
  Send(kMsgAttachDebugger, kPlayerPid);  // no window known yet
  Send(kMsgWindow, kPlayerWindow);
  Send(kMsgAttachDebugger, 999);
  EXPECT_TRUE(system_.attach_requests.empty());
  // A failed attempt leaves debugger_attached false, so the same request can be tried again.
  system_.attach_succeeds = false;
  Send(kMsgAttachDebugger, kPlayerPid);
  EXPECT_FALSE(State().debugger_attached);
  system_.attach_succeeds = true;
  Send(kMsgAttachDebugger, kPlayerPid);
  EXPECT_TRUE(State().debugger_attached);
  Send(kMsgAttachDebugger, kPlayerPid);
  // The two entries are the failed and the successful attempt; the last request stops at the flag.
  EXPECT_EQ(system_.attach_requests, (std::vector<uint32_t>{kPlayerPid, kPlayerPid}));
}

TEST_F(Protocol, HeartbeatsStampTheirThread) {
  for (uint32_t i = 0; i < 4; ++i) {
    clock_.AdvanceMs(1000);
    // The four heartbeat messages have consecutive numbers, so the offset from the first is the
    // index in both arrays.
    EXPECT_EQ(Send(kMsgHeartbeatMain + i), 0);
    EXPECT_EQ(State().heartbeat[i], clock_.utc);
    EXPECT_EQ(State().heartbeat_tick[i], clock_.tick);
  }
  EXPECT_NE(State().heartbeat[0], State().heartbeat[3]);
  EXPECT_TRUE(TakeLog().empty());
}

class TrayMenu : public Protocol {
 protected:
  void SetUp() override {
    Protocol::SetUp();
    // Stands in for the message box and hands out answers_ from the front. An empty list answers
    // No, so a box the test did not plan for cannot start a reinstall.
    pf::SetMessageBoxHook([this](const std::string& caption, const std::string& text, pf::BoxKind kind,
                                 pf::BoxIcon icon, const pf::BoxOptions& options) {
      EXPECT_EQ(caption, "Reinstall PV");
      EXPECT_EQ(kind, pf::BoxKind::YesNo);
      EXPECT_EQ(icon, pf::BoxIcon::Warning);
      EXPECT_NE(options.owner, 0u);
      EXPECT_EQ(options.owner, State().own_window);
      EXPECT_TRUE(options.second_is_default);  // No
      EXPECT_TRUE(options.foreground);
      boxes_.push_back(text);
      pf::BoxAnswer answer = answers_.empty() ? pf::BoxAnswer::No : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it must be gone before the fixture is.
    pf::SetMessageBoxHook(nullptr);
    Protocol::TearDown();
  }
  // The messages carry no position, so the cursor is placed before each one and read by the window
  // procedure.
  void Click(int down_x, int down_y, int up_x, int up_y) {
    pf::SetCursorScreenPosForTests(down_x, down_y);
    Send(kMsgTrayCallback, kTrayIconId, pf::kWmRButtonDown);
    pf::SetCursorScreenPosForTests(up_x, up_y);
    Send(kMsgTrayCallback, kTrayIconId, pf::kWmRButtonUp);
  }
  std::vector<std::string> boxes_;
  std::vector<pf::BoxAnswer> answers_;
};

TEST_F(TrayMenu, CloseCommandAtTheClickPointPostsCloseToTheOwnWindow) {
  // The answer is queued first because the button release opens the menu and takes it within the
  // same call.
  pf::QueueMenuAnswer(kMenuClose);
  Click(640, 480, 640, 480);
  ASSERT_EQ(system_.posted.size(), 1u);
  EXPECT_EQ(system_.posted[0].window, kOwnWindow);
  EXPECT_EQ(system_.posted[0].message, pf::kWmClose);
  // Clearing the point keeps a later release from matching an old press.
  EXPECT_EQ(State().tray_click_x, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "A command to close the PV Background Application has been manually entered from the "
                           "system notification area icon.  The PV Background Application will terminate now.  " +
                           kStamp}));
}

TEST_F(TrayMenu, ReleaseAwayFromThePressShowsNoMenu) {
  pf::QueueMenuAnswer(kMenuClose);
  Click(640, 480, 641, 480);
  EXPECT_TRUE(system_.posted.empty());
  EXPECT_EQ(State().tray_click_x, 0);
  // Had the click opened a menu, it would have used up the queued answer. Taking it here also
  // leaves the queue empty for the next test.
  EXPECT_EQ(pf::TrackPopupMenuAt(0, {{kMenuClose, "&Close"}}, 0, 0), kMenuClose) << "the answer was not taken";
}

TEST_F(TrayMenu, RestartStartsThePlayerFromTheRegistryFolder) {
  UseScratchFolders("Player.exe");
  pf::QueueMenuAnswer(kMenuRestart);
  Click(1, 1, 1, 1);
  ASSERT_EQ(system_.starts.size(), 1u);
  EXPECT_EQ(system_.starts[0].program, folder_ + "\\Player.exe");
  EXPECT_EQ(system_.starts[0].command_line, "Player.exe");
  EXPECT_EQ(system_.starts[0].folder, folder_);
  EXPECT_EQ(system_.closed.size(), 2u) << "both handles of the new process are closed";
}

TEST_F(TrayMenu, ReinstallAsksTwiceAndNoOnTheFirstShowsNoSecond) {
  pf::QueueMenuAnswer(kMenuReinstall);
  answers_ = {pf::BoxAnswer::No};
  Click(1, 1, 1, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "This will attempt to reset the PV machine back to it's original shipped state.\n\nProceed?");
  pf::QueueMenuAnswer(kMenuReinstall);
  answers_ = {pf::BoxAnswer::Yes, pf::BoxAnswer::No};
  Click(1, 1, 1, 1);
  // One box comes from the first round and two from the second.
  EXPECT_EQ(boxes_.size(), 3u);
  EXPECT_TRUE(system_.starts.empty());
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TrayMenu, ReinstallRunsBothInstallersThenReboots) {
  system_.started_ends_at_once = true;
  system_.exit_windows_succeeds = true;
  pf::QueueMenuAnswer(kMenuReinstall);
  answers_ = {pf::BoxAnswer::Yes, pf::BoxAnswer::Yes};
  Click(1, 1, 1, 1);
  ASSERT_EQ(system_.starts.size(), 2u);
  EXPECT_EQ(system_.starts[0].command_line, "PV5BgInst.exe /w");
  EXPECT_EQ(system_.starts[1].command_line, "PV5BgUpdt.exe /w");
  EXPECT_EQ(pf::PathFileName(system_.starts[1].program), "PV5BgUpdt.exe");
  // ExitWindows succeeded, so the second way to reboot is not tried and the supervisor closes
  // itself.
  EXPECT_EQ(system_.reboots, std::vector<std::string>{"ExitWindows"});
  ASSERT_EQ(system_.posted.size(), 1u);
  EXPECT_EQ(system_.posted[0].message, pf::kWmClose);
  EXPECT_EQ(TakeLog().size(), 1u);
}

TEST_F(TrayMenu, RebootFallsBackToShutdownAndKeepsRunningWhenBothFail) {
  pf::QueueMenuAnswer(kMenuReboot);
  Click(1, 1, 1, 1);
  EXPECT_EQ(system_.reboots, (std::vector<std::string>{"ExitWindows", "SystemShutdown"}));
  // With both ways refused the machine stays up, so the supervisor must not close.
  EXPECT_TRUE(system_.posted.empty());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "A reboot machine command has been manually entered from the system notification area "
                           "icon.  The machine will be rebooted now.  " + kStamp}));
}

}  // namespace
}  // namespace pv5bg
