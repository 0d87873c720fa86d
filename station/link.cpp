/*
 * Carries the byte traffic with the console over one serial port, with all state in a single
 * LinkState. OpenPort must succeed before the read and send functions are of use, and ClosePort
 * releases the port and the buffer. Commands go out through SendBytes; replies come in mostly byte
 * by byte through ReadByte, into the shared receive buffer or the caller's memory. Block transfers
 * fold their bytes into the shared CRC, so two of them cannot be interleaved.
 */
#include "station/link.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "station/crc16.h"
#include "station/units.h"

namespace zeph {
namespace {

constexpr uint32_t kMax = pf::kSerialMaxTimeout;
// ClearReceiveBuffer stops at a read that comes back short, so it needs reads that give up soon on
// a quiet line.
const pf::SerialTimeouts kFlushTimeouts{kMax, kMax, 50, 0, 0};
const pf::SerialTimeouts kDoneTimeouts{0, 250, 30000, 25, 100};
const pf::SerialTimeouts kDefaultReadTimeouts{90, 10, 10, 25, 2000};

LinkState g_link;

bool Apply(const pf::SerialTimeouts& t) { return pf::SerialSetTimeouts(g_link.port, t); }

}  // namespace

const pf::SerialTimeouts kAfterOpenTimeouts{0, 3000, 0, 3000, 0};
const pf::SerialTimeouts kCommTimeoutTable[8] = {
    {0, 25, 1200, 25, 2000}, {0, 25, 3500, 25, 2000}, {0, 25, 500, 25, 500},
    {0, 25, 100, 25, 100},   {90, 10, 10, 25, 2000},  {0, 5, 100, 0, 0},
    {0, 250, 30000, 25, 100}, {0, 30, 2000, 25, 2000}};

LinkState& Link() { return g_link; }

// Opens the port once per process; a second call before ClosePort gives kPortBusy, as does a port
// that cannot be opened. The buffer is allocated first, so lack of memory is found before the port
// is touched.
int OpenPort(int port, int32_t baud) {
  if (g_link.port) return kPortBusy;
  g_link.receive.reset(new (std::nothrow) uint8_t[kReceiveBufferSize]());
  if (!g_link.receive) return kNoBuffer;
  g_link.receive_size = kReceiveBufferSize;
  g_link.port = pf::SerialOpen(port);
  // Counted before the handle is checked, so a failed open also starts a new session.
  ++g_link.session;
  if (!g_link.port) {
    g_link.last_error = -1;  // the failed handle value
    g_link.receive.reset();
    g_link.receive_size = 0;
    return kPortBusy;
  }
  pf::SerialLineSettings line;
  line.binary = true;
  line.cts_output_flow = true;
  line.dtr = pf::DtrControl::Enable;
  line.rts = pf::RtsControl::Handshake;
  line.data_bits = 8;
  line.stop_bits = 1;
  line.parity = 'n';
  char mode[48];
  // Port 1 at 19200 baud gives "COM1:19200,n,8,1".
  std::snprintf(mode, sizeof mode, "COM%d:%d,n,8,1", port, static_cast<int>(baud));
  bool built = pf::SerialBuildLineSettings(mode, line);
  g_link.last_error = built;
  if (!built) return kNoConsole;
  bool set = pf::SerialSetLineSettings(g_link.port, line);
  g_link.last_error = set;
  if (!set) return kNoConsole;  // the port stays open until closed
  Apply(kAfterOpenTimeouts);
  // Unit settings made before the port was opened do not outlast this call.
  ResetUnitDefaults();
  return kOk;
}

int ClosePort() {
  if (!g_link.port) return kNoConsole;
  pf::SerialClose(g_link.port);
  g_link.port = nullptr;
  g_link.receive.reset();
  g_link.receive_size = 0;
  return kOk;
}

// A buffer that is already large enough is kept with its contents, and a failed allocation leaves
// the old one in place. After growth, pointers taken from ReceiveBuffer are invalid.
bool GrowReceiveBuffer(size_t size) {
  if (size <= g_link.receive_size && g_link.receive) return true;
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]());
  if (!grown) return false;
  g_link.receive = std::move(grown);
  g_link.receive_size = size;
  return true;
}

uint8_t* ReceiveBuffer() { return g_link.receive.get(); }

// A failed read and a time-out both give -1. The int result keeps the byte 0xFF, returned as 255,
// apart from that.
int ReadByte() {
  uint8_t byte = 0;
  uint32_t got = 0;
  if (!pf::SerialRead(g_link.port, &byte, 1, &got) || got != 1) return -1;
  return byte;
}

bool SendBytes(const void* data, size_t size) {
  uint32_t written = 0;
  return pf::SerialWrite(g_link.port, data, static_cast<uint32_t>(size), &written);
}

bool SendByte(uint8_t byte) { return SendBytes(&byte, 1); }
bool SendText(const char* text) { return SendBytes(text, std::strlen(text)); }

// Text beyond 63 characters is cut off before sending.
bool SendCommand(const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return SendText(text);
}

// Uses the single saved slot for the time-outs, so a caller must not rely on its own
// SaveCommTimeouts across this call.
int ClearReceiveBuffer() {
  g_link.received = 0;
  SaveCommTimeouts();
  SetFlushTimeouts();
  uint8_t chunk[32];
  for (;;) {
    uint32_t got = 0;
    bool ok = pf::SerialRead(g_link.port, chunk, sizeof chunk, &got);
    g_link.last_error = ok;
    // A full chunk may have more behind it; a short one means the line has gone quiet.
    if (!ok || got < sizeof chunk) break;
  }
  RestoreCommTimeouts();
  return pf::SerialPurgeInput(g_link.port) ? 1 : 0;
}

