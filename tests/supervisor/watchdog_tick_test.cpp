/*
 * Drives the watchdog tick against a fake clock and a fake system and checks what it logs,
 * terminates, starts and posts. A typical test writes settings, registers a fake player through
 * the window procedure, moves the clock or alters the player, then ticks and reads the log. Tick
 * holds these steps, Limits adds a backend window that closes when asked, and Control calls the
 * player control functions directly. Settings and clock must be in place before the tick that
 * should see them. TakeLog empties the log, so a check covers only the lines written since the
 * previous one.
 */
#include "supervisor/watchdog_tick.h"

#include <gtest/gtest.h>

#include "platform/window.h"
#include "supervisor/background_window.h"
#include "supervisor/player_control.h"
#include "supervisor/protocol.h"
#include "supervisor/supervisor_fixture.h"

namespace pv5bg {
namespace {

using test::At;
using test::FakeProcess;

constexpr Handle kPlayerWindow = 0x5000;
constexpr uint32_t kPlayerPid = 300;

class Tick : public test::SupervisorTest {
 protected:
  void SetUp() override {
    // The base class resets the state and creates the scratch folders, so it has to run before the
    // registry values and the window handle are set.
    SupervisorTest::SetUp();
    UseScratchFolders();
    State().own_window = 0x7000;
    system_.window_owners[kPlayerWindow] = kPlayerPid;
  }
  // Writes the one settings file (both files with the scratch registry values).
  void Settings(const std::string& text) {
    WriteSettings(text);
    // No file time remembered from an earlier Settings call may carry over into this load, since
    // several tests rewrite the same file within one run.
    State().watchdog.file_time = 0;
    LoadWatchdogSettings(SettingsFile());
  }
  // Goes through the same four messages a player sends, so the state is filled by the code under
  // test. It may be called again after a player ended: process_ and thread_ then name the new one.
  void Register() {
    std::tie(process_, thread_) = system_.AddPlayer(kPlayerPid);
    for (uint32_t m : {kMsgInstance, kMsgWindow, kMsgProcess, kMsgThread}) {
      const uintptr_t value = m == kMsgInstance ? 0x400000 : m == kMsgWindow ? kPlayerWindow
                              : m == kMsgProcess                          ? process_
                                                                          : thread_;
      BackgroundWndProc(State().own_window, m, value, 0);
    }
    // Drops the lines logged by registering, so that tests can compare the whole log with what
    // their own ticks wrote.
    TakeLog();
  }
  // Relies on the four heartbeat messages being numbered consecutively in the order of
  // kThreadNames: main is +0, schedule is +3.
  void Beat(int thread) { BackgroundWndProc(State().own_window, kMsgHeartbeatMain + thread, 0, 0); }
  void BeatAllBut(int skipped) {
    for (int i = 0; i < kThreadCount; ++i) {
      if (i != skipped) Beat(i);
    }
  }
  // Advances the clock by `ms` in one-second ticks (the last one shorter).
  void RunFor(uint32_t ms) {
    // The clock moves before each tick, so RunFor(2500) ticks at 1000, 2000 and 2500 ms after the
    // start and not at the start itself.
    while (ms) {
      const uint32_t step = ms < 1000 ? ms : 1000;
      clock_.AdvanceMs(step);
      OnWatchdogTick();
      ms -= step;
    }
  }
  // Reads the clock at the time of the call, so it matches a log line only while the clock has not
  // moved since that line was written.
  std::string Stamp() const { return "(" + FormatLogStamp(clock_.local) + ")"; }

