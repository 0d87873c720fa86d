// The console link: the one serial port of the process, its receive buffer,
// time-outs, CRC accumulator and the primitives every console command uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/serial_port.h"

namespace zeph {

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kEscape = 0x1B;

// Status values of the exported interface.
constexpr int kOk = 0;
constexpr int kFailed = -1;
constexpr int kNoConsole = -101;
constexpr int kNoBuffer = -102;
constexpr int kPortBusy = -103;

constexpr size_t kReceiveBufferSize = 512;

struct LinkState {
  pf::SerialPort* port = nullptr;
  int32_t last_error = 0;
  std::unique_ptr<uint8_t[]> receive;
  size_t receive_size = 0;
  uint16_t crc = 0;
  int32_t received = 0;
  pf::SerialTimeouts saved{};
  uint32_t session = 0;  // counts opens, so data tied to one port can tell it outlived it
};
LinkState& Link();

extern const pf::SerialTimeouts kAfterOpenTimeouts;
extern const pf::SerialTimeouts kCommTimeoutTable[8];

int OpenPort(int port, int32_t baud);
int ClosePort();
// Grows the receive buffer (contents dropped); false when it cannot be had.
bool GrowReceiveBuffer(size_t size);
uint8_t* ReceiveBuffer();

int ReadByte();  // 0..255, or -1 when no byte came
bool SendBytes(const void* data, size_t size);
bool SendByte(uint8_t byte);
bool SendText(const char* text);
// Formats a command into a bounded buffer and sends it.
bool SendCommand(const char* format, ...);
int ClearReceiveBuffer();  // the final purge's result, nonzero on success

int WakeUpConsole();  // 1 when the console answered
int WaitForAck();     // 1 for an acknowledge
int ReadOkReply();
int ReadDoneReply();
int ReadRawBytes(int n);
int ReadBlockWithCrc(int n);
int ReadBlockWithCrcInto(uint8_t* out, int n);
void ClearCrc();
void UpdateCrc(uint8_t byte);
int SendCrc();
int SendWordWithCrc(uint16_t value);
int SendWord(uint16_t value);
// Clears the CRC, sends each byte folded into it, then the CRC.
bool SendBlockWithCrc(const uint8_t* data, size_t size);
int SendEbtCommand();

bool SaveCommTimeouts();
bool RestoreCommTimeouts();
bool SetFlushTimeouts();
bool SetDoneTimeouts();
bool SetDefaultReadTimeouts();
bool SelectCommTimeouts(int number);

void PumpMessages();
void DelayMs(int16_t ms);

}  // namespace zeph
