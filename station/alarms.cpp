// Alarm thresholds: the 93-byte block at console memory 0x52, read into a
// read image for the getters and written back from a separately edited
// write image.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "station/date_time.h"
#include "station/link.h"
#include "station/units.h"
#include "station/wire.h"
#include "station/zephyrion.h"

namespace zeph {
namespace {

// The last field, a word at offset 91, ends exactly at byte 93.
constexpr int kAlarmSize = 93;
constexpr uint8_t kAlarmAddress = 0x52;

// Offsets in the block.
enum : uint8_t {
  // The time, its complement, solar and the four rain fields are little-endian words; the other
  // named fields are single bytes. Bytes 10-39, 43-49, 51-57 and 67-82 have no setter here, so
  // they must travel unchanged from the read image to the write image.
  kBarRise = 0, kBarFall = 1, kTime = 2, kTimeComplement = 4, kLowInTemp = 6, kHiInTemp = 7,
  kLowOutTemp = 8, kHiOutTemp = 9, kLowInHum = 40, kHiInHum = 41, kLowOutHum = 42, kHiOutHum = 50,
  kLowDew = 58, kHiDew = 59, kLowChill = 60, kHiHeat = 61, kHiThsw = 62, kHiWind = 63,
  kHiWind10 = 64, kHiUv = 65, kHiUvMed = 66, kHiSolar = 83, kRainRate = 85, kFlood = 87,
  kRainDay = 89, kRainStorm = 91
};

// Setters touch only `write` and getters only `read`, so a value just set is not seen by its
// getter until the block is loaded again. `text` is one scratch buffer shared by the formatting
// getters.
struct Alarms {
  uint8_t read[kAlarmSize] = {};
  bool read_valid = false;
  uint8_t write[kAlarmSize] = {};
  bool write_valid = false;
  bool write_from_console = false;  // the write image copies a block the console delivered
  char text[32] = {};
} g_alarms;

const char kNoText[] = "---";

void Put16(uint8_t* block, int offset, uint16_t v) { PutLe16(block + offset, v); }
uint16_t Get16(const uint8_t* block, int offset) { return LeU16(block + offset); }

// The "none" marker differs by field: 0 for barometer changes and solar, 0x7FFF for daily and
// storm rain, 0xFFFF for time, rain rate and flood, 255 for the remaining bytes. The setters and
// ClearField calls must use the same markers, or a cleared alarm would read back as a threshold.
void FillNoneDefaults() {
  uint8_t* a = g_alarms.read;
  a[kBarRise] = a[kBarFall] = 0;
  Put16(a, kTime, 0xFFFF);
  for (int o : {6, 7, 8, 9, 40, 41, 42, 50}) a[o] = 255;
  for (int o = 58; o <= 66; ++o) a[o] = 255;
  Put16(a, kHiSolar, 0);
  Put16(a, kRainRate, 0xFFFF);
  Put16(a, kFlood, 0xFFFF);
  Put16(a, kRainDay, 0x7FFF);
  Put16(a, kRainStorm, 0x7FFF);
  g_alarms.read_valid = true;
}

// Getters never contact the console. Before the first successful load they report no value, so
// LoadZephyraAlarms_Z has to come first for real thresholds.
const uint8_t* ReadImage() {
  if (!g_alarms.read_valid) FillNoneDefaults();
  return g_alarms.read;
}

// Loading also refreshes the read image, so the getters may change after a setter call. If the
// load fails, the setters still get an image to edit, but write_from_console stays false and
// SetZephyraAlarms_Z refuses to send it.
void PrepareWriteImage() {
  bool read = LoadZephyraAlarms_Z() == kOk;
  std::memcpy(g_alarms.write, g_alarms.read, kAlarmSize);
  g_alarms.write_valid = true;
  g_alarms.write_from_console = read;
}

// The first setter of a batch pays for a console read; the following ones edit the same image
// until it is sent or a clear replaces it.
uint8_t* WriteImage() {
  if (!g_alarms.write_valid) PrepareWriteImage();
  return g_alarms.write;
}

// A value out of range is not just rejected: it stores the "none" marker, so the failed call still
// switches that alarm off in the image that is sent next.
int16_t StoreByte(int offset, int32_t v, int32_t max, uint8_t none) {
  uint8_t* w = WriteImage();
  if (v < 0 || v > max) {
    w[offset] = none;
    return kFailed;
  }
  w[offset] = static_cast<uint8_t>(v);
  return kOk;
}

// The value comes as 32 bits so that limits up to 65534 and negative input can be told apart
// before narrowing.
int16_t StoreWord(int offset, int32_t v, int32_t max, uint16_t none) {
  uint8_t* w = WriteImage();
  if (v < 0 || v > max) {
    Put16(w, offset, none);
    return kFailed;
  }
  Put16(w, offset, static_cast<uint16_t>(v));
  return kOk;
}

// The block holds whole degrees Fahrenheit plus a base, which lets temperatures below zero fit an
// unsigned byte. With base 90, 20 C becomes 68 F and is stored as 158. The limit is 254 because
// 255 means none.
int16_t PutTemperature(int offset, float value, int base) {
  double f = Units().temperature != 0 ? value * 9.0 / 5.0 + 32.0 : value;
  return StoreByte(offset, RoundHalfAway(f) + base, 254, 255);
}

// Stored in thousandths of an inch of mercury: 0.05 in and 1.27 mm both give 50. The byte tops out
// at 255, about a quarter inch, and 0 doubles as the "none" marker.
int16_t PutBarometerChange(int offset, float value) {
  double factor;
  switch (Units().barometer) {
    case 0: factor = value * 1000.0; break;
    case 1: factor = value / 0.0254; break;
    default: factor = value / 0.033864; break;
  }
  return StoreByte(offset, RoundHalfAway(static_cast<float>(factor)), 255, 0);
}

// Stored in whole miles per hour; adding 0.5 before the cast rounds positive speeds to the
// nearest. 10 m/s is 22.37 mph and is stored as 22.
int16_t PutWind(int offset, float value) {
  double mph;
  switch (Units().wind) {
    case 1: mph = value * 1.151; break;
    case 2: mph = value / 1.609344; break;
    case 3: mph = value / 0.44704; break;
    default: mph = value; break;
  }
  return StoreByte(offset, static_cast<int32_t>(mph + 0.5), 254, 255);
}

// The click size is in inches, hence the 25.4 for millimetres: with clicks of 0.01, both 1 inch
// and 25.4 mm give 100. The result is not yet whole; the callers convert it.
double RainClicks(float value) {
  double click = RainGauge().click_size;
  return Units().rain == 0 ? value / click : value / (click * 25.4);
}

// Stored in tenths, so 7.5 becomes 75, with 16.0 the highest index taken. Passing -1 with a limit
// of 0 forces StoreByte down its failure path, which writes the marker.
int16_t PutUv(int offset, float value) {
  float tenths = value * 10.0f;
  if (tenths < 0.0f || tenths > 160.0f) return StoreByte(offset, -1, 0, 255);
  return StoreByte(offset, static_cast<int32_t>(tenths), 255, 255);
}

// Printing and parsing again rounds the result to the decimals of the format: 45 thousandths of an
// inch are 1.143 mm and come back as 1.1.
float ReadBack(const char* format, double v) {
  std::snprintf(g_alarms.text, sizeof g_alarms.text, format, v);
  return static_cast<float>(std::atof(g_alarms.text));
}

// Reverses PutTemperature. A stored 158 with base 90 gives 68 F, or (158 - 122) * 5 / 9 = 20.0 C.
float GetTemperature(int offset, int base) {
  uint8_t v = ReadImage()[offset];
  if (v == 255) return kNoValue;
  if (Units().temperature == 0) {
    std::snprintf(g_alarms.text, sizeof g_alarms.text, "%d", v - base);
    return static_cast<float>(std::atoi(g_alarms.text));
  }
  return ReadBack("%.1f", (v - (base + 32)) * 5.0 / 9.0);
}

// Both callers use base 90, so 122 is that base plus 32. Parsing with atoi drops the decimal: 159
// is 20.6 C and returns 20.
int16_t GetIndexTemperature(int offset) {
  uint8_t v = ReadImage()[offset];
  if (v == 255) return kNoWord;
  if (Units().temperature == 0) return static_cast<int16_t>(v - 90);
  std::snprintf(g_alarms.text, sizeof g_alarms.text, "%.1f", (v - 122) * 5.0 / 9.0);
  return static_cast<int16_t>(std::atoi(g_alarms.text));
}

float GetBarometerChange(int offset) {
  uint8_t v = ReadImage()[offset];
  if (v == 0) return kNoValue;
  switch (Units().barometer) {
    case 0: return ReadBack("%.2f", v / 1000.0);
    case 1: return ReadBack("%.1f", v * 0.0254);
    default: return ReadBack("%.1f", v * 0.033864);
  }
}

// Both word markers are tested because the rain fields do not share one. 100 clicks of 0.01 read
// as 1.00 inch or 25.4 mm.
float GetRain(int offset) {
  uint16_t v = Get16(ReadImage(), offset);
  if (v == 32767 || v == 65535) return kNoValue;
  double click = RainGauge().click_size;
  if (Units().rain == 0) return ReadBack("%.2f", v * click);
  return ReadBack("%.1f", v * click * 25.4);
}

// Unlike the setters, this completes a whole read, change and write by itself. If the fresh read
// fails, SetZephyraAlarms_Z returns kNoConsole without writing.
int16_t ClearField(int offset, int width, uint16_t none) {
  PrepareWriteImage();  // afresh from the console, dropping unsent changes
  if (width == 1)
    g_alarms.write[offset] = static_cast<uint8_t>(none);
  else
    Put16(g_alarms.write, offset, none);
  return SetZephyraAlarms_Z();
}

}  // namespace

// Prints the stored bytes without removing bases or converting units, so 20 C in a base 90 field
// shows as 158. It reads the array directly, so the "none" defaults are not filled in first.
void DumpAlarms() {
  const uint8_t* a = g_alarms.read;
  std::printf("\nbarRiseA: %d\n", a[kBarRise]);
  std::printf("\nbarFallA: %d\n", a[kBarFall]);
  std::printf("\ntimeA: %d\n", Get16(a, kTime));
  std::printf("\nlowInTempA: %d\n", a[kLowInTemp]);
  std::printf("\nhiInTempA: %d\n", a[kHiInTemp]);
  std::printf("\nlowOutTempA: %d\n", a[kLowOutTemp]);
  std::printf("\nhiOutTempA: %d\n", a[kHiOutTemp]);
  std::printf("\nlowExTempA: %d\n", a[10]);
  std::printf("\nhiExTempA: %d\n", a[25]);
  std::printf("\nlowInHumA: %d\n", a[kLowInHum]);
  std::printf("\nhiInHumA: %d\n", a[kHiInHum]);
  std::printf("\nlowExHumA: %d\n", a[kLowOutHum]);
  std::printf("\nhiExHumA: %d\n", a[kHiOutHum]);
  std::printf("\nlowDewPtA: %d\n", a[kLowDew]);
  std::printf("\nhiDewPtA: %d\n", a[kHiDew]);
  std::printf("\nlowChillA: %d\n", a[kLowChill]);
}

}  // namespace zeph

