/*
 * Looks after two helper programs. ManageFtpServer puts the FTP server's settings files back from
 * their backups and then, if the settings ask for it, starts the server unless its window is
 * already there. KeepExternalApplication is meant to be called repeatedly and starts the
 * configured application when it is not running and the interval since the last start has passed,
 * which it measures with external_last_start_tick in the shared state.
 */
#include "supervisor/external_apps.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/named_mutex.h"
#include "supervisor/clock_source.h"
#include "supervisor/settings.h"
#include "supervisor/supervisor_state.h"
#include "supervisor/text_helpers.h"

namespace pv5bg {
namespace {

// Copies a backup over the live file; the errno of a failure in the log.
void RestoreFromBackup(const std::string& name) {
  const std::string backup = std::string(kFtpFolder) + "\\Backup\\" + name;
  if (!pf::FileExists(backup)) return;
  std::vector<uint8_t> bytes;
  int error = 0;
  // The write happens only after a complete read, so an unreadable backup leaves the live file
  // untouched. The error comes from whichever of the two steps failed.
  if (!pf::ReadWholeFile(backup, bytes, &error) ||
      !pf::WriteWholeFile(std::string(kFtpFolder) + "\\" + name, bytes.data(), bytes.size(), &error)) {
    State().log.Line("  CopyFile() failed (0x" + Hex8(static_cast<uint32_t>(error)) + ")");
  }
}

// Title and class must both match, so a window that merely shows the server's name in its title is
// not taken for it.
bool IsFtpServerWindow(const pf::TopLevelWindow& window) {
  return window.title.find("BulletProof FTP Server") != std::string::npos &&
         window.class_name.find("Application") != std::string::npos;
}

Handle FindFtpServerWindow() {
  for (const pf::TopLevelWindow& window : System().TopLevelWindows()) {
    if (IsFtpServerWindow(window)) return window.handle;
  }
  return 0;
}

}  // namespace

void ManageFtpServer() {
  pf::NamedMutex guard;
  bool existed = false;
  if (!guard.Create("PV - FTP Server Management", existed) || existed) return;
  // The defaults differ: restoring is on unless the setting is "false", running the server is off
  // unless it is "true". The files are restored before the start so that a newly started server
  // reads them.
  if (ReadApplicationSetting("BPFTP Management", "Enabled", "true") != "false") {
    RestoreFromBackup("Users.ini");
    RestoreFromBackup("FTPsrv.ini");
  }
  if (ReadApplicationSetting("BPFTP Management", "Run FTP Server", "false") != "true") return;
  if (FindFtpServerWindow()) return;
  State().log.Line("Start executing the FTP Server.");
  System().ShellOpenMinimized(std::string(kFtpFolder) + "\\G6FTPSrv.exe");
  // Five checks with four pauses of 500 ms give the server about two seconds to show its minimized
  // window, which is then restored. After that the method returns without a success line.
  for (int check = 0; check < 5; ++check) {
    if (check > 0) System().Sleep(500);
    const Handle window = FindFtpServerWindow();
    if (window && System().IsMinimized(window)) {
      State().log.Line("Successfully started the FTP Server.");
      System().Restore(window);
      return;
    }
  }
}

bool IsProcessRunning(const std::string& path) {
  return !System().FindProcessesByImageName(ToLowerCopy(GetFileNamePart(path))).empty();
}

void StartExternalApplication(const std::string& path, const std::string& folder) {
  pf::StartedProcess started;
  if (!System().StartProcess(path, "", folder, started)) return;
  System().CloseHandle(started.process);
  System().CloseHandle(started.thread);
}

void KeepExternalApplication() {
  SupervisorState& s = State();
  LoadExternalAppSettings();
  const ExternalAppSettings& app = s.external;
  if (!app.enabled || app.path.empty()) return;
  const uint32_t now = GetTickCountMs();
  // The unsigned difference stays right when the tick wraps: a start at 0xFFFFFFF0 and a tick of
  // 0x10 now give 32 ms.
  if (now - s.external_last_start_tick < app.interval_ms) return;
  if (IsProcessRunning(app.path)) return;
  s.log.Line("Restart the External Application at " + std::to_string(app.interval_ms) + " millseconds.");
  StartExternalApplication(app.path, app.folder);
  // Set whether or not the start succeeded, so a program that cannot be started is tried once per
  // interval and not on each call.
  s.external_last_start_tick = GetTickCountMs();
}

}  // namespace pv5bg