  Handle process_ = 0, thread_ = 0;
};

// Indexed by thread number. The order must match the heartbeat messages, as the expected log text
// is built from it.
const char* const kThreadNames[] = {"main", "render", "resource", "schedule"};

TEST_F(Tick, EachThreadIsEndedWhenItsHeartbeatIsAtLeastItsTimeoutOld) {
  for (int silent = 0; silent < kThreadCount; ++silent) {
    system_.terminated.clear();
    Settings("[Options]\nMain Thread Timeout=4000\nRender Thread Timeout=4000\nResource Thread Timeout=4000\n"
             "Schedule Thread Timeout=4000\n");
    Register();
    // One millisecond short of the timeout. The other three threads beat right before the tick, so
    // only the silent one can be the cause of a termination.
    clock_.AdvanceMs(3999);
    BeatAllBut(silent);
    OnWatchdogTick();
    EXPECT_TRUE(system_.terminated.empty()) << kThreadNames[silent];
    // The silent thread's heartbeat is now 3999 + 1 = 4000 ms old. Equal to the timeout is enough,
    // and the others are at age 0.
    clock_.AdvanceMs(1);
    BeatAllBut(silent);
    OnWatchdogTick();
    ASSERT_EQ(system_.terminated.size(), 1u) << kThreadNames[silent];
    EXPECT_EQ(system_.terminated[0], std::make_pair(process_, kTerminationCode));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{std::string("PV Foreground Application's ") +
                                                  kThreadNames[silent] +
                                                  " thread has not responded for at least 4000 millseconds.  The PV "
                                                  "Foreground Application is now being forcibly terminated.  " +
                                                  Stamp()});
  }
}

TEST_F(Tick, TimeoutZeroEndsARunningPlayerAtTheNextTickAndDefaultIsAMinute) {
  Settings("[Options]\nSchedule Thread Timeout=0\n");
  Register();
  // The only heartbeat time is that of registering, so the age is 1000 at this tick. That is past
  // 0 for the schedule thread but far below the default of the others.
  RunFor(1000);
  EXPECT_EQ(system_.terminated.size(), 1u);
  EXPECT_NE(TakeLog()[0].find("schedule thread has not responded for at least 0 millseconds"), std::string::npos);

  Settings("[Options]\n");
  // Registering has to restart the heartbeat ages. Counted from the first registration, 1000 ms
  // earlier, the main thread would already reach 60000 during the next 59 seconds.
  Register();
  RunFor(59000);
  EXPECT_EQ(system_.terminated.size(), 1u);
  RunFor(1000);
  EXPECT_EQ(system_.terminated.size(), 2u);
  EXPECT_NE(TakeLog()[0].find("main thread has not responded for at least 60000 millseconds"), std::string::npos);
}

TEST_F(Tick, AStepOfTheWallClockDoesNotEndAHealthyPlayer) {
  Settings("[Options]\nMain Thread Timeout=5000\n");
  Register();
  // Only the wall clock jumps, a day forward and then to a day behind the start. The tick counter
  // stands still, so heartbeat ages measured by it stay at 0, below the 5000 limit.
  clock_.utc += kOneDay;
  clock_.local += kOneDay;
  OnWatchdogTick();
  clock_.utc -= 2 * kOneDay;
  clock_.local -= 2 * kOneDay;
  OnWatchdogTick();
  EXPECT_TRUE(system_.terminated.empty());
}

TEST_F(Tick, EndedPlayerIsForgottenAndRestartedOnceTheCooldownPassed) {
  struct Case {
    const char* cooldown;
    uint32_t alive_ms;
    bool restarts;
  };
  // The cooldown counts from registering and its end is inclusive: with 10 seconds, a player that
  // lived 9000 ms stays down and one that lived 10000 ms is restarted. A zero cooldown permits a
  // restart at once.
  const Case cases[] = {{"00:00:10", 9000, false}, {"00:00:10", 10000, true}, {"00:00:00", 0, true}};
  for (const Case& c : cases) {
    Settings(std::string("[Watchdog]\nRestart Cooldown=") + c.cooldown + "\n");
    Register();
    system_.starts.clear();
    clock_.AdvanceMs(c.alive_ms);
    system_.EndProcess(kPlayerPid, 0xC0000005);
    OnWatchdogTick();
    std::vector<std::string> expected = {
        "PV Foreground Application has terminated.  Process exit code is 0xC0000005, and main thread exit code is "
        "0xC0000005.  " + Stamp(),
        c.restarts ? "Attempting to restart the PV Foreground Application.  " + Stamp()
                   : "Restart cooldown time not reached.  Not attempting to restart the PV Foreground Application.  " +
                         Stamp()};
    EXPECT_EQ(TakeLog(), expected) << c.cooldown << " after " << c.alive_ms;
    EXPECT_EQ(system_.starts.size(), c.restarts ? 1u : 0u);
    // Clearing both handles is what keeps the next tick from reporting the same end again.
    EXPECT_EQ(State().player_process, 0u);
    EXPECT_EQ(State().player_thread, 0u);
    EXPECT_EQ(State().player_window, kPlayerWindow) << "instance and window are kept";
    OnWatchdogTick();
    EXPECT_TRUE(TakeLog().empty()) << "an ended player is logged once";
  }
}

// With exit code 0 the cooldown branch neither restarts nor logs. The handle is already cleared
// when the interval check runs, and 5000 ms have passed of the 1000 required, so that check starts
// the player.
TEST_F(Tick, ExitCodeZeroIsLeftStoppedAndTheIntervalStartRunsInTheSameTick) {
  Settings("[Restart PV Player]\nEnabled=true\nRestart Time=1000\n");
  Register();
  clock_.AdvanceMs(5000);
  system_.EndProcess(kPlayerPid, 0);
  OnWatchdogTick();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "PV Foreground Application has terminated.  Process exit code is 0x00000000, and main "
                           "thread exit code is 0x00000000.  " + Stamp(),
                           "Restart PV Player at 1000 millseconds."}));
  EXPECT_EQ(system_.starts.size(), 1u);
}

