// Serial ports on termios, reproducing the Win32 read and write time-outs.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/clock.h"

namespace pf {

// The descriptor is non-blocking, so the time-outs are not known to the driver; SerialRead and
// SerialWrite apply them by polling.
struct SerialPort {
  int fd;
  SerialTimeouts timeouts;
};

namespace {

// Holds errno values, one per thread. A successful call does not clear it, so it is meaningful
// only right after a failure.
thread_local int32_t t_last_error = 0;
std::mutex g_paths_mutex;
std::map<int, std::string> g_paths;

// Returns false so that callers can record the error and leave in one statement.
bool Fail(int error) {
  t_last_error = error;
  return false;
}

// A path set by SetSerialDevicePath comes first, then the environment variable PV_COM<port>, then
// the system's ttyS device, which counts from 0: port 1 is /dev/ttyS0.
std::string DevicePath(int port) {
  {
    std::lock_guard<std::mutex> lock(g_paths_mutex);
    auto it = g_paths.find(port);
    if (it != g_paths.end()) return it->second;
  }
  std::string name = "PV_COM" + std::to_string(port);
  if (const char* env = std::getenv(name.c_str())) return env;
  return "/dev/ttyS" + std::to_string(port - 1);
}

int64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Milliseconds of port time to real microseconds under the clock's time scale.
int64_t ScaledUs(uint64_t ms) {
  // A larger scale shortens real waits: 500 ms at scale 10 is 50000 us. A scale of 0 is treated as
  // 1 to avoid dividing by it.
  uint32_t scale = TimeScale();
  return static_cast<int64_t>(ms * 1000 / (scale ? scale : 1));
}

// Waits for `events` until `wait_us` passes (-1 forever). 1 ready, 0 timed out, -1 error.
int Wait(int fd, short events, int64_t wait_us) {
  pollfd pfd{fd, events, 0};
  timespec ts{}, *tsp = nullptr;
  if (wait_us >= 0) {
    ts.tv_sec = wait_us / 1000000;
    ts.tv_nsec = (wait_us % 1000000) * 1000;
    tsp = &ts;
  }
  int r = ppoll(&pfd, 1, tsp, nullptr);
  // An interrupted wait reports 0 like a time-out. That is harmless because both callers loop and
  // work out the remaining time again.
  if (r < 0) return errno == EINTR ? 0 : -1;
  if (r == 0) return 0;
  // Tested before any hang-up flag, so bytes that arrived ahead of a hang-up are still read.
  if (pfd.revents & events) return 1;
  errno = EIO;  // hang-up or error without data
  return -1;
}

speed_t SpeedOf(uint32_t baud) {
  switch (baud) {
    case 110: return B110;   case 300: return B300;     case 600: return B600;
    case 1200: return B1200; case 2400: return B2400;   case 4800: return B4800;
    case 9600: return B9600; case 19200: return B19200; case 38400: return B38400;
    case 57600: return B57600; case 115200: return B115200;
    // 0 marks an unsupported rate, which SerialSetLineSettings refuses.
    default: return 0;
  }
}

}  // namespace

void SetSerialDevicePath(int port, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_paths_mutex);
  g_paths[port] = path;
}

int32_t SerialLastError() { return t_last_error; }

SerialPort* SerialOpen(int port) {
  std::string path = DevicePath(port);
  // O_NONBLOCK keeps the open from waiting for a carrier and makes idle reads and writes return at
  // once, which the time-out loops depend on. O_NOCTTY keeps the port from becoming the
  // controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Fail(errno);
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {  // not shared, as the Win32 open
    // Saved before the close, which may overwrite errno.
    int error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    Fail(error);
    return nullptr;
  }
  return new SerialPort{fd, SerialTimeouts{}};
}

bool SerialClose(SerialPort* port) {
  if (!port) return Fail(EBADF);
  int r = ::close(port->fd);
  delete port;
  // The port is freed even when close reports an error, so the pointer must not be used again
  // either way.
  return r == 0 || Fail(errno);
}

