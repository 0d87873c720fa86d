// Serves the console stand-in on a pseudo-terminal. The terminal's path is
// published through a symbolic link (--link PATH), replaced after a scripted
// hang-up. --echo sends every received byte back instead.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"

namespace {

// The handler only sets this flag; the main loop tests it between polls of at most 200 ms.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct Terminal {
  int master = -1;
  int slave = -1;  // kept open so the line settings survive the library's close
};

bool OpenTerminal(Terminal& t, const std::string& link) {
  t.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) return false;
  const char* name = ptsname(t.master);
  if (!name) return false;
  t.slave = open(name, O_RDWR | O_NOCTTY);
  if (t.slave < 0) return false;
  termios tio;
  tcgetattr(t.slave, &tio);
  // Raw mode stops the terminal from echoing bytes, translating line ends or acting on control
  // characters, all of which would corrupt binary blocks.
  cfmakeraw(&tio);
  tcsetattr(t.slave, TCSANOW, &tio);
  fcntl(t.master, F_SETFL, O_NONBLOCK);
  // The link is made under a temporary name and renamed over the old one, so a test that is
  // reopening the port finds either the old path or the new one. A leftover temporary link has to
  // go first, or symlink would fail.
  std::string tmp = link + ".new";
  unlink(tmp.c_str());
  if (symlink(name, tmp.c_str()) != 0 || rename(tmp.c_str(), link.c_str()) != 0) return false;
  return true;
}

void CloseTerminal(Terminal& t) {
  if (t.slave >= 0) close(t.slave);
  if (t.master >= 0) close(t.master);
  t = Terminal{};
}

// Carries on after partial writes. The master is non-blocking, so a full buffer shows up as EAGAIN
// and is waited out in steps of 100 ms; another error drops the rest of the data.
void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string link;
  bool echo = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--link") && i + 1 < argc) link = argv[++i];
    else if (!std::strcmp(argv[i], "--echo")) echo = true;
  }
  if (link.empty()) {
    std::fprintf(stderr, "usage: %s --link PATH [--echo]\n", argv[0]);
    return 2;
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  signal(SIGPIPE, SIG_IGN);
  Terminal term;
  if (!OpenTerminal(term, link)) {
    std::perror("pseudo-terminal");
    return 1;
  }
  console::Console model;
  uint8_t buf[512];
  while (!g_stop) {
    pollfd p{term.master, POLLIN, 0};
    int r = poll(&p, 1, 200);
    if (r <= 0) continue;
    ssize_t n = read(term.master, buf, sizeof buf);
    if (n <= 0) continue;
    if (echo) {
      WriteAll(term.master, std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)));
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) {
      model.Feed(buf[i]);
      // Output is collected after each byte, so replies to earlier commands in the same read are
      // written before a hang-up closes the terminal.
      std::string out = model.TakeOutput();
      if (!out.empty()) WriteAll(term.master, out);
      if (model.TakeHangup()) {
        // The model is kept across the hang-up, so its memory, archive and log carry over to the
        // new terminal.
        CloseTerminal(term);
        if (!OpenTerminal(term, link)) return 1;
        break;  // the rest of this read went to the old line
      }
    }
  }
  CloseTerminal(term);
  unlink(link.c_str());
  return 0;
}
