/*
 * Reads the supervisor's configuration from the registry and from ini files and stores most of the
 * parsed values in State(). The registry gives the folders, the folders give the ini paths, and
 * numeric texts pass through parse functions that fall back to a default when they are unreadable.
 * The watchdog section is parsed again only after its file has changed, while the other sections
 * are read at each call. The last bad text is kept for each key, so that a repeated one need not
 * be logged again.
 */
#include "supervisor/settings.h"

#include "platform/profile.h"
#include "platform/registry.h"
#include "supervisor/file_helpers.h"
#include "supervisor/supervisor_state.h"
#include "supervisor/text_helpers.h"

namespace pv5bg {
namespace {

constexpr uint32_t kValueBuffer = 1024;
constexpr int32_t kDefaultMilliseconds = 60000;
const char* const kWhiteSpace = " \f\n\r\t\v";

std::string g_registry_key = kRegistryKey;

std::string ReadRegistryValue(const char* name, const char* default_text) {
  std::string result = default_text;
  pf::RegistryKey key;
  // Only a key that existed before can hold values; a new one stays empty.
  if (key.Create(pf::RegistryRoot::LocalMachine, g_registry_key) == pf::RegistryOpen::Existed) {
    // Read into a separate string so that a failed query leaves the default in place.
    std::string value;
    if (key.QueryString(name, value)) result = value;
  }
  return result;
}

std::string ReadProfileText(const std::string& section, const std::string& key, const std::string& default_text,
                            const std::string& path) {
  std::vector<char> buffer(kValueBuffer, '\0');
  const uint32_t length =
      pf::ProfileGetString(section.c_str(), key.c_str(), default_text.c_str(), buffer.data(), kValueBuffer, path.c_str());
  // The cap of 1023 keeps the copy inside the buffer and off its last byte, whatever length comes
  // back.
  return std::string(buffer.data(), length < kValueBuffer ? length : kValueBuffer - 1);
}

std::string ApplicationSettingsPath() { return GetApplicationFolder() + "\\Settings\\Settings.ini"; }

// Reports an unreadable setting once for each text it takes.
void ReportUnreadable(const std::string& key, const std::string& text, const char* default_text) {
  std::string& reported = State().reported_values[key];
  // The lookup above inserts an empty text for a new key; without the second test an empty setting
  // would pass for one already reported.
  if (reported == text && !reported.empty()) return;
  reported = text;
  State().log.Event("The value \"" + text + "\" of setting \"" + key + "\" is not a number.  The default \"" +
                    default_text + "\" is used.  (");
}

// Called when a value reads well, so that the same bad text is logged again if it returns later.
void ForgetReport(const std::string& key) { State().reported_values.erase(key); }

// The order must follow enum Limit: soft limits at even indexes, hard limits at odd ones.
// LoadWatchdogSettings relies on both.
const char* const kLimitKeys[kLimitCount] = {
    "Handle Count Soft Limit",  "Handle Count Hard Limit",  "Working Set Soft Limit", "Working Set Hard Limit",
    "Paged Pool Soft Limit",    "Paged Pool Hard Limit",    "Nonpaged Pool Soft Limit",
    "Nonpaged Pool Hard Limit", "Pagefile Soft Limit",      "Pagefile Hard Limit"};

}  // namespace

void SetRegistryKeyForTests(const std::string& path) { g_registry_key = path.empty() ? kRegistryKey : path; }

std::string GetApplicationFolder() { return ReadRegistryValue("Application Folder", "C:\\PV5Player"); }
std::string GetSettingsFolder() { return ReadRegistryValue("Settings Folder", "C:\\PV5Player\\Settings"); }
std::string GetApplicationExecutable() { return ReadRegistryValue("Application Executable", "PV5.exe"); }

WatchdogIniReader::WatchdogIniReader(const std::string& path) : path_(path), buffer_(kValueBuffer, '\0') {}

std::string WatchdogIniReader::ReadKey(const std::string& key, const std::string& default_text) {
  const uint32_t length = pf::ProfileGetString("Watchdog", key.c_str(), default_text.c_str(), buffer_.data(),
                                               kValueBuffer, path_.c_str());
  return std::string(buffer_.data(), length < kValueBuffer ? length : kValueBuffer - 1);
}

std::string WatchdogIniReader::ReadValue(const std::string& key, const std::string& default_text) {
  // White space goes first, so that the quotes are at the ends when they are stripped; blanks
  // inside the quotes stay.
  return TrimChars(TrimChars(ReadKey(key, default_text), kWhiteSpace), "\"");
}

// Anything but "true" in some mix of cases is false, "1" and "yes" included.
bool ParseBoolean(const std::string& text) { return ToLowerCopy(text) == "true"; }

uint32_t ParseLimit(const std::string& key, const std::string& text) {
  const std::string lower = ToLowerCopy(text);
  if (lower == "infinite") {
    ForgetReport(key);
    return kNoLimit;
  }
  uint32_t value = 0;
  if (ReadUnsigned(lower, value)) {
    ForgetReport(key);
    return value;
  }
  ReportUnreadable(key, text, "infinite");
  return kNoLimit;
}

uint32_t ParseMilliseconds(const std::string& key, const std::string& text) {
  if (text == "default") {
    ForgetReport(key);
    return kDefaultMilliseconds;
  }
  int32_t value = 0;
  if (ReadInt(text, value)) {
    ForgetReport(key);
    // A negative number wraps: -1 becomes 4294967295. ReadThreadTimeout casts it back to -1.
    return static_cast<uint32_t>(value);
  }
  ReportUnreadable(key, text, "default");
  return kDefaultMilliseconds;
}

void LoadWatchdogSettings(const std::string& path) {
  WatchdogSettings& s = State().watchdog;
  FileTime written = 0;
  // With no readable file time the settings loaded before stay in force.
  if (!GetLastWriteTime(path, written)) return;
  if (!(written > s.file_time)) return;
  // Stored before the keys are read, so a write during the reading that gives the file a later
  // time is picked up by the next call.
  s.file_time = written;

  WatchdogIniReader reader(path);
  // Durations are in 100 ns units: "00:05:00" gives 300 * 10000000 = 3000000000.
  s.restart_cooldown = ParseDateTime(reader.ReadValue("Restart Cooldown", "00:00:00"));
  s.daily_restart = ParseBoolean(reader.ReadValue("Application Restart", "false"));
  // The default "false" is neither a date nor a time, so a missing key gives 0.
  s.daily_restart_time = ParseDateTime(reader.ReadValue("Application Restart Time", "false"));
  s.soft_limit_restart = ParseBoolean(reader.ReadValue("Soft Limit Restart Enabled", "false"));
  s.soft_limit_restart_time = ParseDateTime(reader.ReadValue("Soft Limit Restart Time", "false"));
  s.hard_limit_restart = ParseBoolean(reader.ReadValue("Hard Limit Restart Enabled", "false"));
  for (int i = 0; i < kLimitCount; ++i) s.limits[i] = ParseLimit(kLimitKeys[i], reader.ReadValue(kLimitKeys[i], "infinite"));

  bool any_soft = false;
  bool any_hard = false;
  // A restart kind without a single finite limit is switched off here, whatever the file says. A
  // number for "Handle Count Hard Limit" alone sets limits[1], which keeps hard restarts as
  // configured but turns soft ones off.
  for (int i = 0; i < kLimitCount; i += 2) any_soft = any_soft || s.limits[i] != kNoLimit;
  for (int i = 1; i < kLimitCount; i += 2) any_hard = any_hard || s.limits[i] != kNoLimit;
  if (!any_soft) s.soft_limit_restart = false;
  if (!any_hard) s.hard_limit_restart = false;
}

std::string ReadApplicationSetting(const std::string& section, const std::string& key,
                                   const std::string& default_text) {
  const std::string text = ReadProfileText(section, key, default_text, ApplicationSettingsPath());
  return ToLowerCopy(TrimChars(TrimChars(text, kWhiteSpace), "\""));
}

void LoadExternalAppSettings() {
  const char* const section = "Restart External Application";
  ExternalAppSettings& s = State().external;
  s.enabled = ParseBoolean(ReadApplicationSetting(section, "Enabled", "false"));
  s.path = ReadApplicationSetting(section, "File Path", "");
  s.folder = GetFolderPart(s.path);
  s.interval_ms = ParseMilliseconds("External Application Restart Time",
                                    ReadApplicationSetting(section, "Restart Time", "default"));
}

void LoadPlayerRestartSettings() {
  const char* const section = "Restart PV Player";
  PlayerRestartSettings& s = State().player_restart;
  s.enabled = ParseBoolean(ReadApplicationSetting(section, "Enabled", "false"));
  s.interval_ms = ParseMilliseconds("PV Player Restart Time", ReadApplicationSetting(section, "Restart Time", "default"));
  s.system_check = ReadApplicationSetting(section, "CHKSYS", "");
}

int32_t ReadThreadTimeout(const std::string& key) {
  const std::string text = ReadProfileText("Options", key, "default", GetSettingsFolder() + "\\Settings.ini");
  return static_cast<int32_t>(ParseMilliseconds(key, text));
}

}  // namespace pv5bg
