// DMPAFT: the archive after a time stamp, page by page.
//   TEST ARCHIVE CLEAR
//   TEST ARCHIVE FILL <count> <year> <month> <day> <hour> <minute> <interval>
//   TEST ARCHIVE SET <record> <offset> <hex>
#include <memory>
#include <sstream>

#include "console.h"

namespace console {
namespace {

// Packs the day into the low five bits, the month into the next four and the year above them, so a
// later date gives a larger number and StartDump can compare stamps as integers. 9 June 2011
// becomes 9 + 192 + 5632 = 5833.
int DateStamp(int y, int m, int d) { return d + m * 32 + (y - 2000) * 512; }

bool IsLeap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
int DaysIn(int m, int y) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Most readings vary with n, so a test can tell neighbouring records apart and work out what
// record n should hold. The time is stored as hour * 100 + minute, so 14:30 is 1430.
std::vector<uint8_t> MakeRecord(int n, int y, int mo, int d, int h, int mi) {
  std::vector<uint8_t> r(52, 0);
  PutLe16(r, 0, DateStamp(y, mo, d));
  PutLe16(r, 2, h * 100 + mi);
  PutLe16(r, 4, 600 + n % 50);   // outside temperature
  PutLe16(r, 6, 610 + n % 50);   // high
  PutLe16(r, 8, 590 + n % 50);   // low
  PutLe16(r, 10, n % 7);         // rain clicks
  PutLe16(r, 12, 0);
  PutLe16(r, 14, 29900 + n % 40);
  PutLe16(r, 16, 0);
  PutLe16(r, 18, 0);
  PutLe16(r, 20, 700 + n % 20);  // inside temperature
  r[22] = 40;
  r[23] = static_cast<uint8_t>(50 + n % 40);
  r[24] = static_cast<uint8_t>(n % 12);
  r[25] = static_cast<uint8_t>(n % 12 + 3);
  r[26] = 0;
  r[27] = static_cast<uint8_t>(n % 16);
  for (int i = 28; i < 52; ++i) r[i] = 0xFF;
  return r;
}

// Appends to what is already there and numbers the new records from the current archive size, so
// two fills in a row keep counting. Fields left off the end of the line keep the defaults below.
void Fill(Console& con, std::istringstream& in) {
  int count = 0, y = 2011, mo = 1, d = 1, h = 0, mi = 0, interval = 30;
  in >> count >> y >> mo >> d >> h >> mi >> interval;
  for (int n = 0; n < count; ++n) {
    con.Archive().push_back(MakeRecord(static_cast<int>(con.Archive().size()), y, mo, d, h, mi));
    mi += interval;
    while (mi >= 60) { mi -= 60; ++h; }
    // Carries hours into days, months and years: 23:45 on 31 December plus 30 minutes gives 00:15
    // on 1 January of the next year.
    while (h >= 24) {
      h -= 24;
      if (++d > DaysIn(mo, y)) { d = 1; if (++mo > 12) { mo = 1; ++y; } }
    }
  }
}

struct Dump {
  int first_page = 0;
  int pages = 0;
  int next = 0;
};

void SendPage(Console& con, int page, int sequence) {
  // One sequence byte, five records of 52 bytes and four zero bytes make 265; SendBlock adds the
  // two CRC bytes.
  std::vector<uint8_t> data(265, 0);
  data[0] = static_cast<uint8_t>(sequence);
  for (int slot = 0; slot < 5; ++slot) {
    size_t n = static_cast<size_t>(page) * 5 + static_cast<size_t>(slot);
    uint8_t* at = data.data() + 1 + slot * 52;
    if (n < con.Archive().size())
      for (int i = 0; i < 52; ++i) at[i] = con.Archive()[n][static_cast<size_t>(i)];
    else
      for (int i = 0; i < 52; ++i) at[i] = 0xFF;  // an empty slot
  }
  con.SendBlock(data.data(), data.size());
}

void StartDump(Console& con, const std::vector<uint8_t>& stamps) {
  // A CRC run over data followed by its own CRC, high byte first, comes to zero, so one test
  // covers the whole payload.
  if (Crc(stamps.data(), stamps.size()) != 0) {
    con.SendNak();
    return;
  }
  con.Area("STAMPS").assign(stamps.begin(), stamps.end());  // for tests: what the library sent
  int date = stamps[0] | (stamps[1] << 8), time = stamps[2] | (stamps[3] << 8);
  const auto& records = con.Archive();
  size_t first = records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    int rd = records[i][0] | (records[i][1] << 8), rt = records[i][2] | (records[i][3] << 8);
    // A stamp of zero date and time asks for the whole archive. Otherwise the dump starts at the
    // first record strictly later than the stamp; the scan relies on records being stored in time
    // order.
    if ((date == 0 && time == 0) || rd > date || (rd == date && rt > time)) {
      first = i;
      break;
    }
  }
  auto dump = std::make_shared<Dump>();
  int index = 0;
  if (first < records.size()) {
    // Pages are aligned to five records, so the first may begin with older ones, and index tells
    // the receiver how many to pass over. With 12 records and first = 7, first_page is 1, index is
    // 2 and pages is (12 - 5 + 4) / 5 = 2.
    dump->first_page = static_cast<int>(first / 5);
    index = static_cast<int>(first % 5);
    dump->pages = static_cast<int>((records.size() - static_cast<size_t>(dump->first_page) * 5 + 4) / 5);
  }
  con.SendAck();
  std::vector<uint8_t> reply(4);
  PutLe16(reply, 0, dump->pages);
  PutLe16(reply, 2, index);
  con.SendBlock(reply.data(), reply.size());
  if (dump->pages == 0) return;
  // Each acknowledge from the library asks for one page. The lambda holds the shared Dump, which
  // keeps the position alive after StartDump returns.
  con.SetByteMode([&con, dump](uint8_t byte) {
    if (byte == 0x1B) {  // cancelled
      con.SetByteMode(nullptr);
      return true;
    }
    if (byte != 0x06) return false;
    if (dump->next >= dump->pages) {
      con.SetByteMode(nullptr);
      return true;  // the acknowledge of the last page
    }
    int p = dump->next;
    // Sends the previous page again without advancing next, so the following acknowledge still
    // gets page p.
    if (p > 0 && con.TakeBlockFault(Fault::RepeatPage)) {
      SendPage(con, dump->first_page + p - 1, p - 1);
      return true;
    }
    int sequence = con.TakeBlockFault(Fault::WrongSequence) ? p + 7 : p;
    SendPage(con, dump->first_page + p, sequence);
    ++dump->next;
    return true;
  });
}

}  // namespace

void AddArchiveFamily(std::vector<Handler>& handlers, Console&) {
  handlers.push_back([](Console& con, const std::string& line) {
    if (line.rfind("TEST ARCHIVE", 0) == 0) {
      std::istringstream in(line.substr(12));
      std::string verb;
      in >> verb;
      if (verb == "CLEAR") con.Archive().clear();
      if (verb == "FILL") Fill(con, in);
      // The record number is read as decimal but the offset as hex, and bytes past the end of the
      // 52-byte record are dropped.
      if (verb == "SET") {
        size_t record = 0, offset = 0;
        std::string hex;
        in >> record >> std::hex >> offset >> hex;
        if (record < con.Archive().size())
          for (size_t i = 0; i + 1 < hex.size() && offset + i / 2 < 52; i += 2)
            con.Archive()[record][offset + i / 2] =
                static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
      }
      return true;
    }
    if (line != "DMPAFT") return false;
    con.SendAck();
    con.ExpectPayload(6, [&con](const std::vector<uint8_t>& stamps) { StartDump(con, stamps); });
    return true;
  });
}

}  // namespace console
