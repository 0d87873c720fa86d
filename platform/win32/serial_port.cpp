// Serial ports through the Win32 communications calls.
#include "platform/serial_port.h"

#include <windows.h>

#include <cstdio>

#include "platform/clock.h"

namespace pf {

// Belongs to the caller from SerialOpen until SerialClose, which closes the handle and frees the
// struct.
struct SerialPort {
  HANDLE handle;
  SerialTimeouts timeouts;  // as set, before the time scale
};

namespace {

// Kept per thread and not reset by a success, so it is meaningful only right after a failure.
// Calls refused for a null port leave it unchanged.
thread_local int32_t t_last_error = 0;

// Has to run directly after the failed call, before another Windows call replaces the last error.
// Returning false lets callers chain it behind a result with ||.
bool Fail() {
  t_last_error = static_cast<int32_t>(GetLastError());
  return false;
}

// At a scale of 10, 500 ms becomes 50 and 3 ms becomes 1. It is not rounded down to 0 because 0
// has a meaning of its own in COMMTIMEOUTS; 0 and kSerialMaxTimeout therefore pass unscaled.
DWORD Scaled(uint32_t ms) {
  uint32_t scale = TimeScale();
  if (ms == 0 || ms == kSerialMaxTimeout || scale <= 1) return ms;
  DWORD v = ms / scale;
  return v ? v : 1;
}

const char kParity[] = "noems";  // in the order of the DCB's parity values

void ToDcb(const SerialLineSettings& s, DCB& dcb) {
  dcb.BaudRate = s.baud;
  dcb.fBinary = s.binary;
  dcb.fOutxCtsFlow = s.cts_output_flow;
  dcb.fOutX = s.xon_output;
  dcb.fInX = s.xon_input;
  dcb.fDtrControl = static_cast<DWORD>(s.dtr);
  dcb.fRtsControl = static_cast<DWORD>(s.rts);
  dcb.ByteSize = s.data_bits;
  dcb.StopBits = s.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  // The position in kParity is the DCB value: 'e' is at index 2, which is EVENPARITY. An unknown
  // letter means no parity.
  const char* at = strchr(kParity, s.parity);
  dcb.Parity = static_cast<BYTE>(at ? at - kParity : NOPARITY);
}

void FromDcb(const DCB& dcb, SerialLineSettings& s) {
  s.baud = dcb.BaudRate;
  s.binary = dcb.fBinary;
  s.cts_output_flow = dcb.fOutxCtsFlow;
  s.xon_output = dcb.fOutX;
  s.xon_input = dcb.fInX;
  s.dtr = static_cast<DtrControl>(dcb.fDtrControl);
  s.rts = static_cast<RtsControl>(dcb.fRtsControl);
  s.data_bits = dcb.ByteSize;
  s.stop_bits = dcb.StopBits == TWOSTOPBITS ? 2 : 1;
  // Only 0 to 4 index the table; a larger value reads as 'n'.
  s.parity = dcb.Parity < 5 ? kParity[dcb.Parity] : 'n';
}

}  // namespace

void SetSerialDevicePath(int, const std::string&) {}

int32_t SerialLastError() { return t_last_error; }

// Share mode 0 makes the open exclusive, so a second open of the same port fails until
// SerialClose. On failure the result is null and SerialLastError has the reason.
SerialPort* SerialOpen(int port) {
  char name[16];
  std::snprintf(name, sizeof name, "COM%d", port);
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail();
    return nullptr;
  }
  return new SerialPort{h, SerialTimeouts{}};
}

bool SerialClose(SerialPort* port) {
  if (!port) return false;
  BOOL ok = CloseHandle(port->handle);
  delete port;
  return ok || Fail();
}

// The settings are input and output: they seed the DCB, the text overrides what it names, and the
// outcome is copied back. If the text is rejected, they stay as they were.
bool SerialBuildLineSettings(const char* text, SerialLineSettings& s) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ToDcb(s, dcb);
  if (!BuildCommDCBA(text, &dcb)) return Fail();
  FromDcb(dcb, s);
  return true;
}

bool SerialSetLineSettings(SerialPort* port, const SerialLineSettings& s) {
  if (!port) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ToDcb(s, dcb);
  return SetCommState(port->handle, &dcb) || Fail();
}

bool SerialSetTimeouts(SerialPort* port, const SerialTimeouts& t) {
  if (!port) return false;
  COMMTIMEOUTS c{Scaled(t.read_interval), Scaled(t.read_multiplier), Scaled(t.read_constant),
                 Scaled(t.write_multiplier), Scaled(t.write_constant)};
  if (!SetCommTimeouts(port->handle, &c)) return Fail();
  // The unscaled values are kept, and only once Windows took the scaled ones, so SerialGetTimeouts
  // gives back 500 even if 50 is in force.
  port->timeouts = t;
  return true;
}

bool SerialGetTimeouts(SerialPort* port, SerialTimeouts& t) {
  if (!port) return false;
  t = port->timeouts;
  return true;
}

// A read timeout is no error: the call succeeds with fewer bytes than asked for, perhaps 0, so
// callers must look at the count.
bool SerialRead(SerialPort* port, void* buffer, uint32_t size, uint32_t* got) {
  *got = 0;
  if (!port) return false;
  DWORD n = 0;
  BOOL ok = ReadFile(port->handle, buffer, size, &n, nullptr);
  *got = n;
  return ok || Fail();
}

bool SerialWrite(SerialPort* port, const void* buffer, uint32_t size, uint32_t* written) {
  *written = 0;
  if (!port) return false;
  DWORD n = 0;
  BOOL ok = WriteFile(port->handle, buffer, size, &n, nullptr);
  *written = n;
  return ok || Fail();
}

bool SerialPurgeInput(SerialPort* port) {
  if (!port) return false;
  // Aborts pending reads and drops bytes already received; output is not touched.
  return PurgeComm(port->handle, PURGE_RXABORT | PURGE_RXCLEAR) || Fail();
}

void PeekMessageQueue() {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace pf