using namespace zeph;

extern "C" {

// Both command numbers go out in hexadecimal, so the 93 bytes are asked for as 5D. The read image
// is replaced only after the whole block and its two CRC bytes have been received and checked.
int32_t ZEPH_CALL LoadZephyraAlarms_Z() {
  if (!WakeUpConsole()) return kNoConsole;
  SendCommand("EEBRD %X %X\n", kAlarmAddress, kAlarmSize);
  if (!WaitForAck()) return kNoConsole;
  if (ReadBlockWithCrc(kAlarmSize + 2) != 0) return kNoConsole;  // the image stays as it was
  std::memcpy(g_alarms.read, ReceiveBuffer(), kAlarmSize);
  g_alarms.read_valid = true;
  return kOk;
}

// Sends all edits made since the last fresh read as one block. With no edits pending it reads the
// block and writes the same bytes back.
int16_t ZEPH_CALL SetZephyraAlarms_Z() {
  if (!g_alarms.write_valid) PrepareWriteImage();
  bool from_console = g_alarms.write_from_console;
  // Cleared before anything is sent, so a failed send loses the edits too; the caller has to
  // repeat the setters, not just this call.
  g_alarms.write_valid = false;  // the next setter starts from a fresh read
  if (!from_console) return kNoConsole;  // never write a block that was not read
  if (!WakeUpConsole()) return kNoConsole;
  SendCommand("EEBWR %X %X\n", kAlarmAddress, kAlarmSize);
  if (!WaitForAck()) return kNoConsole;
  SendBlockWithCrc(g_alarms.write, kAlarmSize);
  // The console acknowledges twice, once for the command and once for the data; only the second
  // means the block was taken.
  return WaitForAck() ? kOk : kNoConsole;
}

// The time is held as hours * 100 + minutes together with its bitwise complement: 7:30 is 730, and
// its complement is 64805. Null, empty or unparsable text stores the "none" pair and returns
// kFailed.
int16_t ZEPH_CALL PutTimeAlarm_Z(const char* text) {
  uint8_t* w = WriteImage();
  DateTime t;  // each text on its own: nothing carries over from an earlier one
  if (!text || !*text || t.ParseTime(text) != 0) {
    Put16(w, kTime, 0xFFFF);
    Put16(w, kTimeComplement, 0);
    return kFailed;
  }
  uint16_t v = static_cast<uint16_t>(t.hour * 100 + t.minute);
  Put16(w, kTime, v);
  Put16(w, kTimeComplement, static_cast<uint16_t>(~v));
  return kOk;
}

// Base 90 with a top byte of 254 gives these six fields a range of -90 to 164 F.
int16_t ZEPH_CALL PutInsideLowTempAlarm_Z(float v) { return PutTemperature(kLowInTemp, v, 90); }
int16_t ZEPH_CALL PutInsideHiTempAlarm_Z(float v) { return PutTemperature(kHiInTemp, v, 90); }
int16_t ZEPH_CALL PutOutsideLowTempAlarm_Z(float v) { return PutTemperature(kLowOutTemp, v, 90); }
int16_t ZEPH_CALL PutOutsideHiTempAlarm_Z(float v) { return PutTemperature(kHiOutTemp, v, 90); }
int16_t ZEPH_CALL PutHiHeatIndexAlarm_Z(float v) { return PutTemperature(kHiHeat, v, 90); }
int16_t ZEPH_CALL PutHiTHSWAlarm_Z(float v) { return PutTemperature(kHiThsw, v, 90); }
// Base 120 moves the range down to -120 to 134 F. The getter of a field must be given the same
// base as its setter.
int16_t ZEPH_CALL PutLowDewPtAlarm_Z(float v) { return PutTemperature(kLowDew, v, 120); }
int16_t ZEPH_CALL PutHiDewPtAlarm_Z(float v) { return PutTemperature(kHiDew, v, 120); }
int16_t ZEPH_CALL PutLowWindChillAlarm_Z(float v) { return PutTemperature(kLowChill, v, 120); }
int16_t ZEPH_CALL PutLowInsideHumAlarm_Z(int16_t v) { return StoreByte(kLowInHum, v, 100, 255); }
int16_t ZEPH_CALL PutHiInsideHumAlarm_Z(int16_t v) { return StoreByte(kHiInHum, v, 100, 255); }
int16_t ZEPH_CALL PutLowOutsideHumAlarm_Z(int16_t v) { return StoreByte(kLowOutHum, v, 100, 255); }
int16_t ZEPH_CALL PutHiOutsideHumAlarm_Z(int16_t v) { return StoreByte(kHiOutHum, v, 100, 255); }
int16_t ZEPH_CALL PutBarRiseAlarm_Z(float v) { return PutBarometerChange(kBarRise, v); }
int16_t ZEPH_CALL PutBarFallAlarm_Z(float v) { return PutBarometerChange(kBarFall, v); }
int16_t ZEPH_CALL PutHiWindSpeedAlarm_Z(float v) { return PutWind(kHiWind, v); }
int16_t ZEPH_CALL PutHi10MinWindSpeedAlarm_Z(float v) { return PutWind(kHiWind10, v); }

int16_t ZEPH_CALL PutHiRainFloodAlarm_Z(float v) {
  return StoreWord(kFlood, static_cast<int32_t>(RainClicks(v)), 32766, 0xFFFF);
}
// Daily and storm rain stop at 32766 because 0x7FFF is their marker; the rate uses 0xFFFF and can
// go up to 65534.
int16_t ZEPH_CALL PutRainPerDayAlarm_Z(float v) { return StoreWord(kRainDay, RoundHalfAway(RainClicks(v)), 32766, 0x7FFF); }
int16_t ZEPH_CALL PutRainStormAlarm_Z(float v) { return StoreWord(kRainStorm, RoundHalfAway(RainClicks(v)), 32766, 0x7FFF); }
int16_t ZEPH_CALL PutRainRateAlarm_Z(float v) { return StoreWord(kRainRate, RoundHalfAway(RainClicks(v)), 65534, 0xFFFF); }
int16_t ZEPH_CALL PutHiUVAlarm_Z(float v) { return PutUv(kHiUv, v); }
int16_t ZEPH_CALL PutHiUVMedAlarm_Z(float v) { return PutUv(kHiUvMed, v); }
// 0 passes the range check but equals the marker, so setting 0 switches the alarm off and still
// returns kOk.
int16_t ZEPH_CALL PutHiSolarRadAlarm_Z(int16_t v) { return StoreWord(kHiSolar, v, 1800, 0); }

float ZEPH_CALL GetBarRiseAlarm_Z() { return GetBarometerChange(kBarRise); }
float ZEPH_CALL GetBarFallAlarm_Z() { return GetBarometerChange(kBarFall); }

// Returns the packed number, not minutes: 730 stands for 7:30.
int16_t ZEPH_CALL GetTimeAlarm_Z() {
  uint16_t v = Get16(ReadImage(), kTime);
  return v == 0xFFFF ? kNoWord : static_cast<int16_t>(v);
}

// Splits the packed time again, 1845 into 18 and 45. The text is formatted in the shared buffer,
// so copy it before calling another getter that formats.
const char* ZEPH_CALL GetTimeAlarmStr_Z() {
  uint16_t v = Get16(ReadImage(), kTime);
  if (v == 0xFFFF) return kNoText;
  DateTime t;
  t.hour = v / 100;
  t.minute = v % 100;
  t.second = 0;
  t.JoinMinutes();
  return t.FormatTime(g_alarms.text, sizeof g_alarms.text);
}

float ZEPH_CALL GetInsideLowTempAlarm_Z() { return GetTemperature(kLowInTemp, 90); }
float ZEPH_CALL GetInsideHiTempAlarm_Z() { return GetTemperature(kHiInTemp, 90); }
float ZEPH_CALL GetOutsideLowTempAlarm_Z() { return GetTemperature(kLowOutTemp, 90); }
float ZEPH_CALL GetOutsideHiTempAlarm_Z() { return GetTemperature(kHiOutTemp, 90); }
float ZEPH_CALL GetLowDewPtAlarm_Z() { return GetTemperature(kLowDew, 120); }
float ZEPH_CALL GetHiDewPtAlarm_Z() { return GetTemperature(kHiDew, 120); }
float ZEPH_CALL GetLowWindChillAlarm_Z() { return GetTemperature(kLowChill, 120); }
int16_t ZEPH_CALL GetHiHeatIndexAlarm_Z() { return GetIndexTemperature(kHiHeat); }
int16_t ZEPH_CALL GetHiTHSWAlarm_Z() { return GetIndexTemperature(kHiThsw); }

// Fits only fields whose marker is 255; the barometer bytes use 0 and have their own getter.
static int16_t ByteOrNone(int offset) {
  uint8_t v = ReadImage()[offset];
  return v == 255 ? kNoWord : static_cast<int16_t>(v);
}

int16_t ZEPH_CALL GetLowInsideHumAlarm_Z() { return ByteOrNone(kLowInHum); }
int16_t ZEPH_CALL GetHiInsideHumAlarm_Z() { return ByteOrNone(kHiInHum); }

float ZEPH_CALL GetLowOutsideHumAlarm_Z() {
  uint8_t v = ReadImage()[kLowOutHum];
  return v == 255 ? kNoValue : v;
}

float ZEPH_CALL GetHiOutsideHumAlarm_Z() {
  uint8_t v = ReadImage()[kHiOutHum];
  return (v == 255 || v == 0) ? kNoValue : v;
}

int16_t ZEPH_CALL GetHiWindSpeedAlarm_Z() { return ByteOrNone(kHiWind); }
int16_t ZEPH_CALL GetHi10MinWindSpeedAlarm_Z() { return ByteOrNone(kHiWind10); }

// A stored 75 comes back as 7.5.
float ZEPH_CALL GetHiUVAlarm_Z() {
  uint8_t v = ReadImage()[kHiUv];
  return v == 255 ? kNoValue : ReadBack("%.1f", v / 10.0);
}

float ZEPH_CALL GetHiUVMedAlarm_Z() {
  uint8_t v = ReadImage()[kHiUvMed];
  return v == 255 ? kNoValue : ReadBack("%.1f", v / 10.0);
}

int16_t ZEPH_CALL GetHiSolarRadAlarm_Z() {
  uint16_t v = Get16(ReadImage(), kHiSolar);
  return (v == 0 || v == 32767) ? kNoWord : static_cast<int16_t>(v);
}

float ZEPH_CALL GetHiRainRateAlarm_Z() { return GetRain(kRainRate); }
float ZEPH_CALL GetFlashFloodAlarm_Z() { return GetRain(kFlood); }
float ZEPH_CALL GetHiDailyRainAlarm_Z() { return GetRain(kRainDay); }
float ZEPH_CALL GetHiRainStormAlarm_Z() { return GetRain(kRainStorm); }

// Each of these clears costs a full exchange with the console and discards setter edits not yet
// sent. Send pending edits first, or clear before setting.
int16_t ZEPH_CALL ClearTimeAlarm_Z() { return ClearField(kTime, 2, 0xFFFF); }
int16_t ZEPH_CALL ClearInsideLowTempAlarm_Z() { return ClearField(kLowInTemp, 1, 255); }
int16_t ZEPH_CALL ClearInsideHiTempAlarm_Z() { return ClearField(kHiInTemp, 1, 255); }
int16_t ZEPH_CALL ClearOutsideLowTempAlarm_Z() { return ClearField(kLowOutTemp, 1, 255); }
int16_t ZEPH_CALL ClearOutsideHiTempAlarm_Z() { return ClearField(kHiOutTemp, 1, 255); }
int16_t ZEPH_CALL ClearLowDewPtAlarm_Z() { return ClearField(kLowDew, 1, 255); }
int16_t ZEPH_CALL ClearHiDewPtAlarm_Z() { return ClearField(kHiDew, 1, 255); }
int16_t ZEPH_CALL ClearLowWindChillAlarm_Z() { return ClearField(kLowChill, 1, 255); }
int16_t ZEPH_CALL ClearHiHeatIndexAlarm_Z() { return ClearField(kHiHeat, 1, 255); }
int16_t ZEPH_CALL ClearHiTHSWAlarm_Z() { return ClearField(kHiThsw, 1, 255); }
int16_t ZEPH_CALL ClearLowInsideHumAlarm_Z() { return ClearField(kLowInHum, 1, 255); }
int16_t ZEPH_CALL ClearHiInsideHumAlarm_Z() { return ClearField(kHiInHum, 1, 255); }
int16_t ZEPH_CALL ClearLowOutsideHumAlarm_Z() { return ClearField(kLowOutHum, 1, 255); }
int16_t ZEPH_CALL ClearHiOutsideHumAlarm_Z() { return ClearField(kHiOutHum, 1, 255); }
// Barometer changes clear to 0; 255 would be a valid threshold here.
int16_t ZEPH_CALL ClearBarRiseAlarm_Z() { return ClearField(kBarRise, 1, 0); }
int16_t ZEPH_CALL ClearBarFallAlarm_Z() { return ClearField(kBarFall, 1, 0); }
int16_t ZEPH_CALL ClearHiWindSpeedAlarm_Z() { return ClearField(kHiWind, 1, 255); }
int16_t ZEPH_CALL ClearHi10MinWindSpeedAlarm_Z() { return ClearField(kHiWind10, 1, 255); }
int16_t ZEPH_CALL ClearHiUVAlarm_Z() { return ClearField(kHiUv, 1, 255); }
int16_t ZEPH_CALL ClearHiUVMedAlarm_Z() { return ClearField(kHiUvMed, 1, 255); }
int16_t ZEPH_CALL ClearHiRainFloodAlarm_Z() { return ClearField(kFlood, 2, 0xFFFF); }
int16_t ZEPH_CALL ClearRainRateAlarm_Z() { return ClearField(kRainRate, 2, 0xFFFF); }
// These two words clear to 0x7FFF, the value FillNoneDefaults gives them, not the 0xFFFF of flood
// and rate.
int16_t ZEPH_CALL ClearHiRainPerDayAlarm_Z() { return ClearField(kRainDay, 2, 0x7FFF); }
int16_t ZEPH_CALL ClearRainStormAlarm_Z() { return ClearField(kRainStorm, 2, 0x7FFF); }
int16_t ZEPH_CALL ClearHiSolarRadAlarm_Z() { return ClearField(kHiSolar, 2, 0); }

}  // extern "C"
