// Model number, station clock, barometer and elevation, archive interval and
// the year's rain total.
#include <cstring>

#include "station/link.h"
#include "station/units.h"
#include "station/zephyrion.h"

namespace zeph {

// The console's archive interval in minutes from its memory at 0x2D, or -1.
int ReadArchiveInterval(bool into_caller_buffer) {
  // The SendCommand below asks for one byte, but three are read, because the console adds a
  // two-byte CRC. Only the first byte is the interval. Failed wake-up, missing ack and bad block
  // all give -1, so callers can't tell them apart.
  if (!WakeUpConsole()) return -1;
  SendCommand("EEBRD %X %X\n", 0x2D, 1);
  if (!WaitForAck()) return -1;
  uint8_t reply[3];
  int r = into_caller_buffer ? ReadBlockWithCrcInto(reply, 3) : ReadBlockWithCrc(3);
  if (r != 0) return -1;
  return into_caller_buffer ? reply[0] : ReceiveBuffer()[0];
}

}  // namespace zeph

using namespace zeph;

extern "C" {

int16_t ZEPH_CALL GetModelNo_Z() {
  if (!WakeUpConsole()) return kNoConsole;
  bool acked = false;
  for (int round = 0; round < 3 && !acked; ++round) {
    // Bytes left over from an earlier round would otherwise be read as this round's ack.
    ClearReceiveBuffer();
    const uint8_t command[] = {'W', 'R', 'D', 0x12, 0x4D, kCarriageReturn};
    SendBytes(command, sizeof command);
    acked = WaitForAck() != 0;
  }
  if (!acked) return kFailed;
  return static_cast<int16_t>(ReadByte());
}

int16_t ZEPH_CALL GetStationTime_Z(StationTime* time) {
  if (!WakeUpConsole()) return kNoConsole;
  SendText("GETTIME\n");
  // Eight bytes are six clock fields plus two of CRC.
  if (!WaitForAck() || ReadRawBytes(8) != 0) return kNoConsole;
  const uint8_t* r = ReceiveBuffer();  // seconds, minute, hour, day, month, year - 1900, CRC
  // A null pointer is accepted: the exchange still runs and its result code is returned. A year
  // byte of 124 becomes 2024.
  if (time) {
    time->minute = r[1];
    time->hour = r[2];
    time->day = r[3];
    time->month = r[4];
    time->year = r[5] + 1900;
  }
  return kOk;
}

int16_t ZEPH_CALL SetStationTime_Z(StationTime time) {
  if (!WakeUpConsole()) return kNoConsole;
  SendText("SETTIME\n");
  if (!WaitForAck()) return kNoConsole;
  // Same field order as the GETTIME reply. Seconds are sent as 0, and 2024 goes out as 124.
  const uint8_t block[6] = {0,
                            static_cast<uint8_t>(time.minute),
                            static_cast<uint8_t>(time.hour),
                            static_cast<uint8_t>(time.day),
                            static_cast<uint8_t>(time.month),
                            static_cast<uint8_t>(time.year - 1900)};
  if (!SendBlockWithCrc(block, sizeof block) || !WaitForAck()) return kNoConsole;
  return kOk;
}

int32_t ZEPH_CALL PutBarometer_Z(float barometer, int16_t elevation) {
  int32_t b;
  switch (Units().barometer) {
    case 0: b = static_cast<int32_t>(barometer * 1000.0); break;
    // Adding 0.5 before the cut rounds to the nearest thousandth of an inch: 760 mmHg gives 29921.
    case 1: b = static_cast<int32_t>(barometer / 25.4 * 1000.0 + 0.5); break;
    default: b = static_cast<int32_t>(barometer / 33.8639 * 1000.0 + 0.5); break;
  }
  int32_t feet = Units().elevation == 1 ? elevation : RoundHalfAway(elevation / 0.3048);
  // Limits are checked before anything is sent. A barometer of exactly 0 passes although it lies
  // below 20000; other low values are refused.
  if (b > 32500 || (b < 20000 && barometer != 0.0f) || feet > 15000 || feet < -2000) return kFailed;
  WakeUpConsole();
  SendCommand("BAR=%hd %d\n", static_cast<short>(b), feet);
  DelayMs(100);
  return ReadOkReply() ? kOk : kNoConsole;
}

int16_t ZEPH_CALL GetArchivePeriod_Z() {
  int minutes = ReadArchiveInterval(false);
  return minutes < 0 ? static_cast<int16_t>(kNoConsole) : static_cast<int16_t>(minutes);
}

int16_t ZEPH_CALL SetArchivePeriod_Z(int32_t minutes) {
  static const int32_t kAllowed[] = {1, 5, 10, 15, 30, 60, 120};
  bool allowed = false;
  for (int32_t m : kAllowed) allowed = allowed || m == minutes;
  if (!allowed) return kFailed;
  if (!WakeUpConsole()) return kFailed;
  SendCommand("SETPER %d\n", static_cast<int>(minutes));
  // Up to here a failure is kFailed. Once SETPER is confirmed, failures become kNoConsole, meaning
  // the interval was accepted but clearing the log was not confirmed.
  if (!ReadOkReply()) return kFailed;
  if (!WakeUpConsole()) return kNoConsole;  // the old archive no longer fits the interval
  ClearReceiveBuffer();
  SendText("CLRLOG\n");
  return WaitForAck() ? kOk : kNoConsole;
}

int16_t ZEPH_CALL PutTotalRain_Z(int16_t clicks) {
  // Sends line feeds until one is echoed, at most ten times. The byte after the echo is consumed
  // too, so it can't be mistaken for the ack.
  for (int round = 0; round < 10; ++round) {
    ClearReceiveBuffer();
    SendByte(kLineFeed);
    if (ReadByte() == kLineFeed) {
      ReadByte();
      break;
    }
  }
  SendCommand("PUTRAIN %d\n", clicks);
  // The ack is kept before the next command, which is sent whether or not PUTRAIN succeeded.
  bool acked = WaitForAck() != 0;
  SendEbtCommand();
  return acked ? kOk : kNoConsole;
}

}  // extern "C"