// 259 is also the Windows code for a process that is still active. The exit code alone would make
// this player look alive for good, so the end must be taken from the state of the handle.
TEST_F(Tick, ExitCode259IsAnEndWhenTheHandleSaysSo) {
  Register();
  system_.EndProcess(kPlayerPid, 259);
  OnWatchdogTick();
  EXPECT_NE(TakeLog()[0].find("Process exit code is 0x00000103"), std::string::npos);
  EXPECT_EQ(State().player_process, 0u);
}

TEST_F(Tick, AtMostOneStartPerTick) {
  Settings("[Restart PV Player]\nEnabled=true\nRestart Time=1000\n");
  Register();
  // After 5000 ms both reasons for a start hold in the same tick: the non-zero exit code past its
  // cooldown, and the 1000 ms interval.
  clock_.AdvanceMs(5000);
  system_.EndProcess(kPlayerPid, 1);
  OnWatchdogTick();
  EXPECT_EQ(system_.starts.size(), 1u) << "the cool-down restart, and no interval start on top";
  // The cooldown restart also restarts the interval. Without that, the next tick would find the
  // interval still overdue and start a second player.
  EXPECT_EQ(State().player_interval_tick, clock_.tick);
  const std::vector<std::string> log = TakeLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "Attempting to restart the PV Foreground Application.  " + Stamp());
  // The menu is no tick: it may start a player whenever asked.
  RunTrayCommand(kMenuRestart);
  RunTrayCommand(kMenuRestart);
  EXPECT_EQ(system_.starts.size(), 3u);
}

TEST_F(Tick, IntervalStartOnlyWhileNoPlayerIsHeldAndAcrossTheTickWrap) {
  Settings("[Restart PV Player]\nEnabled=true\nRestart Time=3000\n");
  clock_.tick = 0xFFFFF000u;
  State().player_interval_tick = clock_.tick;
  // Two ticks bring the elapsed time to 2000, short of 3000. The third tick starts the player and
  // renews the interval, so the fourth, only 1000 later, adds no start.
  RunFor(2000);
  EXPECT_TRUE(system_.starts.empty());
  RunFor(2000);  // the tick counter wraps in between
  EXPECT_EQ(system_.starts.size(), 1u);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Restart PV Player at 3000 millseconds."});
  Register();
  RunFor(10000);
  EXPECT_EQ(system_.starts.size(), 1u) << "a registered running player is not started again";
}

