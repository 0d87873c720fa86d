#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "station/console/support/console_client.h"
#include "station/zephyrion.h"

namespace zeph_test {
namespace {

class ArchiveDownloadTest : public ConsoleTest {
 protected:
  // 30-minute records from 00:00 on the given day.
  void Fill(int count, int y, int m, int d, int h = 0, int mi = 0, int interval = 30) {
    Test("ARCHIVE FILL " + std::to_string(count) + " " + std::to_string(y) + " " + std::to_string(m) +
         " " + std::to_string(d) + " " + std::to_string(h) + " " + std::to_string(mi) + " " +
         std::to_string(interval));
  }
  PlayerArchiveRecord Record(int i) {
    PlayerArchiveRecord r;
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(GetArchiveRecord_Z(&r, static_cast<int16_t>(i)), 0) << i;
    return r;
  }
};

TEST_F(ArchiveDownloadTest, StampsOnTheWire) {
  struct Case { StationTime start; std::vector<uint8_t> stamps; } cases[] = {
      {{59, 23, 31, 12, 2010}, {0x9F, 0x15, 0x37, 0x09}},           // 5535, 2359
      {{0, 24, 10, 5, 2011}, {0xAB, 0x16, 0x00, 0x00}},              // day 11 at 0:00
      {{30, 12, 1, 1, 1999}, {0x00, 0x00, 0x00, 0x00}}};             // everything
  for (const Case& c : cases) {
    DownloadData_Z(c.start);
    std::vector<uint8_t> sent = Peek("STAMPS", 0, 6);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 4), c.stamps);
  }
}

TEST_F(ArchiveDownloadTest, RecordsAfterAStartTimeAcrossMonthAndYear) {
  Fill(40, 2010, 12, 31, 12, 0);  // 12:00 on 31 December to 7:30 on 1 January
  StationTime start{30, 20, 31, 12, 2010};
  // The first newer record is number 18 (21:00): page 3, index 3.
  EXPECT_EQ(DownloadData_Z(start), 22);
  EXPECT_EQ(GetNumberOfArchiveRecords_Z(), 22);
  PlayerArchiveRecord first = Record(0);
  EXPECT_EQ(first.year, 2010);
  EXPECT_EQ(first.month, 12);
  EXPECT_EQ(first.day, 31);
  EXPECT_EQ(first.minutes, 21 * 60);
  EXPECT_STREQ(first.date_text, "12-31-10");
  EXPECT_STREQ(first.time_text, " 9:00p");
  EXPECT_EQ(first.archive_interval, 30);
  PlayerArchiveRecord later = Record(7);  // 0:30 on 1 January 2011
  EXPECT_EQ(later.year, 2011);
  EXPECT_EQ(later.month, 1);
  EXPECT_EQ(later.day, 1);
  EXPECT_STREQ(later.date_text, " 1-01-11");
  EXPECT_STREQ(later.time_text, "12:30a");
  EXPECT_NEAR(later.outside_temp, (600 + 25) / 10.0, 1e-4);
  EXPECT_NEAR(later.barometer, (29900 + 25) / 1000.0, 1e-4);
  PlayerArchiveRecord r;
  EXPECT_EQ(GetArchiveRecord_Z(&r, 22), -1);  // the last page's empty slots are not records
  EXPECT_EQ(GetArchiveRecord_Z(&r, -1), -1);
  EXPECT_EQ(GetMemoryArchiveRecordCount_Z(), 40);
}

TEST_F(ArchiveDownloadTest, NothingNewerAndConsoleClockSetBack) {
  Fill(10, 2011, 6, 9, 0, 0);
  StationTime late{0, 12, 9, 6, 2011};
  Log();
  EXPECT_EQ(DownloadData_Z(late), 0);
  EXPECT_EQ(Log(), "EEBRD 2D 1|DMPAFT");  // and no page acknowledged
  // The console clock went back a day: new records carry earlier stamps than the old ones.
  Fill(5, 2011, 6, 8, 3, 0);
  StationTime morning{0, 2, 8, 6, 2011};
  EXPECT_EQ(DownloadData_Z(morning), 15);  // everything from the first stamp after the start
}

