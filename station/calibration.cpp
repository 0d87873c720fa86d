// Calibration blocks: the calibrated readings ("CALED", "CALFIX") and their
// offsets in console memory at 0x32. The uncalibrated reading is the
// calibrated value minus its offset; every setter keeps it.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "station/link.h"
#include "station/units.h"
#include "station/wire.h"
#include "station/zephyrion.h"

namespace zeph {
namespace {

constexpr int kDataSize = 43, kValuesSize = 27;
constexpr uint8_t kValuesAddress = 0x32;

// Where one quantity sits in the two cached blocks. The calibrated temperature is a signed
// little-endian word in data; its offset is a single signed byte in values. Both count tenths of a
// degree Fahrenheit.
struct TempField { int data_offset; int value_offset; };
struct HumField { int data_offset; int value_offset; };
constexpr TempField kInsideTemp{0, 0}, kOutsideTemp{2, 2};
constexpr HumField kInsideHum{34, 18}, kOutsideHum{35, 19};

// The copy that the setters edit. Whole blocks are kept, so bytes that no field constant names go
// back to the console as they were read. loaded turns true only after both blocks have arrived.
struct Calibration {
  uint8_t data[kDataSize] = {};      // zephyraCalData
  uint8_t values[kValuesSize] = {};  // zephyraCalValues
  bool loaded = false;
} g_cal;

// Dropping loaded first means that a failure halfway, with new offsets beside old readings, cannot
// pass for a matching pair: the next EnsureLoaded reads both again. Each read asks for two bytes
// more than the block, for its CRC, and copies only the block.
int32_t ReadBlocks() {
  g_cal.loaded = false;
  if (!WakeUpConsole()) return kNoConsole;
  std::memset(g_cal.values, 0, sizeof g_cal.values);
  SendCommand("EEBRD %X %X\n", kValuesAddress, kValuesSize);
  if (!WaitForAck() || ReadBlockWithCrc(kValuesSize + 2) != 0) return kNoConsole;
  std::memcpy(g_cal.values, ReceiveBuffer(), kValuesSize);
  if (!WakeUpConsole()) return kNoConsole;
  SendText("CALED\n");
  if (!WaitForAck() || ReadBlockWithCrc(kDataSize + 2) != 0) return kNoConsole;
  std::memcpy(g_cal.data, ReceiveBuffer(), kDataSize);
  g_cal.loaded = true;
  return kOk;
}

int32_t EnsureLoaded() { return g_cal.loaded ? kOk : ReadBlocks(); }

int32_t TempTenths(float value) { return static_cast<int32_t>(value * 10.0f); }  // toward zero

// Swaps the old offset for the new one inside the calibrated word. With a reading of 720 and an
// offset of 5, an offset of 1.5 becomes 15 and the word 720 + 15 - 5 = 730, so the raw 715 is
// kept. The range test comes before either write, so a refused offset leaves both blocks as they
// were.
int32_t PutTempOffset(const TempField& f, float offset) {
  if (EnsureLoaded() != kOk) return kNoConsole;
  if (offset == 32767.0f || offset == 65535.0f) return kFailed;
  int32_t o = TempTenths(offset);
  if (o < -128 || o > 127) return kFailed;
  int8_t old = static_cast<int8_t>(g_cal.values[f.value_offset]);
  PutLe16(g_cal.data + f.data_offset, static_cast<uint16_t>(LeS16(g_cal.data + f.data_offset) + o - old));
  g_cal.values[f.value_offset] = static_cast<uint8_t>(o);
  return kOk;
}

// Takes the raw reading out first, then derives the offset from it. From 720 with offset 5 the raw
// is 715, so a value of 73.0 stores 730 and 15. A value whose distance from the raw reading does
// not fit a signed byte of tenths is refused.
int32_t PutTempValue(const TempField& f, float value) {
  if (EnsureLoaded() != kOk) return kNoConsole;
  if (value == 32767.0f || value == 65535.0f) return kFailed;
  int32_t raw = LeS16(g_cal.data + f.data_offset) - static_cast<int8_t>(g_cal.values[f.value_offset]);
  int32_t t = TempTenths(value);
  int32_t o = t - raw;
  if (o < -128 || o > 127) return kFailed;
  PutLe16(g_cal.data + f.data_offset, static_cast<uint16_t>(t));
  g_cal.values[f.value_offset] = static_cast<uint8_t>(o);
  return kOk;
}

// Here the calibrated result is bounded, to 0..100. A reading of 45 with offset 3 is 42 raw, so an
// offset of -2 gives 40, while -43 would give -1 and fails.
int32_t PutHumOffset(const HumField& f, int16_t offset) {
  if (EnsureLoaded() != kOk) return kNoConsole;
  if (offset == 32767) return kFailed;
  int32_t raw = g_cal.data[f.data_offset] - static_cast<int8_t>(g_cal.values[f.value_offset]);
  int32_t calibrated = raw + offset;
  if (calibrated < 0 || calibrated > 100) return kFailed;
  g_cal.values[f.value_offset] = static_cast<uint8_t>(offset);
  g_cal.data[f.data_offset] = static_cast<uint8_t>(calibrated);
  return kOk;
}

// A reading of 45 with offset 3, set to 50, gets the offset 3 + 50 - 45 = 8, and 50 - 8 is the
// same raw 42.
int32_t PutHumValue(const HumField& f, int16_t value) {
  if (EnsureLoaded() != kOk) return kNoConsole;
  if (value == 32767 || value < 0 || value > 100) return kFailed;
  int32_t offset = static_cast<int8_t>(g_cal.values[f.value_offset]) + value - g_cal.data[f.data_offset];
  if (offset < -128 || offset > 127) return kFailed;  // a signed byte holds the offset
  g_cal.values[f.value_offset] = static_cast<uint8_t>(offset);
  g_cal.data[f.data_offset] = static_cast<uint8_t>(value);
  return kOk;
}

bool SendBlockAcknowledged(const uint8_t* data, size_t size) {
  return SendBlockWithCrc(data, size) && WaitForAck();
}

int32_t ClearCommand(const char* command) {
  if (!WakeUpConsole()) return kNoConsole;
  SendText(command);
  return WaitForAck() ? kOk : kNoConsole;
}

}  // namespace

// Prints the cached integers without loading them, so they are all zero before the first read.
void DumpCalibration() {
  std::printf("\nzephyraCalData.values.tempIn: %d\n", LeS16(g_cal.data + 0));
  std::printf("\nzephyraCalData.values.tempOut: %d\n", LeS16(g_cal.data + 2));
  std::printf("\nzephyraCalData.values.humIn: %d\n", g_cal.data[34]);
  std::printf("\nzephyraCalData.values.humEx[0]: %d\n", g_cal.data[35]);
  std::printf("\nzephyraCalValues.values.tempIn: %d\n", static_cast<int8_t>(g_cal.values[0]));
  std::printf("\nzephyraCalValues.values.tempOut: %d\n", static_cast<int8_t>(g_cal.values[2]));
  std::printf("\nzephyraCalValues.values.humIn: %d\n", static_cast<int8_t>(g_cal.values[18]));
  std::printf("\nzephyraCalValues.values.humEx[0]: %d\n", static_cast<int8_t>(g_cal.values[19]));
}

}  // namespace zeph

