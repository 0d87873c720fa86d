// Archive download ("DMPAFT"): every record newer than a start time, page by
// page, and the records handed to the player.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "station/archive_record.h"
#include "station/link.h"
#include "station/units.h"
#include "station/wire.h"
#include "station/zephyrion.h"

namespace zeph {

// DownloadData_Z calls this before it wakes the console and keeps the result as the interval
// passed on with each record it hands out.
int ReadArchiveInterval(bool into_caller_buffer);

namespace {

constexpr int kPageSize = 267;      // sequence, five records, four unused bytes, CRC
// Five records of 52 bytes take 260 bytes and the four unused ones make 264, so slot s of a page
// starts at s x 52 once the sequence byte is cut off.
constexpr int kPageRecords = 264;   // bytes 1..264 kept per page
constexpr int kConsoleRecord = 52;
constexpr int kRepeatsPerPage = 3;  // a console that repeats a page more often loses it

// State shared by the exported calls below. Records are numbered by slot, not by validity:
// page_count 3 with first_index 2 gives 13 slots in records_sent, while valid_count leaves out the
// slots that hold no usable time. pages_held describes the buffer itself, whereas page_count is
// rewritten by a handshake.
struct Download {
  std::unique_ptr<uint8_t[]> pages;  // page p's record bytes at p x 264
  int pages_held = 0;
  int page_count = 0;
  int first_index = 0;
  int records_sent = 0;
  int valid_count = 0;
  int16_t interval = -1;
  uint32_t port_session = 0;  // the download lives as long as the port it came through
  bool alive = false;
} g_download;

// Repeated means the page before the expected one came in again, so the expected one is still due.
// Dropped means the expected page is given up.
enum class Page { Good, Dropped, Repeated };

// Leaves the page count and the first slot in g_download and returns with the console waiting: the
// caller must answer with kAck to start the pages or kEscape to cancel. Three unanswered commands
// end it at once, while refused stamps or a bad reply start a new attempt, up to three.
bool Handshake(uint16_t date_stamp, uint16_t time_stamp) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool acked = false;
    for (int send = 0; send < 3 && !acked; ++send) {
      // Bytes left from earlier traffic could otherwise be taken for the answer to this command.
      ClearReceiveBuffer();
      SendText("DMPAFT\n");
      acked = WaitForAck() != 0;
    }
    if (!acked) return false;
    // The checksum restarts here so that it covers the two stamps and nothing sent before them.
    ClearCrc();
    SendWordWithCrc(date_stamp);
    SendWordWithCrc(time_stamp);
    SendCrc();
    SaveCommTimeouts();
    SelectCommTimeouts(1);
    bool stamps_taken = WaitForAck() != 0;
    // Restored before the result is looked at, so that both the retry and the reply below run with
    // the caller's timeouts.
    RestoreCommTimeouts();
    if (!stamps_taken) {
      SendByte(kEscape);
      continue;
    }
    // Six bytes are two little-endian words, the page count and the first slot, followed by the
    // CRC.
    if (ReadBlockWithCrc(6) == 0) {
      g_download.page_count = LeU16(ReceiveBuffer());
      g_download.first_index = LeU16(ReceiveBuffer() + 2);
      return true;
    }
    g_download.page_count = g_download.first_index = 0;
  }
  return false;
}

// The pause lets the rest of a broken page arrive before the buffer is emptied; otherwise its tail
// would be read as the start of the next page.
Page DropAfterPause() {
  DelayMs(250);
  ClearReceiveBuffer();
  return Page::Dropped;
}

// Writes to store only for a good page. The CRC runs over all 267 bytes, the two CRC bytes
// included, so an intact page leaves zero.
Page ReceivePage(int p, uint8_t* store) {
  uint8_t page[kPageSize];
  ClearCrc();
  for (int i = 0; i < kPageSize; ++i) {
    int byte = ReadByte();
    if (byte < 0) return DropAfterPause();
    page[i] = static_cast<uint8_t>(byte);
    UpdateCrc(page[i]);
  }
  if (Link().crc != 0) return DropAfterPause();
  // The sequence is one byte and wraps: page 256 carries 0, and so does its repeat while page 257
  // is expected. Page 0 has no predecessor, and without the p > 0 test a sequence of 255 would
  // pass for its repeat.
  if (p > 0 && page[0] == static_cast<uint8_t>(p - 1)) return Page::Repeated;
  if (page[0] != static_cast<uint8_t>(p)) return DropAfterPause();
  std::memcpy(store, page + 1, kPageRecords);
  return Page::Good;
}

// Acknowledges dropped pages as well as good ones, so a damaged page is not asked for again and
// its slots stay empty.
void ReceivePages() {
  int p = 0, repeats = 0;
  while (p < g_download.page_count) {
    uint8_t* store = g_download.pages.get() + static_cast<size_t>(p) * kPageRecords;
    Page result = ReceivePage(p, store);
    SendByte(kAck);
    // Three repeats are passed over while p stands still; a fourth falls through, and page p is
    // marked empty.
    if (result == Page::Repeated && ++repeats <= kRepeatsPerPage) continue;  // page p comes next
    if (result != Page::Good) std::memset(store, 0xFF, kPageRecords);        // empty slots, never counted
    repeats = 0;
    ++p;
  }
}

// Slots of page 0 before first_index are skipped because they lie before the requested records. A
// time of 1430 gives hour 14 and counts, while an empty slot reads 0xFFFF, which is -1, and does
// not.
int CountValid() {
  int valid = 0;
  for (int p = 0; p < g_download.pages_held; ++p) {
    for (int slot = p == 0 ? g_download.first_index : 0; slot < 5; ++slot) {
      const uint8_t* r = g_download.pages.get() + static_cast<size_t>(p) * kPageRecords + slot * kConsoleRecord;
      int16_t time = LeS16(r + 2);
      if (time >= 0 && time / 100 <= 24) ++valid;
    }
  }
  return valid;
}

}  // namespace
}  // namespace zeph

