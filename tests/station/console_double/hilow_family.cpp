// HILOWS: the day's highs and lows with their times.
#include "console.h"

namespace console {

void AddHiLowFamily(std::vector<Handler>& handlers, Console& c) {
  std::vector<uint8_t>& b = c.Area("HILOWS");
  b.assign(436, 0xFF);
  PutLe16(b, 0, 30100); PutLe16(b, 2, 29850); PutLe16(b, 12, 915); PutLe16(b, 14, 1620);
  b[16] = 23; PutLe16(b, 17, 1402);                           // high wind
  PutLe16(b, 21, 742); PutLe16(b, 23, 688);                   // inside temperatures
  PutLe16(b, 25, 1530); PutLe16(b, 27, 605);
  b[37] = 52; b[38] = 38; PutLe16(b, 39, 712); PutLe16(b, 41, 1515);  // inside humidity
  PutLe16(b, 47, 541); PutLe16(b, 49, 912);                   // outside temperatures
  PutLe16(b, 51, 610); PutLe16(b, 53, 1437);
  PutLe16(b, 63, 44); PutLe16(b, 65, 55);                     // dew points, whole F
  PutLe16(b, 67, 555); PutLe16(b, 69, 1300);
  PutLe16(b, 79, 38); PutLe16(b, 81, 705);                    // low wind chill
  PutLe16(b, 87, 96); PutLe16(b, 89, 1500);
  PutLe16(b, 103, 812); PutLe16(b, 105, 1245);
  b[111] = 62; PutLe16(b, 112, 1310);
  PutLe16(b, 116, 125); PutLe16(b, 118, 1605);
  b[276] = 31; b[284] = 88; PutLe16(b, 292, 1442); PutLe16(b, 308, 547);  // outside humidity

  handlers.push_back([](Console& con, const std::string& line) {
    if (line != "HILOWS") return false;
    con.SendAck();
    std::vector<uint8_t>& block = con.Area("HILOWS");
    con.SendBlock(block.data(), block.size());
    return true;
  });
}

}  // namespace console
