// Calibration readings, clear commands, model number, clock, barometer,
// archive interval and rain total.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "console.h"

namespace console {

// Declared here because console.h does not have it; the memory family defines it.
void ResetAlarmBlock(std::vector<uint8_t>& eeprom);

namespace {

void ReplyOk(Console& con) { con.SendText("\n\rOK\n\r"); }

// Takes `size` bytes and their CRC into `area`, acknowledging a good block.
void TakeBlock(Console& con, const std::string& area, size_t size) {
  // A good transfer is acknowledged twice, once for the command and once for the block. If a fault
  // swallows or refuses the first, ExpectPayload does not wait for data.
  con.SendAck();
  con.ExpectPayload(size + 2, [&con, area, size](const std::vector<uint8_t>& data) {
    if (Crc(data.data(), data.size()) != 0) {
      con.SendNak();
      return;
    }
    std::vector<uint8_t>& a = con.Area(area);
    // Only the first size bytes are stored; the two CRC bytes stay behind. A block that fails the
    // check leaves the area as it was.
    a.assign(data.begin(), data.begin() + static_cast<long>(size));
    con.SendAck();
  });
}

}  // namespace

void AddStationFamily(std::vector<Handler>& handlers, Console& c) {
  std::vector<uint8_t>& cal = c.Area("CALED");
  cal.assign(43, 0);
  PutLe16(cal, 0, 720);   // calibrated inside temperature
  PutLe16(cal, 2, 690);   // calibrated outside temperature
  cal[34] = 47;           // calibrated inside humidity
  cal[35] = 52;           // calibrated outside humidity
  for (int i = 36; i < 43; ++i) cal[i] = static_cast<uint8_t>(0x60 + i);
  // Seconds, minutes, hours, day, month and years since 1900, so 111 stands for 2011.
  c.Area("TIME") = {30, 7, 14, 9, 6, 111};  // 14:07:30 on 9 June 2011
  c.Area("MODEL") = {16};

  handlers.push_back([](Console& con, const std::string& line) {
    static const std::set<std::string> kClears = {"CLRHIGHS", "CLRLOWS", "CLRALM",
                                                  "CLRCAL",   "CLRDATA", "CLREE"};
    if (kClears.count(line)) {
      // Of these six commands only CLRALM changes memory; the others are just acknowledged.
      if (line == "CLRALM") ResetAlarmBlock(con.Area("EEPROM"));
      con.SendAck();
      return true;
    }
    if (line == "CALED") {
      con.SendAck();
      con.SendBlock(con.Area("CALED").data(), 43);
      return true;
    }
    if (line == "CALFIX") {
      TakeBlock(con, "CALED", 43);
      return true;
    }
    if (line == "WRD\x12\x4D") {
      con.SendAck();
      // The model number goes out as a single byte without a CRC.
      con.SendRaw(con.Area("MODEL").data(), 1);
      return true;
    }
    if (line == "GETTIME") {
      con.SendAck();
      con.SendBlock(con.Area("TIME").data(), 6);
      return true;
    }
    if (line == "SETTIME") {
      TakeBlock(con, "TIME", 6);
      return true;
    }
    short bar = 0;
    int elevation = 0;
    // Both numbers must parse, or the line falls through to the checks below. "BAR=29920 500"
    // stores E0 74 F4 01.
    if (std::sscanf(line.c_str(), "BAR=%hd %d", &bar, &elevation) == 2) {
      std::vector<uint8_t>& b = con.Area("BAR");
      b.assign(4, 0);
      PutLe16(b, 0, bar);
      PutLe16(b, 2, elevation);
      ReplyOk(con);
      return true;
    }
    if (line.rfind("SETPER ", 0) == 0) {
      // Writes the same byte that EEBRD reads at 2D, so both commands agree on the interval.
      con.Area("EEPROM")[0x2D] = static_cast<uint8_t>(std::atoi(line.c_str() + 7));
      ReplyOk(con);
      return true;
    }
    if (line == "CLRLOG") {
      con.Archive().clear();
      con.SendAck();
      return true;
    }
    if (line.rfind("PUTRAIN ", 0) == 0) {
      // Changes the year rain inside the LOOP packet, so the next LOOP reply carries the new
      // total.
      PutLe16(con.Area("LOOP"), 54, std::atoi(line.c_str() + 8));
      con.SendAck();
      return true;
    }
    if (line == "EBT") {
      con.SendAck();
      return true;
    }
    return false;
  });
}

}  // namespace console