TEST_F(ArchiveDownloadTest, ConvertedRecordFieldsAndCalm) {
  Fill(5, 2011, 6, 9);
  Test("ARCHIVE SET 0 17 FF");      // outside humidity 255
  Test("ARCHIVE SET 0 18 00050000FF");  // average 0, high 5, -, direction none
  Test("ARCHIVE SET 1 1B 03");      // direction ENE
  Test("ARCHIVE SET 2 2 FFFF");     // an empty slot
  EXPECT_EQ(DownloadData_Z(StationTime{0, 0, 1, 1, 1999}), 4);
  PlayerArchiveRecord r = Record(0);
  EXPECT_EQ(r.outside_hum, 0.0f);
  EXPECT_EQ(r.dew_point, -32768.0f);
  EXPECT_STREQ(r.wind_direction_text, "---");  // calm
  EXPECT_FLOAT_EQ(r.wind_direction, 0.0f);
  r = Record(1);
  EXPECT_STREQ(r.wind_direction_text, "ENE");
  EXPECT_NEAR(r.rain, 0.01, 1e-6);
  const uint8_t metric[5] = {1, 1, 2, 2, 0};
  SetUnits_Z(metric);
  r = Record(1);
  EXPECT_NEAR(r.outside_temp, (601 - 320) * 5 / 90.0, 1e-4);
  EXPECT_NEAR(r.rain, 0.254, 1e-5);
  EXPECT_NEAR(r.wind_speed, 1.609344, 1e-5);
  EXPECT_NEAR(r.barometer, 29901 * 0.033864, 1e-2);
}

TEST_F(ArchiveDownloadTest, DroppedRepeatedAndOutOfSequencePages) {
  Fill(20, 2011, 6, 9);  // four pages
  StationTime all{0, 0, 1, 1, 1999};
  Fault("crc", 0, 3);  // blocks: interval, reply, pages 0 and 1: page 1 goes bad
  EXPECT_EQ(DownloadData_Z(all), 15);  // its records are not counted as valid
  PlayerArchiveRecord r;
  ASSERT_EQ(GetArchiveRecord_Z(&r, 5), 0);
  EXPECT_EQ(r.minutes, -1);  // an empty slot, not a stale record
  EXPECT_EQ(Record(10).minutes, 10 * 30);

  Fault("repeat", 0, 1);  // the console sends page 0 again in place of page 1
  EXPECT_EQ(DownloadData_Z(all), 20);  // and the later pages still arrive
  EXPECT_EQ(Record(19).minutes, 19 * 30);

  Fault("sequence", 0, 2);
  EXPECT_EQ(DownloadData_Z(all), 15);
  Fault("cut", 100, 3);
  EXPECT_EQ(DownloadData_Z(all), 15);
  EXPECT_EQ(DownloadData_Z(all), 20);  // and the link recovers
}

TEST_F(ArchiveDownloadTest, HandshakeFailuresAndTheDownloadsLife) {
  Fill(5, 2011, 6, 9);
  StationTime all{0, 0, 1, 1, 1999};
  Test("MUTE");
  EXPECT_EQ(DownloadData_Z(all), -101);
  EXPECT_EQ(GetMemoryArchiveRecordCount_Z(), 2);
  Test("UNMUTE");
  Fault("nak", 0, 1);  // the stamps are refused once: the next attempt succeeds
  EXPECT_EQ(DownloadData_Z(all), 5);
  EXPECT_EQ(Record(4).minutes, 120);
  ASSERT_EQ(CloseCommPort_Z(), 0);
  PlayerArchiveRecord r;
  EXPECT_EQ(GetArchiveRecord_Z(&r, 0), -1);  // the download ended with the port
  ASSERT_EQ(OpenCommPort_Z(static_cast<int16_t>(ConsolePort()), 19200), 0);
  EXPECT_EQ(GetArchiveRecord_Z(&r, 0), -1);
}

}  // namespace
}  // namespace zeph_test