TEST_F(Tick, SystemCheckFiresOnceOnTheFirstTickThatReachesItsSecond) {
  struct Case {
    FileTime first_tick;  // local time of the first tick; ticks follow a second apart
    const char* text;
    int fires_on_tick;    // 0: never within five ticks
  };
  const FileTime base = At(2011, 5, 3, 14, 7, 8, 600);
  const Case cases[] = {
      {base, "2011/05/03 14:07:10:000", 3},  // ticks at 08.6, 09.6, 10.6
      {base + 500 * kUnitsPerMs, "2011/05/03 14:07:10:000", 2},  // 09.1, 10.1
      {base, "2011/05/03 14:07:10:600", 3},  // the milliseconds do not matter
      {base, "2011/05/03 14:07:08:000", 1},  // the first tick lands in that second
      {base, "2011/05/03 14:07:07:000", 0},  // passed before the supervisor ticked
      {base, "2011/05/04 14:07:10:000", 0},  // another day
      {base, "", 0},
      {base, "soon", 0},
  };
  for (const Case& c : cases) {
    // Each case needs a supervisor that has not yet seen a check time. The reset drops the log
    // attachment too, so it is made again.
    ResetState();
    State().log.Attach(&log_);
    Settings(std::string("[Restart PV Player]\nCHKSYS=") + c.text + "\n");
    Register();
    // The loop advances before it ticks, so one second is taken off to let tick 1 fall exactly on
    // first_tick.
    clock_.local = c.first_tick - kUnitsPerSecond;
    int fired_on = 0;
    for (int tick = 1; tick <= 5; ++tick) {
      clock_.AdvanceMs(1000);
      OnWatchdogTick();
      for (const std::string& line : TakeLog()) {
        // Matches the start of the line only, because a termination can bring other log lines in
        // these ticks, and they do not count as a firing.
        if (line.rfind("SYSTEM CHECK COMPLETE", 0) == 0) {
          EXPECT_EQ(fired_on, 0) << "fired twice: " << c.text;
          EXPECT_EQ(line, std::string("SYSTEM CHECK COMPLETE  ") + c.text + ". ");
          fired_on = tick;
        }
      }
    }
    EXPECT_EQ(fired_on, c.fires_on_tick) << c.text;
    // With a player registered, a check that fires also terminates it, so terminations must appear
    // in exactly the cases that fire.
    EXPECT_EQ(system_.terminated.empty(), c.fires_on_tick == 0) << c.text;
    system_.terminated.clear();
  }
}

TEST_F(Tick, SystemCheckWithoutAPlayerOnlyLogs) {
  // The two ticks fall at 09.9 and 10.9, so the second is the first to reach 10.0. Nothing was
  // registered, so there is no process handle to terminate.
  clock_.local = At(2011, 5, 3, 14, 7, 9, 900);
  Settings("[Restart PV Player]\nCHKSYS=2011/05/03 14:07:10:000\n");
  OnWatchdogTick();
  clock_.AdvanceMs(1000);
  OnWatchdogTick();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"SYSTEM CHECK COMPLETE  2011/05/03 14:07:10:000. "});
  EXPECT_TRUE(system_.terminated.empty());
}

class Limits : public Tick {
 protected:
  void SetUp() override {
    Tick::SetUp();
    // The flag says whether the window closes when asked. With true, a restart gets through to
    // starting a new player.
    system_.backend_windows = {{0x6000, true}};
  }
  // Looks up process_ on every call, so after another Register it gives the new player and not the
  // ended one.
  FakeProcess& Player() { return system_.processes[process_]; }
};

