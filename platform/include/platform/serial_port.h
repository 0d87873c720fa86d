// Serial ports with the Win32 time-out model. A port is opened by number
// ("COM<n>"); the posix backend maps the number to a device path through a
// setting: SetSerialDevicePath(), else the environment variable PV_COM<n>,
// else /dev/ttyS<n-1>. Both backends divide time-outs by the clock's time
// scale (clock.h) while reporting them unscaled.
#pragma once
#include <cstdint>
#include <string>

namespace pf {

struct SerialPort;  // opaque; nullptr is "no port"

// Milliseconds, in the order of the Win32 COMMTIMEOUTS record.
struct SerialTimeouts {
  uint32_t read_interval;
  uint32_t read_multiplier;
  uint32_t read_constant;
  uint32_t write_multiplier;
  uint32_t write_constant;
};
constexpr uint32_t kSerialMaxTimeout = 0xFFFFFFFFu;

enum class DtrControl : uint8_t { Disable, Enable, Handshake };
enum class RtsControl : uint8_t { Disable, Enable, Handshake, Toggle };

struct SerialLineSettings {
  uint32_t baud = 0;
  bool binary = false;
  bool cts_output_flow = false;
  bool xon_output = false;
  bool xon_input = false;
  DtrControl dtr = DtrControl::Disable;
  RtsControl rts = RtsControl::Disable;
  uint8_t data_bits = 8;
  uint8_t stop_bits = 1;  // 1 or 2
  char parity = 'n';      // n, e, o, m, s
};

// Opens "COM<port>" for reading and writing, not shared. nullptr on failure.
SerialPort* SerialOpen(int port);
bool SerialClose(SerialPort* port);
// Applies a device-control text such as "COM1:19200,n,8,1" over `settings`.
bool SerialBuildLineSettings(const char* text, SerialLineSettings& settings);
bool SerialSetLineSettings(SerialPort* port, const SerialLineSettings& settings);
bool SerialSetTimeouts(SerialPort* port, const SerialTimeouts& timeouts);
bool SerialGetTimeouts(SerialPort* port, SerialTimeouts& timeouts);
// Reads up to `size` bytes within the time-outs; false on a port error.
bool SerialRead(SerialPort* port, void* buffer, uint32_t size, uint32_t* got);
// Writes `size` bytes within the write time-outs; false on a port error.
bool SerialWrite(SerialPort* port, const void* buffer, uint32_t size, uint32_t* written);
// Discards received bytes not yet read.
bool SerialPurgeInput(SerialPort* port);
// The platform error code of the last failed serial call on this thread.
int32_t SerialLastError();

// Posix: the device path of port `port` (no effect on win32).
void SetSerialDevicePath(int port, const std::string& path);

// Looks at the calling thread's message queue once without removing a
// message (nothing to do on posix).
void PeekMessageQueue();

}  // namespace pf
