// Archive records on disk: one file per calendar month ("2011-06.DAT"), a
// 272-byte header with a per-day index, then 24-byte records. All records of
// all files are numbered by one global index in date order.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "station/archive_record.h"
#include "station/date_time.h"
#include "station/lists.h"

namespace zeph {

#pragma pack(push, 1)
// Read and written as raw bytes, so the members are the disk format: 24 bytes, then 31 days of 8
// bytes, 272 together. Packing keeps the compiler from adding gaps.
struct ArchiveFileHeader {
  struct Day {
    int16_t count;
    uint8_t reserved[2];
    // Has a meaning only while count is above zero.
    int32_t first;  // file record number of the day's first record
  };
  char id[7];  // "NDAT1.0"
  uint8_t reserved0[7];
  uint8_t version;  // 1
  uint8_t reserved1[5];
  // Also the number of the file record that would come next at the end.
  int32_t record_count;
  Day days[31];

  void Init();
  int64_t Read(pf::File& file);
  int64_t Write(pf::File& file) const;
};
#pragma pack(pop)
// A changed member that shifts the layout stops the build here instead of misreading existing
// files.
static_assert(sizeof(ArchiveFileHeader) == 272, "archive file header is 272 bytes");
static_assert(offsetof(ArchiveFileHeader, record_count) == 20, "ArchiveFileHeader");
static_assert(offsetof(ArchiveFileHeader, days) == 24, "ArchiveFileHeader");

constexpr int kStoredRecordSize = 24;  // bytes 4..27 of an ArchiveRecord
// A scan stops at this many files, and AddMonthFile refuses a further month.
constexpr int kMaxMonthFiles = 300;

// Not copyable, because two objects holding the same file would each write their own header over
// it on closing.
class ArchiveFileStore {
 public:
  // An inclusive range of global indexes. Both are -1 for a month just added, and last is first -
  // 1 for an empty file found by a scan.
  struct FileEntry {
    int32_t first_index, last_index;
    int16_t year, month;
  };

  ArchiveFileStore();
  ~ArchiveFileStore();
  ArchiveFileStore(const ArchiveFileStore&) = delete;
  ArchiveFileStore& operator=(const ArchiveFileStore&) = delete;

  int32_t Open(const std::string& folder, const std::string& extension);
  int32_t Reset();
  int32_t ScanFolder();
  int32_t OpenMonthFile(const std::string& name);
  int32_t SelectFileForIndex(int32_t global_index);
  int32_t CloseFile();
  int32_t AddMonthFile(const ArchiveRecord& record);
  int32_t AppendRecord(const ArchiveRecord& record);
  int32_t ReadRecord(ArchiveRecord& record, int32_t global_index);
  // Depends on the position left by ReadRecord, LocateDay or SeekRecord, so another access in
  // between changes what comes next.
  int32_t ReadNextRecord(ArchiveRecord& record);
  int32_t SeekRecord(int32_t file_record);
  int32_t LocateDay(int month, int day, int year);
  int32_t UpdateLatestTime();
  static int32_t IsArchiveFileName(const char* text);

  int32_t TotalRecords() const { return total_; }
  int FileCount() const { return files_; }
  const FileEntry& Entry(int i) const { return table_[i]; }
  const ArchiveFileHeader& Header() const { return header_; }
  // Holds the value from the last UpdateLatestTime call; an append does not refresh it.
  const DateTime& LatestTime() const { return latest_; }
  const DateKeyList& DaysWithRecords() const { return days_; }

 private:
  std::string MonthFileName(int year, int month) const;
  int FindMonth(int year, int month) const;
  int DayOfFileRecord(int32_t file_record) const;
  void FillFromFile(ArchiveRecord& r, int32_t file_record) const;
  bool MoveRecords(int32_t from, int32_t count, int32_t by);

  // The open file's header, ahead of the copy on disk after an append.
  ArchiveFileHeader header_{};
  FileEntry table_[kMaxMonthFiles] = {};
  std::string folder_;
  std::string extension_ = "DAT";
  int32_t total_ = 0;
  pf::File file_;
  // Row of the open file in table_, or -1 when no row is tied to it.
  int current_ = -1;
  int files_ = 0;
  DateTime latest_;
  DateKeyList days_{100, 100};
};

}  // namespace zeph