TEST_F(Limits, DailyRestartOnceADayAfterItsTime) {
  Settings("[Watchdog]\nApplication Restart=true\nApplication Restart Time=03:00:00\n");
  // Twelve hours past the restart time with no restart recorded yet, so the first tick is already
  // due.
  clock_.local = At(2011, 5, 3, 15, 0, 0);
  Register();
  OnWatchdogTick();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Restarting PV5 application on specified Application Restart Time"});
  EXPECT_EQ(system_.starts.size(), 1u) << "the window closed, so a new player is started";
  ASSERT_FALSE(system_.posted.empty());
  EXPECT_EQ(system_.posted[0].message, kMsgCloseBackend);
  // The scheduled 03:00 is stored, not the 15:00 at which it ran. The next restart is therefore
  // due a day after 03:00, however late this one was.
  EXPECT_EQ(State().last_daily_restart, At(2011, 5, 3, 3, 0, 0));

  Register();
  system_.backend_windows = {{0x6001, true}};
  // Setting the local time directly leaves the tick counter alone, so hours pass here without any
  // heartbeat growing old.
  clock_.local = At(2011, 5, 3, 23, 59, 59);
  OnWatchdogTick();
  clock_.local = At(2011, 5, 4, 2, 59, 59);  // across midnight, before the time
  OnWatchdogTick();
  clock_.local = At(2011, 5, 4, 3, 0, 0);  // "after" is strict
  OnWatchdogTick();
  EXPECT_TRUE(TakeLog().empty());
  clock_.local = At(2011, 5, 4, 3, 0, 1);
  OnWatchdogTick();
  EXPECT_EQ(TakeLog().size(), 1u);
  EXPECT_EQ(system_.starts.size(), 2u);
}

TEST_F(Limits, HardLimitsFireAboveTheLimitAndInOrder) {
  struct Case {
    const char* key;
    void (*set)(FakeProcess&, uint64_t);
    const char* text;
  };
  const Case cases[] = {
      {"Handle Count Hard Limit", [](FakeProcess& p, uint64_t v) { p.handle_count = static_cast<uint32_t>(v); },
       "Handle count ("},
      {"Working Set Hard Limit", [](FakeProcess& p, uint64_t v) { p.memory.working_set = v; }, "Working set size ("},
      {"Paged Pool Hard Limit", [](FakeProcess& p, uint64_t v) { p.memory.paged_pool = v; }, "Paged pool usage ("},
      {"Nonpaged Pool Hard Limit", [](FakeProcess& p, uint64_t v) { p.memory.nonpaged_pool = v; },
       "Nonpaged pool usage ("},
      {"Pagefile Hard Limit", [](FakeProcess& p, uint64_t v) { p.memory.pagefile = v; }, "Pagefile usage ("},
  };
  for (const Case& c : cases) {
    Settings(std::string("[Watchdog]\nHard Limit Restart Enabled=true\n") + c.key + "=1000\n");
    Register();
    system_.starts.clear();
    // The restart in the previous case closed the window. Without a new one this restart would
    // terminate the player and start nothing.
    system_.backend_windows = {{0x6000, true}};
    c.set(Player(), 1000);
    OnWatchdogTick();
    EXPECT_TRUE(TakeLog().empty()) << c.key << ": equal does not fire";
    c.set(Player(), 1001);
    OnWatchdogTick();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{std::string(c.text) +
                                                  "1001) has exceeded hard limit (1000).  Restarting the PV5 "
                                                  "application immediately."})
        << c.key;
    EXPECT_EQ(system_.starts.size(), 1u) << c.key;
  }
}