bool SerialBuildLineSettings(const char* text, SerialLineSettings& s) {
  // "[COMn:]baud[,parity[,data[,stop]]]"
  const char* p = text;
  if (strncasecmp(p, "COM", 3) == 0) {
    const char* colon = std::strchr(p, ':');
    if (!colon) return Fail(EINVAL);
    p = colon + 1;
  }
  while (*p == ' ') ++p;
  char* end = nullptr;
  unsigned long baud = std::strtoul(p, &end, 10);
  if (end == p || baud == 0) return Fail(EINVAL);
  // Works on a copy, so a refused text leaves `s` unchanged and omitted fields keep the values
  // they had.
  SerialLineSettings out = s;
  out.baud = static_cast<uint32_t>(baud);
  p = end;
  const char* field[3] = {nullptr, nullptr, nullptr};
  // For "9600,n,8,1" the fields point at "n,8,1", "8,1" and "1"; the parsing below reads just the
  // first letter or number of each. A fourth comma is left over and refused.
  for (int i = 0; i < 3 && *p == ','; ++i) {
    ++p;
    while (*p == ' ') ++p;
    field[i] = p;
    while (*p && *p != ',') ++p;
  }
  if (*p != '\0') return Fail(EINVAL);
  if (field[0]) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*field[0])));
    if (!std::strchr("neoms", c)) return Fail(EINVAL);
    out.parity = c;
  }
  if (field[1]) {
    int bits = std::atoi(field[1]);
    if (bits < 5 || bits > 8) return Fail(EINVAL);
    out.data_bits = static_cast<uint8_t>(bits);
  }
  if (field[2]) {
    int stop = std::atoi(field[2]);
    if (stop != 1 && stop != 2) return Fail(EINVAL);
    out.stop_bits = static_cast<uint8_t>(stop);
  }
  // The text form turns flow control off, as the Win32 call does.
  out.cts_output_flow = false;
  out.xon_output = out.xon_input = false;
  // Handshake is a form of flow control, so it falls back to a line that is simply held on.
  if (out.dtr == DtrControl::Handshake) out.dtr = DtrControl::Enable;
  if (out.rts == RtsControl::Handshake) out.rts = RtsControl::Enable;
  s = out;
  return true;
}

bool SerialSetLineSettings(SerialPort* port, const SerialLineSettings& s) {
  if (!port) return Fail(EBADF);
  speed_t speed = SpeedOf(s.baud);
  if (speed == 0 || s.data_bits < 5 || s.data_bits > 8) return Fail(EINVAL);
  termios tio;
  if (tcgetattr(port->fd, &tio) != 0) return Fail(errno);
  // Has to precede the frame bits, because it sets eight data bits and no parity itself.
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
  static const tcflag_t kSize[] = {CS5, CS6, CS7, CS8};
  // The range check above keeps the index within 0 to 3: 7 data bits select kSize[2], which is
  // CS7.
  tio.c_cflag |= kSize[s.data_bits - 5];
  if (s.stop_bits == 2) tio.c_cflag |= CSTOPB;
  if (s.parity == 'e') tio.c_cflag |= PARENB;
  if (s.parity == 'o') tio.c_cflag |= PARENB | PARODD;
  // termios has one switch for both directions, so asking for either CTS or RTS handshaking turns
  // on both.
  if (s.cts_output_flow || s.rts == RtsControl::Handshake) tio.c_cflag |= CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF);
  if (s.xon_output) tio.c_iflag |= IXON;
  if (s.xon_input) tio.c_iflag |= IXOFF;
  // With both at zero a read returns at once with whatever is there; all waiting is left to
  // SerialRead.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(port->fd, TCSANOW, &tio) != 0) return Fail(errno);
  int dtr = TIOCM_DTR;  // pseudo-terminals have no modem lines: ignore their refusal
  ioctl(port->fd, s.dtr == DtrControl::Disable ? TIOCMBIC : TIOCMBIS, &dtr);
  return true;
}

bool SerialSetTimeouts(SerialPort* port, const SerialTimeouts& t) {
  if (!port) return Fail(EBADF);
  if (t.read_interval == kSerialMaxTimeout && t.read_multiplier == kSerialMaxTimeout &&
      t.read_constant == kSerialMaxTimeout)
    return Fail(EINVAL);  // refused by Win32 as well
  port->timeouts = t;
  return true;
}

bool SerialGetTimeouts(SerialPort* port, SerialTimeouts& t) {
  if (!port) return Fail(EBADF);
  t = port->timeouts;
  return true;
}

