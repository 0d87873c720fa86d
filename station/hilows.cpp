// The day's highs and lows with their times ("HILOWS").
#include <memory>
#include <new>

#include "platform/serial_port.h"
#include "station/crc16.h"
#include "station/date_time.h"
#include "station/link.h"
#include "station/units.h"
#include "station/wire.h"
#include "station/zephyrion.h"

namespace zeph {
namespace {

// The reply carries this many data bytes and then two CRC bytes, so the loader reads 438.
constexpr int kHiLowBlock = 436;

// Chooses how DecodeValue reads a field. kWord and kWhole decode alike there; they differ later,
// in whether the getter converts the unit.
enum Kind { kWord, kByte, kHumHigh, kHumLow, kWhole, kTenths, kHundredths };

struct Field {
  uint16_t value_offset;
  uint8_t kind;
  uint16_t time_offset;
};

enum Id {
  kValueA, kValueB, kHiWind, kHiInTemp, kLowInTemp, kHiInHum, kLowInHum, kLowOutTemp, kHiOutTemp,
  kLowDew, kHiDew, kLowChill, kValueC, kValueD, kValueE, kValueF, kLowOutHum, kHiOutHum, kFieldCount
};

// Rows stand in the order of Id, because an Id indexes both this table and g_hilows.entries;
// change the two together. Some pairs put the low first: kHiOutTemp is row 8, with its value at
// offset 49 and its time at 53.
const Field kFields[kFieldCount] = {
    {0, kWord, 12},     {2, kWord, 14},     {16, kByte, 17},      {21, kWord, 25},   {23, kWord, 27},
    {37, kHumHigh, 39}, {38, kHumLow, 41},  {47, kWord, 51},      {49, kWord, 53},   {63, kWhole, 67},
    {65, kWhole, 69},   {79, kWhole, 81},   {87, kWhole, 89},     {103, kWord, 105}, {111, kTenths, 112},
    {116, kHundredths, 118}, {276, kHumLow, 292}, {284, kHumHigh, 308}};

struct HiLowEntry {
  double value = 0;
  DateTime time;
};

struct HiLowRecord {
  HiLowEntry entries[kFieldCount];
  bool loaded = false;
} g_hilows;

// Humidity bytes 128 and 255 become -32768 for a high and 32767 for a low, the marks that the
// getters turn into a no-value result. A kTenths byte of 45 decodes to 4.5.
double DecodeValue(const uint8_t* block, const Field& f) {
  const uint8_t* p = block + f.value_offset;
  switch (f.kind) {
    case kByte: return p[0];
    case kHumHigh: return (p[0] == 128 || p[0] == 255) ? static_cast<int16_t>(0x8000) : p[0];
    case kHumLow: return (p[0] == 128 || p[0] == 255) ? 32767 : p[0];
    case kTenths: return p[0] / 10.0f;
    case kHundredths: return LeS16(p) / 100.0f;
    default: return LeS16(p);
  }
}

// Loads the block on first use; later getters reuse it until LoadZephyraHiLows_Z is called again.
// While no load has succeeded, each getter tries anew.
int32_t Ensure() { return g_hilows.loaded ? 0 : LoadZephyraHiLows_Z(); }

// A load error comes back as the reading itself, for example -101.0 for kNoConsole. The unit is
// looked up on each call, so a change of units needs no new load.
float Temperature(Id id) {
  if (int32_t r = Ensure()) return static_cast<float>(r);
  double v = g_hilows.entries[id].value;
  if (v == -32768 || v == 32767) return kNoValue;
  return static_cast<float>(TenthsFToUnit(v, Units().temperature));
}

int16_t Humidity(Id id) {
  if (int32_t r = Ensure()) return static_cast<int16_t>(r);
  double v = g_hilows.entries[id].value;
  if (v == -32768 || v == 32767 || v == 128 || v == 255) return kNoWord;
  return static_cast<int16_t>(v);
}

// Returns the stored number as it is, whatever temperature unit is set.
float WholeDegrees(Id id) {
  if (int32_t r = Ensure()) return static_cast<float>(r);
  double v = g_hilows.entries[id].value;
  return (v == -32768 || v == 32767) ? kNoValue : static_cast<float>(v);
}

void Fill(const DateTime& t, HiLowTime* out) {
  out->month = static_cast<int16_t>(t.month);
  out->day = static_cast<int16_t>(t.day);
  out->hour = static_cast<int16_t>(t.hour);
  out->minute = static_cast<int16_t>(t.minute);
}

bool Missing(const DateTime& t) { return t.month == -1 || t.day == -1 || t.hour == -1 || t.minute == -1; }

// Both times must be present: if one is missing, neither output is written and the result is
// kNoWord. A null output is skipped.
int16_t TimePair(Id high, Id low, HiLowTime* out_high, HiLowTime* out_low) {
  if (int32_t r = Ensure()) return static_cast<int16_t>(r);
  const DateTime& h = g_hilows.entries[high].time;
  const DateTime& l = g_hilows.entries[low].time;
  if (Missing(h) || Missing(l)) return kNoWord;
  if (out_high) Fill(h, out_high);
  if (out_low) Fill(l, out_low);
  return 0;
}

int16_t SingleTime(Id id, HiLowTime* out) {
  if (int32_t r = Ensure()) return static_cast<int16_t>(r);
  const DateTime& t = g_hilows.entries[id].time;
  if (t.hour == -1 || t.minute == -1) return kNoWord;
  if (out) Fill(t, out);
  return 0;
}

}  // namespace
}  // namespace zeph

