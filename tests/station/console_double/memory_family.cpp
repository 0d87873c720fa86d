// EEBRD and EEBWR: reads and writes of the console's configuration memory
// (alarm thresholds at 0x52, calibration offsets at 0x32, archive interval at 0x2D).
#include <cstdio>

#include "console.h"

namespace console {

void ResetAlarmBlock(std::vector<uint8_t>& e) {
  uint8_t* a = e.data() + 0x52;
  for (int i = 0; i < 93; ++i) a[i] = 0xFF;
  a[0] = a[1] = 0;
  a[4] = a[5] = 0;  // complement of the cleared time alarm
  a[83] = a[84] = 0;
  a[89] = 0xFF; a[90] = 0x7F;
  a[91] = 0xFF; a[92] = 0x7F;
  for (int i = 67; i < 83; ++i) a[i] = static_cast<uint8_t>(i);  // fields the library carries
}

void AddMemoryFamily(std::vector<Handler>& handlers, Console& c) {
  std::vector<uint8_t>& e = c.Area("EEPROM");
  e.assign(4096, 0);
  e[0x2D] = 30;  // archive interval, minutes
  uint8_t* cal = e.data() + 0x32;
  cal[0] = 5;      // inside temperature offset, tenths F
  cal[2] = 0xF6;   // outside temperature offset -10
  cal[18] = 2;     // inside humidity offset
  cal[19] = 0xFD;  // outside humidity offset -3
  for (int i = 20; i < 27; ++i) cal[i] = static_cast<uint8_t>(0x40 + i);
  ResetAlarmBlock(e);

  handlers.push_back([](Console& con, const std::string& line) {
    unsigned address = 0, size = 0;
    bool read = std::sscanf(line.c_str(), "EEBRD %X %X", &address, &size) == 2;
    bool write = !read && std::sscanf(line.c_str(), "EEBWR %X %X", &address, &size) == 2;
    if (!read && !write) return false;
    std::vector<uint8_t>& mem = con.Area("EEPROM");
    if (address + size > mem.size() || size == 0) {
      con.SendNak();
      return true;
    }
    con.SendAck();
    if (read) {
      con.SendBlock(mem.data() + address, size);
      return true;
    }
    con.ExpectPayload(size + 2, [&con, address, size](const std::vector<uint8_t>& data) {
      if (Crc(data.data(), data.size()) != 0) {
        con.SendNak();
        return;
      }
      std::vector<uint8_t>& m = con.Area("EEPROM");
      for (unsigned i = 0; i < size; ++i) m[address + i] = data[i];
      con.SendAck();
    });
    return true;
  });
}

}  // namespace console
