// Starts the console stand-in on a pseudo-terminal for one benchmark program
// and points a COM port number at it.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/serial_port.h"

extern char** environ;

namespace bench_station {

class ConsoleRunner {
 public:
  explicit ConsoleRunner(int port) {
    char dir[] = "/tmp/pv-bench-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "/tmp";
    link_ = dir_ + "/com" + std::to_string(port);
    const char* argv[] = {PV_CONSOLE_DOUBLE, "--link", link_.c_str(), nullptr};
    if (posix_spawn(&pid_, PV_CONSOLE_DOUBLE, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    struct stat st;
    for (int i = 0; i < 200 && lstat(link_.c_str(), &st) != 0; ++i) usleep(10000);
    pf::SetSerialDevicePath(port, link_);
  }
  ~ConsoleRunner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    rmdir(dir_.c_str());
  }
  bool ok() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::string dir_, link_;
};

}  // namespace bench_station