using namespace zeph;

extern "C" {

// Entries are overwritten only after the whole block has passed its CRC, so a failed reload keeps
// the earlier values. Lack of memory gives -1, a failed exchange kNoConsole.
int32_t ZEPH_CALL LoadZephyraHiLows_Z() {
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[868]);
  if (!work) return -1;
  bool good = false;
  if (WakeUpConsole()) {
    ClearReceiveBuffer();
    SendText("HILOWS\n");
    if (WaitForAck()) {
      uint32_t got = 0;
      bool ok = pf::SerialRead(Link().port, work.get(), kHiLowBlock + 2, &got);
      if (!ok || got < kHiLowBlock + 2)
        Link().last_error = pf::SerialLastError();
      else if (Crc16(work.get(), kHiLowBlock + 2) != 0)
        Link().last_error = -4;
      else
        good = true;
    }
  }
  // The stamps hold hour and minute but no date, so the day is taken from the local clock.
  DateTime today;
  today.SetFromLocalClock();
  if (!good) return kNoConsole;
  for (int i = 0; i < kFieldCount; ++i) {
    HiLowEntry& e = g_hilows.entries[i];
    e.value = DecodeValue(work.get(), kFields[i]);
    // A stamp is hour x 100 + minute: 1435 gives hour 14 and minute 35, which JoinMinutes turns
    // into 875.
    int16_t stamp = LeS16(work.get() + kFields[i].time_offset);
    e.time.Clear();
    e.time.SetDate(static_cast<int16_t>(today.month), static_cast<int16_t>(today.day),
                   static_cast<int16_t>(today.year));
    e.time.hour = stamp / 100;
    e.time.minute = stamp % 100;  // a time never recorded (0xFFFF) gives minute -1
    // For a stamp of 0xFFFF the hour is 0 and the sum -1, the missing mark of the minutes field.
    e.time.JoinMinutes();
  }
  g_hilows.loaded = true;
  return kOk;
}

float ZEPH_CALL GetHiOutsideTemp_Z() { return Temperature(kHiOutTemp); }
float ZEPH_CALL GetLowOutsideTemp_Z() { return Temperature(kLowOutTemp); }
float ZEPH_CALL GetHiInsideTemp_Z() { return Temperature(kHiInTemp); }
float ZEPH_CALL GetLowInsideTemp_Z() { return Temperature(kLowInTemp); }
int16_t ZEPH_CALL GetHiOutsideHum_Z() { return Humidity(kHiOutHum); }
int16_t ZEPH_CALL GetLowOutsideHum_Z() { return Humidity(kLowOutHum); }
int16_t ZEPH_CALL GetHiInsideHum_Z() { return Humidity(kHiInHum); }
int16_t ZEPH_CALL GetLowInsideHum_Z() { return Humidity(kLowInHum); }
float ZEPH_CALL GetHiDewPt_Z() { return WholeDegrees(kHiDew); }
float ZEPH_CALL GetLowDewPt_Z() { return WholeDegrees(kLowDew); }
float ZEPH_CALL GetLowWindChill_Z() { return WholeDegrees(kLowChill); }

float ZEPH_CALL GetHiWindSpeed_Z() {
  if (int32_t r = Ensure()) return static_cast<float>(r);
  return static_cast<float>(g_hilows.entries[kHiWind].value);
}

int16_t ZEPH_CALL GetHiLowTimesOutTemp_Z(HiLowTime* h, HiLowTime* l) { return TimePair(kHiOutTemp, kLowOutTemp, h, l); }
int16_t ZEPH_CALL GetHiLowTimesInTemp_Z(HiLowTime* h, HiLowTime* l) { return TimePair(kHiInTemp, kLowInTemp, h, l); }
int16_t ZEPH_CALL GetHiLowTimesOutHum_Z(HiLowTime* h, HiLowTime* l) { return TimePair(kHiOutHum, kLowOutHum, h, l); }
int16_t ZEPH_CALL GetHiLowTimesInHum_Z(HiLowTime* h, HiLowTime* l) { return TimePair(kHiInHum, kLowInHum, h, l); }
int16_t ZEPH_CALL GetHiLowTimesDewPt_Z(HiLowTime* h, HiLowTime* l) { return TimePair(kHiDew, kLowDew, h, l); }
int16_t ZEPH_CALL GetHiTimesWindSpeed_Z(HiLowTime* t) { return SingleTime(kHiWind, t); }
int16_t ZEPH_CALL GetLowTimesWindChill_Z(HiLowTime* t) { return SingleTime(kLowChill, t); }

}  // extern "C"
