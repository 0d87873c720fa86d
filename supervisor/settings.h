// Registry values and the two "Settings.ini" files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pv5bg {

constexpr const char* kRegistryKey = "SOFTWARE\\Tollmark Technology\\Pictavia";
// Tests: read the values from another key of HKEY_LOCAL_MACHINE ("" restores kRegistryKey).
void SetRegistryKeyForTests(const std::string& path);

// The registry value or its default, read afresh at every call.
std::string GetApplicationFolder();
std::string GetSettingsFolder();
std::string GetApplicationExecutable();

// Reads keys of section "Watchdog" of one file.
class WatchdogIniReader {
 public:
  explicit WatchdogIniReader(const std::string& path);
  // The key's text, or `default_text` when it cannot be read.
  std::string ReadKey(const std::string& key, const std::string& default_text);
  // ReadKey without white space and then double quotes at either end.
  std::string ReadValue(const std::string& key, const std::string& default_text);

 private:
  std::string path_;
  std::vector<char> buffer_;
};

// Reloads section "Watchdog" when the file's last-write time grew.
void LoadWatchdogSettings(const std::string& path);
// Sections "Restart External Application" and "Restart PV Player" of the
// application settings file, read anew at every call.
void LoadExternalAppSettings();
void LoadPlayerRestartSettings();

// A key of the application settings file: trimmed, unquoted, lower-cased.
std::string ReadApplicationSetting(const std::string& section, const std::string& key,
                                   const std::string& default_text);
// A thread time-out of section "Options" of the watchdog file in ms:
// "default" (exactly) or a text that is no number gives 60000.
int32_t ReadThreadTimeout(const std::string& key);

// Parse rules. Texts that are no number take the default and are logged
// (once for each text) under `key`.
bool ParseBoolean(const std::string& text);
uint32_t ParseLimit(const std::string& key, const std::string& text);
uint32_t ParseMilliseconds(const std::string& key, const std::string& text);

}  // namespace pv5bg
