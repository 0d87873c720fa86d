// LOOP: current-conditions packets.
#include <cstdlib>

#include "console.h"

namespace console {

void AddLoopFamily(std::vector<Handler>& handlers, Console& c) {
  std::vector<uint8_t>& p = c.Area("LOOP");
  p.assign(99, 0);
  p[0] = 'L'; p[1] = 'O'; p[2] = 'O';
  p[3] = 0;                  // no bar trend yet
  p[4] = 0;                  // packet type
  PutLe16(p, 5, 0);          // next archive record
  PutLe16(p, 7, 29920);      // barometer
  PutLe16(p, 9, 715);        // inside temperature
  p[11] = 45;                // inside humidity
  PutLe16(p, 12, 700);       // outside temperature
  p[14] = 10;                // wind
  p[15] = 8;                 // 10-minute average
  PutLe16(p, 16, 225);       // direction
  for (int i = 18; i < 33; ++i) p[i] = 0xFF;  // extra sensors absent
  p[33] = 50;                // outside humidity
  PutLe16(p, 41, 12);        // rain rate
  p[43] = 34;                // UV
  PutLe16(p, 44, 640);       // solar radiation
  PutLe16(p, 46, 85);        // storm rain
  PutLe16(p, 50, 25);        // day rain
  PutLe16(p, 52, 310);       // month rain
  PutLe16(p, 54, 1520);      // year rain, clicks
  PutLe16(p, 56, 120);       // day ET
  PutLe16(p, 58, 340);       // month ET
  PutLe16(p, 60, 2210);      // year ET
  p[86] = 0;
  PutLe16(p, 87, 780);
  p[89] = 6;
  p[90] = 44;
  PutLe16(p, 91, 612);
  PutLe16(p, 93, 1947);
  p[95] = '\n';
  p[96] = '\r';

  handlers.push_back([](Console& con, const std::string& line) {
    if (line.rfind("LOOP ", 0) != 0) return false;
    int count = std::atoi(line.c_str() + 5);
    con.SendAck();
    std::vector<uint8_t>& packet = con.Area("LOOP");
    for (int i = 0; i < count && i < 100; ++i) con.SendBlock(packet.data(), 97);
    return true;
  });
}

}  // namespace console
