// Exported port, raw byte and unit functions.
#include <cstring>

#include "station/link.h"
#include "station/units.h"
#include "station/zephyrion.h"

using namespace zeph;

extern "C" {

int16_t ZEPH_CALL OpenCommPort_Z(int16_t port, int32_t baud) {
  return static_cast<int16_t>(OpenPort(port, baud));
}

int16_t ZEPH_CALL OpenDefaultCommPort_Z() { return OpenCommPort_Z(1, 19200); }

int16_t ZEPH_CALL CloseCommPort_Z() { return static_cast<int16_t>(ClosePort()); }

// Starts from the after-open set, so time-outs chosen earlier are replaced, not adjusted. A
// negative argument wraps to a very large unsigned value: -1 becomes 4294967295.
int16_t ZEPH_CALL SetCommTimeoutVal_Z(int16_t read_ms_per_byte, int16_t write_ms_per_byte) {
  pf::SerialTimeouts t = kAfterOpenTimeouts;
  t.read_multiplier = static_cast<uint32_t>(read_ms_per_byte);
  t.write_multiplier = static_cast<uint32_t>(write_ms_per_byte);
  return pf::SerialSetTimeouts(Link().port, t) ? kOk : kNoConsole;
}

float ZEPH_CALL GetDllVersion_Z() { return 2.0f; }

// Longer text is cut without an error, and the terminating zero is not sent.
int16_t ZEPH_CALL PutSerialStr_Z(const char* text) {
  if (!text) return kFailed;
  char copy[100];
  size_t n = strnlen(text, sizeof copy - 1);  // at most 99 characters go out
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return SendBytes(copy, n) ? kOk : kFailed;
}

// Only the low eight bits are sent: 0x141 goes out as 0x41.
int16_t ZEPH_CALL PutSerialChar_Z(int32_t byte) {
  return SendByte(static_cast<uint8_t>(byte)) ? kOk : kFailed;
}

// Gives 0..255, or -1 when no byte came.
int16_t ZEPH_CALL GetSerialChar_Z() { return static_cast<int16_t>(ReadByte()); }

int32_t ZEPH_CALL ClearReceiveBuffer_Z() { return ClearReceiveBuffer(); }

int16_t ZEPH_CALL SetUnits_Z(const uint8_t* settings) {
  return settings ? SetUnitSettings(settings) : static_cast<int16_t>(kFailed);
}

// The caller's memory must hold sizeof(UnitSettings) bytes; a null pointer is ignored.
void ZEPH_CALL GetUnits_Z(uint8_t* settings) {
  if (settings) std::memcpy(settings, &Units(), sizeof(UnitSettings));
}

int16_t ZEPH_CALL SetRainCollectorModel_Z(int32_t model) { return SetRainModel(model); }

int8_t ZEPH_CALL GetRainCollectorModel_Z() { return RainGauge().model; }

}  // extern "C"