using namespace zeph;

extern "C" {

// Returns the number of valid records, 0 when nothing is newer, or kNoConsole or kNoBuffer. A
// start year before 2000 leaves both stamps at zero, the same request that
// GetMemoryArchiveRecordCount_Z makes.
int32_t ZEPH_CALL DownloadData_Z(StationTime start) {
  g_download.valid_count = 0;
  g_download.interval = static_cast<int16_t>(ReadArchiveInterval(true));
  if (!WakeUpConsole()) return kNoConsole;
  uint16_t date_stamp = 0, time_stamp = 0;
  if (start.year >= 2000) {
    int day = start.day, hour = start.hour;
    if (hour == 24) {  // midnight at the end of a day is the start of the next day number
      hour = 0;
      ++day;
    }
    // 15 June 2011 packs to 15 + 192 + 5632 = 5839. A day of 32, from 24:00 on 31 July, carries
    // into the month and gives 256, between 31 July (255) and 1 August (257), so the order holds.
    date_stamp = static_cast<uint16_t>(day + start.month * 32 + (start.year - 2000) * 512);
    time_stamp = static_cast<uint16_t>(hour * 100 + start.minute);
  }
  if (!Handshake(date_stamp, time_stamp)) return kNoConsole;
  // The new download replaces the old one whatever follows.
  g_download.alive = false;
  g_download.pages.reset();
  g_download.pages_held = 0;
  if (g_download.page_count == 0) return 0;  // nothing newer
  g_download.records_sent = g_download.page_count * 5 - g_download.first_index;
  size_t size = static_cast<size_t>(g_download.page_count) * kPageRecords;
  // The nothrow form gives null instead of an exception, which must not leave a C interface.
  g_download.pages.reset(new (std::nothrow) uint8_t[size]);
  if (!g_download.pages) {
    SendByte(kEscape);  // the console cancels the dump
    return kNoBuffer;
  }
  std::memset(g_download.pages.get(), 0xFF, size);
  g_download.pages_held = g_download.page_count;
  g_download.port_session = Link().session;
  g_download.alive = true;
  // Emptied before the acknowledgement, since the console starts sending after it and a later
  // clear could lose the first page's bytes.
  ClearReceiveBuffer();
  SendByte(kAck);
  ReceivePages();
  g_download.valid_count = CountValid();
  return g_download.valid_count;
}

int16_t ZEPH_CALL GetNumberOfArchiveRecords_Z() { return static_cast<int16_t>(g_download.valid_count); }

// Slot n counts from the start of page 0: index 4 with first_index 2 is n = 6, page 1, slot 1, at
// byte 264 + 52 = 316. On failure out is left untouched.
int16_t ZEPH_CALL GetArchiveRecord_Z(PlayerArchiveRecord* out, int16_t index) {
  bool alive = g_download.alive && g_download.port_session == Link().session && Link().port;
  int n = index + g_download.first_index;
  if (!out || !alive || index < 0 || index >= g_download.records_sent || n / 5 >= g_download.pages_held)
    return kFailed;
  ArchiveRecord r;
  r.Clear();
  // The getters below convert by this shared setting, so it is brought up to date first; it keeps
  // these values after the call.
  RecordUnits& units = RecordDisplayUnits();
  units.temperature = Units().temperature;
  units.rain = Units().rain;
  units.barometer = Units().barometer;
  units.wind = Units().wind;
  const uint8_t* console = g_download.pages.get() + static_cast<size_t>(n / 5) * kPageRecords + (n % 5) * kConsoleRecord;
  RecordFromConsole(console, RainGauge().model, g_download.interval, r);

  std::memset(out, 0, sizeof *out);
  out->year = r.year;
  out->month = r.month;
  out->day = r.day;
  out->minutes = r.minutes;
  r.FormatDate(out->date_text, sizeof out->date_text);
  r.FormatTime(out->time_text, sizeof out->time_text);
  // A missing temperature arrives here as kNoValue, not as zero.
  out->heat_index = static_cast<float>(r.HeatIndex());
  out->wind_chill = static_cast<float>(r.WindChill());
  out->hi_outside_temp = static_cast<float>(r.HiOutsideTemp());
  out->low_outside_temp = static_cast<float>(r.LowOutsideTemp());
  out->dew_point = static_cast<float>(r.DewPoint());
  out->wind_speed = static_cast<float>(r.WindSpeed());
  out->wind_direction = static_cast<float>(r.WindDirIndex());
  r.WindDirStr(out->wind_direction_text, sizeof out->wind_direction_text);
  out->hi_wind_speed = static_cast<float>(r.HiWindSpeed());
  out->rain = static_cast<float>(r.Rain());
  out->barometer = static_cast<float>(r.Barometer());
  out->inside_temp = static_cast<float>(r.InsideTemp());
  out->outside_temp = static_cast<float>(r.TempOut());
  out->inside_hum = static_cast<float>(r.InsideHumidity());
  out->outside_hum = static_cast<float>(r.OutsideHum());
  out->archive_interval = g_download.interval;
  return kOk;
}

int16_t ZEPH_CALL GetMemoryArchiveRecordCount_Z() {
  if (!WakeUpConsole()) return 2;
  bool ok = Handshake(0, 0);
  SendByte(kEscape);  // only the counts were wanted
  if (!ok) return 2;
  g_download.records_sent = g_download.page_count * 5 - g_download.first_index;
  return static_cast<int16_t>(g_download.records_sent);
}

}  // extern "C"
