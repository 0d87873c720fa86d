/*
 * Appends records to a store kept as one file per month in a scratch folder, then finds them again
 * by global index, by day or by reading on. The global index runs through the month files in date
 * order, so a record added to an early month shifts the indexes of the later ones. Some tests open
 * a second store on the same folder, which can only know what reached the disk. Since a store
 * takes its file list from the folder, the fixture empties the folder before each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "station/archive_file_store.h"

namespace zeph {
namespace {

class ArchiveFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("PV_TEST_TMP");
    // The line number of the running test goes into the name to keep the tests' folders apart. A
    // folder may remain from an earlier run, and old month files in it would shift the indexes, so
    // they are removed below.
    std::string host = std::string(tmp ? tmp : "/tmp") + "/months" +
                       std::to_string(::testing::UnitTest::GetInstance()->random_seed() +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->line());
    folder_ = pf::FromHostPath(host);
    pf::CreateFolder(pf::FromHostPath(std::string(tmp ? tmp : "/tmp")));
    pf::CreateFolder(folder_);
    for (const std::string& name : pf::ListFolder(folder_, "*")) pf::RemoveFile(pf::PathJoin(folder_, name));
  }
  // Clear comes first so that the fields not set here have a defined value. Dates aren't checked,
  // which lets a test pass month 13 or day 0.
  static ArchiveRecord Record(int year, int month, int day, int minutes, int16_t temp = 700) {
    ArchiveRecord r;
    r.Clear();
    r.year = static_cast<int16_t>(year);
    r.month = static_cast<uint8_t>(month);
    r.day = static_cast<uint8_t>(day);
    r.minutes = static_cast<int16_t>(minutes);
    r.outside_temp = temp;
    r.interval = 30;
    return r;
  }
  std::string folder_;
};

TEST_F(ArchiveFileStoreTest, EmptyFolderThenFirstRecordCreatesTheMonthFile) {
  ArchiveFileStore store;
  // -2 reports that no month file was found, yet the store is open and the append below creates
  // the first one.
  EXPECT_EQ(store.Open(folder_, "DAT"), -2);
  EXPECT_EQ(store.UpdateLatestTime(), 0);
  EXPECT_EQ(store.LatestTime().year, 1900);
  EXPECT_EQ(store.LatestTime().month, 1);
  EXPECT_EQ(store.LatestTime().minutes, 0);
  ASSERT_EQ(store.AppendRecord(Record(2011, 6, 3, 60)), 0);
  EXPECT_EQ(store.Entry(0).first_index, 0);
  EXPECT_EQ(store.Entry(0).last_index, 0);
  // The file is closed before its bytes are read, so that what was appended is on disk.
  store.CloseFile();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pf::ReadWholeFile(pf::PathJoin(folder_, "2011-06.DAT"), bytes));
  ASSERT_EQ(bytes.size(), 272u + 24u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "NDAT1.0");
  EXPECT_EQ(bytes[14], 1);
  EXPECT_EQ(bytes[20], 1);           // one record
  // Day entries start at byte 24 and take 8 bytes each, so day 3 is at 40. Thirty-one of them end
  // at byte 272, where the records begin.
  EXPECT_EQ(bytes[24 + 2 * 8], 1);   // day 3 holds it
  EXPECT_EQ(bytes[272], 60);         // minutes of the day lead the stored record
  EXPECT_EQ(ArchiveFileStore::IsArchiveFileName("2011-6.DAT"), 0);
  EXPECT_EQ(ArchiveFileStore::IsArchiveFileName("2011-06.DAT"), 1);
}

TEST_F(ArchiveFileStoreTest, GlobalIndexAcrossMonthsAndRereadAfterAScan) {
  {
    // This store goes out of scope before the next one opens the folder, so the second reads
    // everything from the files.
    ArchiveFileStore store;
    store.Open(folder_, "DAT");
    // Four records a day: day 20 has 0 to 3, day 21 has 4 to 7 and day 22 has 8 and 9. With 1 June
    // that makes the four days counted below.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(store.AppendRecord(Record(2011, 5, 20 + i / 4, i * 30)), 0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(store.AppendRecord(Record(2011, 6, 1, i * 30, static_cast<int16_t>(800 + i))), 0);
  }
  ArchiveFileStore store;
  ASSERT_EQ(store.Open(folder_, "DAT"), 0);
  ASSERT_EQ(store.FileCount(), 2);
  EXPECT_EQ(store.TotalRecords(), 14);
  EXPECT_EQ(store.Entry(0).first_index, 0);
  EXPECT_EQ(store.Entry(0).last_index, 9);
  EXPECT_EQ(store.Entry(1).first_index, 10);
  EXPECT_EQ(store.Entry(1).last_index, 13);
  ArchiveRecord r;
  // May takes indexes 0 to 9, so 12 is the third June record, with i = 2: minutes 60 and
  // temperature 802.
  ASSERT_EQ(store.ReadRecord(r, 12), 0);
  EXPECT_EQ(r.month, 6);
  EXPECT_EQ(r.day, 1);
  EXPECT_EQ(r.minutes, 60);
  EXPECT_EQ(r.outside_temp, 802);
  ASSERT_EQ(store.ReadRecord(r, 5), 0);
  EXPECT_EQ(r.month, 5);
  EXPECT_EQ(r.day, 21);
  EXPECT_EQ(store.DaysWithRecords().Count(), 4);
  ASSERT_EQ(store.UpdateLatestTime(), 0);
  EXPECT_EQ(store.LatestTime().month, 6);
  EXPECT_EQ(store.LatestTime().minutes, 90);
  // The results tell two cases apart: -2 when the month has a file but the day has no records, -5
  // when the month has no file.
  EXPECT_EQ(store.LocateDay(6, 9, 2011), -2);
  EXPECT_EQ(store.LocateDay(7, 1, 2011), -5);
  ASSERT_EQ(store.ReadRecord(r, 99), -1);
}

TEST_F(ArchiveFileStoreTest, DayIndexAndLocateDay) {
  ArchiveFileStore store;
  store.Open(folder_, "DAT");
  for (int i = 0; i < 3; ++i) store.AppendRecord(Record(2011, 6, 3, i));
  store.AppendRecord(Record(2011, 6, 4, 0));
  EXPECT_EQ(store.Header().days[2].count, 3);
  EXPECT_EQ(store.Header().days[2].first, 0);
  EXPECT_EQ(store.Header().days[3].count, 1);
  EXPECT_EQ(store.Header().days[3].first, 3);
  EXPECT_EQ(store.LocateDay(6, 4, 2011), store.Entry(0).first_index + 3);
  ArchiveRecord r;
  // LocateDay also sets the place to read on from, so the first read gives the 4 June record and
  // the next one finds the end.
  EXPECT_EQ(store.ReadNextRecord(r), 0);
  EXPECT_EQ(r.day, 4);
  EXPECT_EQ(store.ReadNextRecord(r), -2);
}

TEST_F(ArchiveFileStoreTest, RecordsOutOfOrderKeepTheirOwnDateAndACorrectIndex) {
  ArchiveFileStore store;
  store.Open(folder_, "DAT");
  ASSERT_EQ(store.AppendRecord(Record(2011, 6, 4, 10)), 0);
  ASSERT_EQ(store.AppendRecord(Record(2011, 6, 3, 20)), 0);  // an earlier day after a later one
  // May gets its file after June but must come before it in the list, which moves the June records
  // up by one index.
  ASSERT_EQ(store.AppendRecord(Record(2011, 5, 31, 30)), 0);  // an earlier month after a later one
  ASSERT_EQ(store.AppendRecord(Record(2011, 6, 4, 40)), 0);
  EXPECT_EQ(store.TotalRecords(), 4);
  ASSERT_EQ(store.FileCount(), 2);
  struct Want { int month, day, minutes; } want[] = {{5, 31, 30}, {6, 3, 20}, {6, 4, 10}, {6, 4, 40}};
  for (int g = 0; g < 4; ++g) {
    ArchiveRecord r;
    ASSERT_EQ(store.ReadRecord(r, g), 0) << g;
    EXPECT_EQ(r.month, want[g].month) << g;
    EXPECT_EQ(r.day, want[g].day) << g;
    EXPECT_EQ(r.minutes, want[g].minutes) << g;
  }
  // One May record and the one of 3 June come first, so 4 June starts at 2. Its own two records
  // keep the order in which they were added.
  EXPECT_EQ(store.LocateDay(6, 4, 2011), 2);
  store.CloseFile();
  ArchiveFileStore again;  // and so on disk
  ASSERT_EQ(again.Open(folder_, "DAT"), 0);
  ArchiveRecord r;
  ASSERT_EQ(again.ReadRecord(r, 1), 0);
  EXPECT_EQ(r.day, 3);
  EXPECT_EQ(r.minutes, 20);
}

TEST_F(ArchiveFileStoreTest, RefusesBadDatesAndSkipsForeignNames) {
  ArchiveFileStore store;
  EXPECT_EQ(store.Open(std::string(100, 'x'), "DAT"), -1);
  store.Open(folder_, "DAT");
  EXPECT_EQ(store.AppendRecord(Record(2011, 13, 1, 0)), -1);
  EXPECT_EQ(store.AppendRecord(Record(2011, 6, 0, 0)), -1);
  // The first name fails because its month has one digit. The second is well formed, but 5 bytes
  // can't hold the 272-byte header. The scan passes over both without reporting an error.
  ASSERT_TRUE(pf::WriteWholeFile(pf::PathJoin(folder_, "2011-6.DAT"), "x", 1));
  ASSERT_TRUE(pf::WriteWholeFile(pf::PathJoin(folder_, "2011-07.DAT"), "short", 5));  // header cut short
  EXPECT_EQ(store.ScanFolder(), 0);
  EXPECT_EQ(store.FileCount(), 0);
}

}  // namespace
}  // namespace zeph