TEST_F(Limits, InfiniteNeverFiresAndHardWinsOverSoft) {
  Settings("[Watchdog]\nHard Limit Restart Enabled=true\nSoft Limit Restart Enabled=true\n"
           "Soft Limit Restart Time=14:07:10\nHandle Count Soft Limit=100\nHandle Count Hard Limit=200\n"
           "Working Set Hard Limit=infinite\n");
  Register();
  Player().memory.working_set = 0xFFFFFFFFFFull;
  Player().handle_count = 150;
  // 150 handles are over the soft limit of 100 and under the hard limit of 200, so silence here
  // shows that a soft limit waits for its time.
  OnWatchdogTick();  // 14:07:09: before the soft time
  EXPECT_TRUE(TakeLog().empty());
  // 250 exceeds both limits, and the next tick also reaches the soft time. Only the hard limit may
  // be reported, and just one restart may follow.
  Player().handle_count = 250;
  RunFor(1000);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Handle count (250) has exceeded hard limit (200).  Restarting the "
                                                "PV5 application immediately."});
}

TEST_F(Limits, SoftLimitsActOnlyOnTheCheckThatPassesTheirTime) {
  Settings("[Watchdog]\nSoft Limit Restart Enabled=true\nSoft Limit Restart Time=14:07:11\n"
           "Handle Count Soft Limit=100\nPaged Pool Soft Limit=5000\nWorking Set Hard Limit=10\n");
  clock_.local = At(2011, 5, 3, 14, 7, 9, 500);
  Register();
  Player().handle_count = 101;
  Player().memory.working_set = 1 << 20;  // over a hard limit, but hard limits are off
  OnWatchdogTick();  // 14:07:09.5
  RunFor(1000);      // 14:07:10.5
  EXPECT_TRUE(TakeLog().empty());
  RunFor(1000);  // 14:07:11.5 passes the soft time
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Handle count (101) has exceeded soft limit (100).  Restarting the "
                                                "PV5 application at the designated time."});
  Register();
  Player().handle_count = 101;
  // Two soft limits are now exceeded, 101 over 100 and 6000 over 5000, yet the next day must bring
  // a single line: the first limit found decides.
  Player().memory.paged_pool = 6000;
  RunFor(5000);
  EXPECT_TRUE(TakeLog().empty()) << "waits for the next day";
  clock_.local = At(2011, 5, 4, 14, 7, 10);
  OnWatchdogTick();
  // Exactly the soft time. Unlike the daily restart, which needs a later moment, a soft check
  // already counts as passed when it is equal.
  clock_.local = At(2011, 5, 4, 14, 7, 11);
  OnWatchdogTick();
  EXPECT_EQ(TakeLog().size(), 1u);
}

TEST_F(Limits, PagedPoolSoftLimitAndTheOtherSoftLimits) {
  struct Case {
    const char* key;
    void (*set)(FakeProcess&, uint64_t);
    const char* text;
  };
  const Case cases[] = {
      {"Paged Pool Soft Limit", [](FakeProcess& p, uint64_t v) { p.memory.paged_pool = v; }, "Paged pool ("},
      {"Working Set Soft Limit", [](FakeProcess& p, uint64_t v) { p.memory.working_set = v; }, "Working set size ("},
      {"Nonpaged Pool Soft Limit", [](FakeProcess& p, uint64_t v) { p.memory.nonpaged_pool = v; },
       "Nonpaged pool usage ("},
      {"Pagefile Soft Limit", [](FakeProcess& p, uint64_t v) { p.memory.pagefile = v; }, "Pagefile usage ("},
  };
  for (const Case& c : cases) {
    // The soft time is acted on once a day, so without a reset only the first case could fire. Log
    // and window handle are lost with the state and are set again.
    ResetState();
    State().log.Attach(&log_);
    State().own_window = 0x7000;
    Settings(std::string("[Watchdog]\nSoft Limit Restart Enabled=true\nSoft Limit Restart Time=14:07:10\n") + c.key +
             "=5000\n");
    clock_.local = At(2011, 5, 3, 14, 7, 9, 500);
    Register();
    system_.backend_windows = {{0x6000, true}};
    c.set(Player(), 5001);
    // Ticks at 09.5, before the soft time. The tick in RunFor comes at 10.5 and is the one that
    // passes 14:07:10.
    OnWatchdogTick();
    RunFor(1000);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{std::string(c.text) +
                                                  "5001) has exceeded soft limit (5000).  Restarting the PV5 "
                                                  "application at the designated time."})
        << c.key;
  }
}