// Tries up to three times, emptying the input before each line feed so that a stale byte cannot
// pass for the answer.
int WakeUpConsole() {
  int answered = 0;
  for (int round = 0; round < 3 && !answered; ++round) {
    ClearReceiveBuffer();
    SendByte(kLineFeed);
    if (ReadByte() >= 0) {
      ReadByte();  // the console answers a line feed with two bytes
      answered = 1;
    }
  }
  ClearReceiveBuffer();
  return answered;
}

// A time-out leaves last_error unchanged; a byte other than the acknowledge sets it to -7.
int WaitForAck() {
  int byte = ReadByte();
  if (byte == kAck) return 1;
  if (byte >= 0) g_link.last_error = -7;
  return 0;
}

// A negative n turns into a huge size_t and is refused along with sizes beyond the buffer. On a
// time-out the bytes read so far stay in the buffer.
int ReadRawBytes(int n) {
  if (!g_link.receive || static_cast<size_t>(n) > g_link.receive_size) return -1;
  for (int i = 0; i < n; ++i) {
    int byte = ReadByte();
    if (byte < 0) return -1;
    g_link.receive[i] = static_cast<uint8_t>(byte);
  }
  return 0;
}

// The text sits at offsets 2 and 3 of a six-byte reply; the other four bytes are not checked.
int ReadOkReply() {
  if (ReadRawBytes(6) != 0) return 0;
  return g_link.receive[2] == 'O' && g_link.receive[3] == 'K';
}

// Waits under its own time-outs and restores the former ones on success and failure alike.
int ReadDoneReply() {
  SaveCommTimeouts();
  SetDoneTimeouts();
  int done = 0;
  if (ReadRawBytes(6) == 0 && std::memcmp(g_link.receive.get(), "DONE", 4) == 0) {
    done = 1;
    pf::SerialPurgeInput(g_link.port);
  }
  RestoreCommTimeouts();
  return done;
}

// n includes the two CRC bytes at the end, which bring the running CRC to 0 when the block is
// intact. A time-out gives -1, with received telling how many bytes came; a mismatch gives -4.
int ReadBlockWithCrcInto(uint8_t* out, int n) {
  g_link.crc = 0;
  g_link.received = 0;
  for (int i = 0; i < n; ++i) {
    int byte = ReadByte();
    if (byte < 0) return -1;
    out[i] = static_cast<uint8_t>(byte);
    UpdateCrc(out[i]);
    g_link.received = i + 1;
  }
  return g_link.crc == 0 ? 0 : -4;
}

int ReadBlockWithCrc(int n) {
  if (!g_link.receive || static_cast<size_t>(n) > g_link.receive_size) return -1;
  return ReadBlockWithCrcInto(g_link.receive.get(), n);
}

void ClearCrc() { g_link.crc = 0; }
void UpdateCrc(uint8_t byte) { g_link.crc = Crc16Update(g_link.crc, byte); }

// The high byte goes first, the reverse of SendWord: 0x1234 is sent as 0x12, 0x34 here and as
// 0x34, 0x12 there.
int SendCrc() {
  uint8_t bytes[2] = {static_cast<uint8_t>(g_link.crc >> 8), static_cast<uint8_t>(g_link.crc)};
  SendBytes(bytes, 2);
  return 0;
}

// Adds to the running CRC without clearing it, so several words can share one CRC: ClearCrc first,
// SendCrc last.
int SendWordWithCrc(uint16_t value) {
  for (uint8_t byte : {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}) {
    SendByte(byte);
    UpdateCrc(byte);
  }
  return 0;
}

int SendWord(uint16_t value) {
  uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  SendBytes(bytes, 2);
  return 0;
}

bool SendBlockWithCrc(const uint8_t* data, size_t size) {
  ClearCrc();
  for (size_t i = 0; i < size; ++i) UpdateCrc(data[i]);
  bool ok = SendBytes(data, size);
  SendCrc();
  return ok;
}

int SendEbtCommand() {
  ClearReceiveBuffer();
  SendText("EBT");
  SendByte(kCarriageReturn);
  return WaitForAck() ? 0 : -1;
}

bool SaveCommTimeouts() { return pf::SerialGetTimeouts(g_link.port, g_link.saved); }
bool RestoreCommTimeouts() { return Apply(g_link.saved); }
bool SetFlushTimeouts() { return Apply(kFlushTimeouts); }
bool SetDoneTimeouts() { return Apply(kDoneTimeouts); }
bool SetDefaultReadTimeouts() { return Apply(kDefaultReadTimeouts); }

// Number 0 selects entry 7, the same set as number 7. Numbers outside 0..7 leave the port as it
// is.
bool SelectCommTimeouts(int number) {
  if (number < 0 || number > 7) return false;
  return Apply(kCommTimeoutTable[number == 0 ? 7 : number]);
}

void PumpMessages() { pf::PeekMessageQueue(); }

// Sleeps in slices of at most 10 ms so that messages are pumped during the wait. Zero or a
// negative time still pumps once.
void DelayMs(int16_t ms) {
  uint64_t end = pf::TickMs() + (ms > 0 ? ms : 0);
  for (;;) {
    PumpMessages();
    uint64_t now = pf::TickMs();
    if (now >= end) break;
    uint64_t left = end - now;
    pf::SleepMs(static_cast<uint32_t>(left < 10 ? left : 10));
  }
}

}  // namespace zeph
