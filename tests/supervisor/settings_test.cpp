/*
 * Checks how settings are read from the registry and from the settings file into the state shared
 * through State(). Registry values are fetched at each call, while watchdog settings are reloaded
 * only when the file is newer than the time stored with them. Values that are missing or unusable
 * fall back to defaults, and texts that should be numbers but are not are reported once in the
 * log. The fixtures write a file, call a loader and then look at the state and the log.
 */
#include "supervisor/settings.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "supervisor/supervisor_fixture.h"

namespace pv5bg {
namespace {

using test::SupervisorTest;

constexpr FileTime kMinute = 60 * kUnitsPerSecond;

class RegistrySettings : public SupervisorTest {};

TEST_F(RegistrySettings, MissingKeyIsCreatedAndGivesDefaults) {
  EXPECT_EQ(GetApplicationFolder(), "C:\\PV5Player");
  EXPECT_EQ(GetSettingsFolder(), "C:\\PV5Player\\Settings");
  EXPECT_EQ(GetApplicationExecutable(), "PV5.exe");
  pf::RegistryKey key;
  // Creating the key again reports that it existed, which proves that the getters above had
  // already created it.
  EXPECT_EQ(key.Create(pf::RegistryRoot::LocalMachine, registry_key_), pf::RegistryOpen::Existed);
}

TEST_F(RegistrySettings, StringValuesAreReadAtEveryCallOtherTypesGiveDefaults) {
  pf::RegistryKey key;
  ASSERT_NE(key.Create(pf::RegistryRoot::LocalMachine, registry_key_), pf::RegistryOpen::Failed);
  key.SetString("Application Folder", "D:\\Player");
  // A value of another type counts as missing, so the settings folder keeps its default below.
  key.SetDword("Settings Folder", 5);
  // Stored without its terminating NUL: read to its end, not beyond.
  key.SetBytes("Application Executable", pf::RegistryType::String, {'P', 'l', 'a', 'y', '.', 'e', 'x', 'e'});
  EXPECT_EQ(GetApplicationFolder(), "D:\\Player");
  EXPECT_EQ(GetSettingsFolder(), "C:\\PV5Player\\Settings");
  EXPECT_EQ(GetApplicationExecutable(), "Play.exe");
  key.SetString("Application Folder", "E:\\Other");
  EXPECT_EQ(GetApplicationFolder(), "E:\\Other");
}

class WatchdogSettingsTest : public SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    UseScratchFolders();
  }
  const WatchdogSettings& Load(const std::string& text) {
    WriteSettings(text);
    // Forgetting the stored time forces a reload, even when two files are written so quickly that
    // their times are equal.
    State().watchdog.file_time = 0;
    LoadWatchdogSettings(SettingsFile());
    // Returns the live settings, not a copy, so a reference kept by a test changes with the next
    // load.
    return State().watchdog;
  }
};

TEST_F(WatchdogSettingsTest, MissingFileLeavesEverySettingAsItWas) {
  // An arbitrary value that no default would produce; it survives because no settings file has
  // been written.
  State().watchdog.restart_cooldown = 123;
  LoadWatchdogSettings(SettingsFile());
  EXPECT_EQ(State().watchdog.restart_cooldown, 123);
}

TEST_F(WatchdogSettingsTest, EmptySectionGivesTheDefaults) {
  const WatchdogSettings& w = Load("[Watchdog]\n");
  EXPECT_EQ(w.restart_cooldown, 0);
  EXPECT_FALSE(w.daily_restart);
  EXPECT_EQ(w.daily_restart_time, 0);
  EXPECT_FALSE(w.soft_limit_restart);
  EXPECT_FALSE(w.hard_limit_restart);
  for (uint32_t limit : w.limits) EXPECT_EQ(limit, kNoLimit);
  // A load also stores the file's time, which later decides whether to read it again.
  EXPECT_GT(w.file_time, 0);
}

TEST_F(WatchdogSettingsTest, BooleansIgnoreCaseQuotesAndPadding) {
  struct Case {
    const char* text;
    bool enabled;
  };
  const Case cases[] = {{"true", true},   {"TRUE", true},       {"  \"True\"  ", true}, {"\" tRuE \"", true},
                        {"false", false}, {"yes", false},       {"1", false},           {"", false}};
  for (const Case& c : cases) {
    // The hard limit of 10 is needed because the hard restart flag is switched off when no hard
    // limit is set. Without it the cases with "true" would fail for that reason and not because of
    // their spelling.
    const WatchdogSettings& w =
        Load(std::string("[Watchdog]\nApplication Restart=") + c.text + "\nHard Limit Restart Enabled=" + c.text +
             "\nHandle Count Hard Limit=10\n");
    EXPECT_EQ(w.daily_restart, c.enabled) << c.text;
    EXPECT_EQ(w.hard_limit_restart, c.enabled) << c.text;
  }
}

