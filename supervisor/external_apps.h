// The FTP server started once at start-up, and the external application kept running.
#pragma once
#include <string>

namespace pv5bg {

constexpr const char* kFtpFolder = "C:\\Program Files\\BPFTP Server";

void ManageFtpServer();
void KeepExternalApplication();
// A running process has the path's file name (without case, any folder).
bool IsProcessRunning(const std::string& path);
void StartExternalApplication(const std::string& path, const std::string& folder);

}  // namespace pv5bg