using namespace zeph;

extern "C" {

// Reads from the console on every call, so edits not yet sent by SetZephyraCalibration_Z are lost.
// A null report still refreshes the cache. A stored 725 is reported as 72.5, or as 22.5 when the
// temperature unit is not 0.
int32_t ZEPH_CALL LoadZephyraCalibration_Z(CalibrationReport* report) {
  if (ReadBlocks() != kOk) return kNoConsole;
  if (!report) return kOk;
  auto temp = [](int16_t tenths) {
    double f = tenths / 10.0;
    return static_cast<float>(Units().temperature == 0 ? f : (f - 32.0) * 5.0 / 9.0);
  };
  std::memset(report, 0, sizeof *report);
  report->inside_temp = temp(LeS16(g_cal.data + kInsideTemp.data_offset));
  report->outside_temp = temp(LeS16(g_cal.data + kOutsideTemp.data_offset));
  report->inside_hum = g_cal.data[kInsideHum.data_offset];
  report->outside_hum = g_cal.data[kOutsideHum.data_offset];
  report->inside_temp_offset = static_cast<int8_t>(g_cal.values[kInsideTemp.value_offset]) / 10.0f;
  report->outside_temp_offset = static_cast<int8_t>(g_cal.values[kOutsideTemp.value_offset]) / 10.0f;
  report->inside_hum_offset = static_cast<int8_t>(g_cal.values[kInsideHum.value_offset]);
  report->outside_hum_offset = static_cast<int8_t>(g_cal.values[kOutsideHum.value_offset]);
  return kOk;
}

// These setters change the cache alone; the console gets the new numbers from
// SetZephyraCalibration_Z.
int32_t ZEPH_CALL PutInsideTempCalibrationOffset_Z(float o) { return PutTempOffset(kInsideTemp, o); }
int32_t ZEPH_CALL PutOutsideTempCalibrationOffset_Z(float o) { return PutTempOffset(kOutsideTemp, o); }
int32_t ZEPH_CALL PutInsideTempCalibrationValue_Z(float v) { return PutTempValue(kInsideTemp, v); }
int32_t ZEPH_CALL PutOutsideTempCalibrationValue_Z(float v) { return PutTempValue(kOutsideTemp, v); }
int32_t ZEPH_CALL PutInsideHumCalibrationOffset_Z(int16_t o) { return PutHumOffset(kInsideHum, o); }
int32_t ZEPH_CALL PutOutsideHumCalibrationOffset_Z(int16_t o) { return PutHumOffset(kOutsideHum, o); }
int32_t ZEPH_CALL PutInsideHumCalibrationValue_Z(int16_t v) { return PutHumValue(kInsideHum, v); }
int32_t ZEPH_CALL PutOutsideHumCalibrationValue_Z(int16_t v) { return PutHumValue(kOutsideHum, v); }

// Sends the readings, then the offsets, each after its own wake-up and command. On success the
// cache is dropped, so the next use reads what the console now holds. After a failed transfer it
// stays loaded, and a repeated call sends both blocks again with the edits intact.
int32_t ZEPH_CALL SetZephyraCalibration_Z() {
  if (EnsureLoaded() != kOk) return kNoConsole;
  if (!WakeUpConsole()) return kNoConsole;
  SendText("CALFIX\n");
  if (!WaitForAck() || !SendBlockAcknowledged(g_cal.data, kDataSize)) return kNoConsole;
  if (!WakeUpConsole()) return kNoConsole;
  SendCommand("EEBWR %X %X\n", kValuesAddress, kValuesSize);
  if (!WaitForAck() || !SendBlockAcknowledged(g_cal.values, kValuesSize)) return kNoConsole;
  g_cal.loaded = false;
  return kOk;
}

int32_t ZEPH_CALL ClearZephyraHighs_Z() { return ClearCommand("CLRHIGHS\n"); }
int32_t ZEPH_CALL ClearZephyraLows_Z() { return ClearCommand("CLRLOWS\n"); }
int32_t ZEPH_CALL ClearZephyraAlarms_Z() { return ClearCommand("CLRALM\n"); }
int32_t ZEPH_CALL ClearZephyraCalNums_Z() { return ClearCommand("CLRCAL\n"); }
int32_t ZEPH_CALL ClearCurrentData_Z() { return ClearCommand("CLRDATA\n"); }
int32_t ZEPH_CALL ClearStoredData_Z() { return ClearCommand("CLREE\n"); }

}  // extern "C"