TEST_F(WatchdogSettingsTest, TimesAreDurationsFromMidnight) {
  struct Case {
    const char* text;
    FileTime value;
  };
  const Case cases[] = {{"00:10:00", 10 * kMinute},      {"1:30:00 pm", 13 * 60 * kMinute + 30 * kMinute},
                        {"\"03:00:00\"", 180 * kMinute}, {"false", 0},
                        {"soon", 0},                     {"", 0}};
  for (const Case& c : cases) {
    // One text goes into all three time settings to show that they share the same rules. "1:30:00
    // pm" gives 810 minutes, and words that are no time give 0.
    const WatchdogSettings& w = Load(std::string("[Watchdog]\nRestart Cooldown=") + c.text +
                                     "\nApplication Restart Time=" + c.text + "\nSoft Limit Restart Time=" + c.text);
    EXPECT_EQ(w.restart_cooldown, c.value) << c.text;
    EXPECT_EQ(w.daily_restart_time, c.value) << c.text;
    EXPECT_EQ(w.soft_limit_restart_time, c.value) << c.text;
  }
}

TEST_F(WatchdogSettingsTest, LimitsAreNumbersOrInfiniteAndGarbageIsLoggedOnce) {
  const char* text =
      "[Watchdog]\nHard Limit Restart Enabled=true\nSoft Limit Restart Enabled=true\n"
      "Handle Count Soft Limit=INFINITE\nHandle Count Hard Limit=5000\n"
      "Working Set Soft Limit=lots\nWorking Set Hard Limit= 300000000 \n"
      "Paged Pool Soft Limit=4294967295\nPaged Pool Hard Limit=-1\n"
      "Nonpaged Pool Soft Limit=\"12\"\n";
  // The number 4294967295 means the same as "infinite" and is accepted without a message, and so
  // are missing limits. Only "lots" and "-1" are reported, and both fall back to no limit.
  const WatchdogSettings& w = Load(text);
  EXPECT_EQ(w.limits[kHandleCountSoft], kNoLimit);
  EXPECT_EQ(w.limits[kHandleCountHard], 5000u);
  EXPECT_EQ(w.limits[kWorkingSetSoft], kNoLimit);
  EXPECT_EQ(w.limits[kWorkingSetHard], 300000000u);
  EXPECT_EQ(w.limits[kPagedPoolSoft], kNoLimit);
  EXPECT_EQ(w.limits[kPagedPoolHard], kNoLimit);
  EXPECT_EQ(w.limits[kNonpagedPoolSoft], 12u);
  EXPECT_EQ(w.limits[kPagefileHard], kNoLimit);
  // The soft flag stays on because of the 12 and the hard flag because of 5000 and 300000000; one
  // limit of the right kind is enough.
  EXPECT_TRUE(w.soft_limit_restart);
  EXPECT_TRUE(w.hard_limit_restart);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "The value \"lots\" of setting \"Working Set Soft Limit\" is not a number.  The default "
                           "\"infinite\" is used.  (2011/05/03 14:07:09:045)",
                           "The value \"-1\" of setting \"Paged Pool Hard Limit\" is not a number.  The default "
                           "\"infinite\" is used.  (2011/05/03 14:07:09:045)"}));
  // Load clears the stored time, so the file really is parsed again and the empty log is not just
  // the result of a skipped reload.
  Load(text);
  EXPECT_TRUE(TakeLog().empty()) << "the same texts are not reported again";
}

// Both flags are requested, but each limit is infinite, either by word or as 4294967295, so there
// is nothing to exceed and both flags end up off.
TEST_F(WatchdogSettingsTest, RestartFlagsNeedALimitOfTheirKind) {
  const WatchdogSettings& w =
      Load("[Watchdog]\nSoft Limit Restart Enabled=true\nHard Limit Restart Enabled=true\n"
           "Handle Count Soft Limit=infinite\nPagefile Hard Limit=4294967295\nPagefile Soft Limit=infinite\n"
           "Handle Count Hard Limit=infinite\n");
  EXPECT_FALSE(w.soft_limit_restart);
  EXPECT_FALSE(w.hard_limit_restart);
}