TEST_F(Limits, UnreadableProbesSkipTheirChecks) {
  Settings("[Watchdog]\nHard Limit Restart Enabled=true\nHandle Count Hard Limit=1\nWorking Set Hard Limit=1\n");
  Register();
  // Both limits are 1, so any ordinary reading would fire. A failed probe must count as no reading
  // and not as a value over the limit.
  Player().probes_fail = true;
  OnWatchdogTick();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Limits, RestartWithoutABackendWindowTerminatesInstead) {
  Settings("[Watchdog]\nHard Limit Restart Enabled=true\nHandle Count Hard Limit=1\n");
  Register();
  // With no window to ask, the player cannot close by itself, so it is terminated and this tick
  // starts nothing. The fake player's default handle count is already above 1.
  system_.backend_windows.clear();
  OnWatchdogTick();
  EXPECT_TRUE(system_.starts.empty());
  EXPECT_EQ(system_.terminated, (std::vector<std::pair<Handle, uint32_t>>{{process_, kTerminationCode}}));
}

class Control : public Tick {};

TEST_F(Control, CloseBackendWindowsPostsToEachWindowHalfASecondApart) {
  system_.backend_windows = {{0x6000, true}, {0x6001, true}};
  EXPECT_EQ(CloseBackendWindowsBounded(), BackendClose::Closed);
  ASSERT_EQ(system_.posted.size(), 2u);
  EXPECT_EQ(system_.posted[0].window, 0x6000u);
  EXPECT_EQ(system_.posted[1].window, 0x6001u);
  // Two windows at 500 ms each. Both are gone afterwards, which is why the second call reports
  // that there is no window.
  EXPECT_EQ(system_.slept_ms, 1000u);
  EXPECT_EQ(CloseBackendWindowsBounded(), BackendClose::NoWindow);
}

TEST_F(Control, AWindowThatIgnoresTheRequestIsGivenUpOn) {
  Register();
  system_.backend_windows = {{0x6000, false}};
  EXPECT_FALSE(RestartPlayer());
  EXPECT_EQ(system_.posted.size(), 1u) << "posted once, then waited for";
  // The wait is bounded by the limit of 30000 ms. After it the player is terminated, and no new
  // one is started beside it.
  EXPECT_EQ(system_.slept_ms, kBackendCloseLimitMs);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"The PV Foreground Application's windows did not close within 30000 "
                                                "millseconds.  Gave up waiting.  " + Stamp()});
  EXPECT_EQ(system_.terminated.size(), 1u);
  EXPECT_TRUE(system_.starts.empty());
}

TEST_F(Control, WaitForBackendExitGivesUpAfterTenSeconds) {
  system_.mutexes.insert("PV5 - Back-end Application");
  EXPECT_FALSE(WaitForBackendExit());
  EXPECT_GE(system_.slept_ms, 10000u);
  // The wait goes in short sleeps, so it may overshoot the ten seconds slightly, here by 20 ms at
  // most.
  EXPECT_LE(system_.slept_ms, 10020u);
  system_.mutexes.clear();
  EXPECT_TRUE(WaitForBackendExit());
}

TEST_F(Control, FailedStartIsNotLoggedAndTerminateNeedsAHandle) {
  system_.start_succeeds = false;
  EXPECT_FALSE(StartPlayer());
  // Nothing is registered and the start failed, so no process handle is held and the call must do
  // nothing.
  TerminatePlayer();
  EXPECT_TRUE(system_.terminated.empty());
  EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace pv5bg