bool SerialRead(SerialPort* port, void* buffer, uint32_t size, uint32_t* got) {
  *got = 0;
  if (!port) return Fail(EBADF);
  if (size == 0) return true;
  const SerialTimeouts& t = port->timeouts;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  bool immediate = false, first_byte_ends = false;
  int64_t total_us = -1, interval_us = -1;  // -1: no limit
  if (t.read_interval == kSerialMaxTimeout && t.read_multiplier == 0 && t.read_constant == 0) {
    immediate = true;  // what is there, at once
  } else if (t.read_interval == kSerialMaxTimeout && t.read_multiplier == kSerialMaxTimeout) {
    first_byte_ends = true;  // what is there, else the first byte within the constant
    total_us = ScaledUs(t.read_constant);
  } else {
    // Widened to 64 bits so the product cannot overflow. Multiplier 2, size 100 and constant 50
    // give 250 ms; a sum of 0 leaves the total unlimited.
    uint64_t total_ms = static_cast<uint64_t>(t.read_multiplier) * size + t.read_constant;
    if (total_ms) total_us = ScaledUs(total_ms);
    if (t.read_interval && t.read_interval != kSerialMaxTimeout) interval_us = ScaledUs(t.read_interval);
  }
  int64_t start = NowUs(), last_byte = start;
  uint32_t n = 0;
  // Remembers that the last poll promised data, which is what tells a hang-up from an empty line
  // when the next read brings nothing.
  bool polled_ready = false;
  for (;;) {
    // Reads before waiting, so bytes already buffered are delivered even when no time is left.
    ssize_t r = ::read(port->fd, out + n, size - n);
    if (r > 0) {
      n += static_cast<uint32_t>(r);
      last_byte = NowUs();
      polled_ready = false;
      if (n == size || first_byte_ends) break;
      continue;
    }
    // A raw terminal with VMIN 0 reads 0 when empty; empty after poll said
    // ready means the other side hung up.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN) return *got = n, Fail(errno);
    if (polled_ready) return *got = n, Fail(EIO);
    if (immediate) break;
    int64_t now = NowUs(), wait = -1;
    // Clamped to 0, because a negative wait would mean forever.
    if (total_us >= 0) wait = std::max<int64_t>(0, start + total_us - now);
    // The gap limit starts only with the first byte, and the nearer deadline wins: with 100 ms of
    // the total left and 15 ms of the gap, the wait is 15 ms.
    if (interval_us >= 0 && n > 0) {
      int64_t gap = std::max<int64_t>(0, last_byte + interval_us - now);
      wait = wait < 0 ? gap : std::min(wait, gap);
    }
    if (wait == 0) break;  // timed out: a short count, as Win32
    int ready = Wait(port->fd, POLLIN, wait);
    // Bytes received before the failure are still reported through `got`.
    if (ready < 0) return *got = n, Fail(errno);
    polled_ready = ready > 0;
  }
  *got = n;
  return true;
}

bool SerialWrite(SerialPort* port, const void* buffer, uint32_t size, uint32_t* written) {
  *written = 0;
  if (!port) return Fail(EBADF);
  const SerialTimeouts& t = port->timeouts;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  uint64_t total_ms = static_cast<uint64_t>(t.write_multiplier) * size + t.write_constant;
  int64_t total_us = total_ms ? ScaledUs(total_ms) : -1;
  int64_t start = NowUs();
  uint32_t n = 0;
  while (n < size) {
    ssize_t r = ::write(port->fd, in + n, size - n);
    if (r > 0) {
      n += static_cast<uint32_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN) return *written = n, Fail(errno);
    int64_t wait = total_us < 0 ? -1 : start + total_us - NowUs();
    // Reached only when the port takes no more data, so a write that keeps making progress is not
    // cut off by the time-out.
    if (total_us >= 0 && wait <= 0) break;  // timed out: a short count, as Win32
    if (Wait(port->fd, POLLOUT, wait) < 0) return *written = n, Fail(errno);
  }
  *written = n;
  return true;
}

bool SerialPurgeInput(SerialPort* port) {
  if (!port) return Fail(EBADF);
  // Drops only received bytes that have not been read; output still waiting to be sent is kept.
  return tcflush(port->fd, TCIFLUSH) == 0 || Fail(errno);
}

void PeekMessageQueue() {}

}  // namespace pf