TEST_F(WatchdogSettingsTest, ReloadsOnlyWhenTheFileGrewNewer) {
  Load("[Watchdog]\nRestart Cooldown=00:01:00\n");
  EXPECT_EQ(State().watchdog.restart_cooldown, kMinute);
  WriteSettings("[Watchdog]\nRestart Cooldown=00:02:00\n");
  // The stored time is set by hand in each step, so the result does not depend on how finely the
  // file system records write times.
  State().watchdog.file_time = INT64_MAX;  // stored time later than the file's
  LoadWatchdogSettings(SettingsFile());
  EXPECT_EQ(State().watchdog.restart_cooldown, kMinute);
  FileTime written = 0;
  // FileTime is signed while the platform call fills an unsigned 64-bit value, hence the cast.
  ASSERT_TRUE(pf::GetLastWriteTime(SettingsFile(), reinterpret_cast<uint64_t&>(written)));
  State().watchdog.file_time = written;  // the same time: not later
  LoadWatchdogSettings(SettingsFile());
  EXPECT_EQ(State().watchdog.restart_cooldown, kMinute);
  // One unit older than the file is enough to trigger the reload, which at last brings in the two
  // minutes.
  State().watchdog.file_time = written - 1;
  LoadWatchdogSettings(SettingsFile());
  EXPECT_EQ(State().watchdog.restart_cooldown, 2 * kMinute);
}

class ApplicationSettingsTest : public SupervisorTest {
 protected:
  void SetUp() override {
    SupervisorTest::SetUp();
    UseScratchFolders();
  }
};

TEST_F(ApplicationSettingsTest, DefaultsWithoutAFile) {
  LoadExternalAppSettings();
  LoadPlayerRestartSettings();
  EXPECT_FALSE(State().external.enabled);
  EXPECT_EQ(State().external.path, "");
  // The folder is derived from the path, so an empty path gives an empty folder.
  EXPECT_EQ(State().external.folder, "");
  EXPECT_EQ(State().external.interval_ms, 60000u);
  EXPECT_FALSE(State().player_restart.enabled);
  EXPECT_EQ(State().player_restart.interval_ms, 60000u);
  EXPECT_EQ(State().player_restart.system_check, "");
}

TEST_F(ApplicationSettingsTest, ValuesAreTrimmedUnquotedAndLowerCased) {
  WriteSettings(
      "[Restart External Application]\nEnabled= \"TRUE\" \nFile Path=C:\\Tools\\App.exe\nRestart Time=Default\n"
      "[Restart PV Player]\nEnabled=True\nRestart Time=\"250\"\nCHKSYS=2011/05/03 14:07:10:000\n");
  // Values are lower-cased before they are compared, so "Default" selects 60000 ms without a
  // message. The folder is the lower-cased path up to its last backslash.
  LoadExternalAppSettings();
  LoadPlayerRestartSettings();
  EXPECT_TRUE(State().external.enabled);
  EXPECT_EQ(State().external.path, "c:\\tools\\app.exe");
  EXPECT_EQ(State().external.folder, "c:\\tools");
  EXPECT_EQ(State().external.interval_ms, 60000u);
  EXPECT_TRUE(State().player_restart.enabled);
  EXPECT_EQ(State().player_restart.interval_ms, 250u);
  EXPECT_EQ(State().player_restart.system_check, "2011/05/03 14:07:10:000");
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ApplicationSettingsTest, MillisecondsThatAreNoNumberTakeTheDefaultAndAreLoggedOnce) {
  WriteSettings("[Restart PV Player]\nRestart Time=soon\n");
  LoadPlayerRestartSettings();
  // The second load meets the same text and must not log it again. The message names the setting
  // "PV Player Restart Time", although its key in the file is just "Restart Time".
  LoadPlayerRestartSettings();
  EXPECT_EQ(State().player_restart.interval_ms, 60000u);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "The value \"soon\" of setting \"PV Player Restart Time\" is not a number.  The default "
                           "\"default\" is used.  (2011/05/03 14:07:09:045)"}));
}

TEST_F(ApplicationSettingsTest, ThreadTimeoutsOfSectionOptions) {
  WriteSettings(
      "[Options]\nMain Thread Timeout=default\nRender Thread Timeout=5000\nResource Thread Timeout=Default\n"
      "Schedule Thread Timeout=0\n");
  EXPECT_EQ(ReadThreadTimeout("Main Thread Timeout"), 60000);
  EXPECT_EQ(ReadThreadTimeout("Render Thread Timeout"), 5000);
  EXPECT_EQ(ReadThreadTimeout("Resource Thread Timeout"), 60000);  // not exactly "default": no number
  // An explicit 0 is a valid number and is kept; it is not replaced by the default.
  EXPECT_EQ(ReadThreadTimeout("Schedule Thread Timeout"), 0);
  EXPECT_EQ(ReadThreadTimeout("Missing Timeout"), 60000);
  // The one message comes from the capitalised "Default". A missing key takes the default
  // silently.
  EXPECT_EQ(TakeLog().size(), 1u);
}

}  // namespace
}  // namespace pv5bg
