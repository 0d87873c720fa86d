// Console replies and texts the station library parses: LOOP packets, console
// archive records with their text forms, and date and time texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "station/archive_record.h"
#include "station/current_conditions.h"
#include "station/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t packet[zeph::kLoopPacketSize] = {};
  // Input shorter than the packet leaves zeros in the tail, and longer input is cut at the packet
  // size.
  std::memcpy(packet, data, size < sizeof packet ? size : sizeof packet);
  zeph::CurrentConditions conditions{};
  zeph::ParseLoopPacket(packet, conditions);

  uint8_t console[52] = {};
  std::memcpy(console, data, size < sizeof console ? size : sizeof console);
  zeph::ArchiveRecord record;
  record.Clear();
  // The first byte is both record data and, modulo 6, the second argument: 0x0B passes 5, and
  // empty input passes 1.
  zeph::RecordFromConsole(console, size ? data[0] % 6 : 1, 30, record);
  char text[32];
  record.FormatDate(text, sizeof text);
  record.FormatTime(text, sizeof text);
  record.FormatTimeSpaced(text, sizeof text);
  record.WindDirStr(text, sizeof text);
  record.FormatAirDensity(text, sizeof text);
  record.Rain();
  record.HeatIndex();

  // The copy gives the parsers the terminating NUL that the raw input lacks; a zero byte inside
  // the input ends the text early.
  std::string s(reinterpret_cast<const char*>(data), size);
  zeph::DateTime value;
  // The date is used only when ParseDate returns 0, whereas FormatTime below runs whatever
  // ParseTime returned.
  if (value.ParseDate(s.c_str()) == 0) {
    value.DayOfWeek();
    value.FormatLongDate(text, sizeof text, nullptr);
    zeph::DateTime other;
    other.SetDate(1, 1, 2000);
    value.DaysBetween(other);
  }
  value.ParseTime(s.c_str());
  value.FormatTime(text, sizeof text);
  return 0;
}
