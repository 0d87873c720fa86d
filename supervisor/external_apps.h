// The FTP server started once at start-up, and the external application kept running.
#pragma once

namespace pv5bg {

void ManageFtpServer();
void KeepExternalApplication();

}  // namespace pv5bg
