/*
 * Keeps archive records in one file per month and finds them by a number that runs across the
 * files. A scan of the folder builds a table of number ranges from the file headers; a read picks
 * the file by that table and then the record by its offset, and an append inserts the record into
 * its day's group and shifts the ranges behind it. One file is open at a time, with its header
 * held in memory and current_ naming its table row. Header changes reach the disk when the file is
 * closed, which happens on switching months, on a reset and on destruction.
 */
#include "station/archive_file_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zeph {

// Zero counts mark every day as empty. The id fills its seven bytes without a terminator, so it
// cannot be used as a C string.
void ArchiveFileHeader::Init() {
  std::memset(this, 0, sizeof *this);
  std::memcpy(id, "NDAT1.0", 7);
  version = 1;
}

// Returns the bytes read, which may be fewer than the header for a short file; the caller has to
// compare.
int64_t ArchiveFileHeader::Read(pf::File& file) {
  if (!file.Seek(0)) return -1;
  return file.Read(this, sizeof *this);
}

// Moves the file position to the end of the header, so a record access after it needs its own
// seek.
int64_t ArchiveFileHeader::Write(pf::File& file) const {
  if (!file.Seek(0)) return -1;
  return file.Write(this, sizeof *this);
}

ArchiveFileStore::ArchiveFileStore() { header_.Init(); }

ArchiveFileStore::~ArchiveFileStore() { CloseFile(); }

// A result of -2, no month files found, still leaves the folder set, and AppendRecord can then
// create the first file. A refused text leaves the folder in use as it was.
int32_t ArchiveFileStore::Open(const std::string& folder, const std::string& extension) {
  // A cut path would name another folder: refuse texts that do not fit.
  if (folder.size() > 99 || extension.size() > 7) return -1;
  folder_ = folder;
  extension_ = extension;
  return ScanFolder();
}

// The file is closed first because that writes its header back. Old table rows stay in memory but
// lie beyond files_ and are not looked at.
int32_t ArchiveFileStore::Reset() {
  CloseFile();
  files_ = 0;
  total_ = 0;
  days_.Reset();
  return 0;
}

// Accepts names that begin like "2011-06."; what follows the dot is left to the folder pattern,
// and the month's range is not checked. The length test keeps t[7] inside the text.
int32_t ArchiveFileStore::IsArchiveFileName(const char* t) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!t || std::strlen(t) < 8) return 0;
  return digit(t[0]) && digit(t[1]) && digit(t[2]) && digit(t[3]) && t[4] == '-' && digit(t[5]) &&
                 digit(t[6]) && t[7] == '.'
             ? 1
             : 0;
}

int32_t ArchiveFileStore::ScanFolder() {
  Reset();
  std::vector<std::string> found = pf::ListFolder(folder_, "*." + extension_);
  if (found.empty()) return -2;
  StringList names(2, 20);
  for (const std::string& name : found)
    if (IsArchiveFileName(name.c_str()) && names.Append(name.c_str()) != 0) return -1;
  if (names.Count() == 0) return -2;
  // The running total below gives numbers in date order only if the files come in that order,
  // which year-first names with fixed digits do when sorted as text.
  names.Sort();
  for (int i = 0; i < names.Count() && files_ < kMaxMonthFiles; ++i) {
    const char* name = names.At(i);
    // A file that cannot be opened takes no table row and no numbers.
    if (OpenMonthFile(name) != 0) continue;
    FileEntry& e = table_[files_];
    e.first_index = total_;
    // With 40 records before it, a file of 30 covers 40 to 69. An empty one covers 40 to 39, a
    // range that no index falls into.
    e.last_index = total_ + header_.record_count - 1;
    e.year = static_cast<int16_t>(std::atoi(name));
    e.month = static_cast<int16_t>(std::atoi(name + 5));
    current_ = files_++;
    total_ += header_.record_count;
    for (int d = 1; d <= 31; ++d)
      if (header_.days[d - 1].count != 0) days_.Add(e.month, d, e.year);
  }
  return 0;
}

// Makes a new file with an empty header if none exists. It leaves current_ at -1, so a caller that
// goes on to use the file must set it to the matching table row.
int32_t ArchiveFileStore::OpenMonthFile(const std::string& name) {
  CloseFile();
  std::string path = pf::PathJoin(folder_, name);
  int error = file_.Open(path, pf::OpenMode::ReadWrite);
  if (error == 0) {
    if (header_.Read(file_) < static_cast<int64_t>(sizeof header_)) {
      // Closed here so that a later CloseFile does not write the incomplete header back.
      file_.Close();
      return -1;
    }
    return 0;
  }
  if (error != ENOENT) return -1;
  header_.Init();
  if (file_.Open(path, pf::OpenMode::Write) != 0 || header_.Write(file_) != sizeof header_ || file_.Close() != 0)
    return -1;
  return file_.Open(path, pf::OpenMode::ReadWrite) == 0 ? 0 : -1;
}

// This is where counts changed by AppendRecord are written; until then they exist in header_
// alone. It has to run before header_ is filled from another file.
int32_t ArchiveFileStore::CloseFile() {
  if (file_.IsOpen()) {
    header_.Write(file_);
    file_.Close();
  }
  current_ = -1;
  return 0;
}

// Must give the form that IsArchiveFileName accepts, or a file created here would be missed by the
// next scan: 2011 and 6 give "2011-06.DAT".
std::string ArchiveFileStore::MonthFileName(int year, int month) const {
  char name[32];
  std::snprintf(name, sizeof name, "%d-%02d.%s", year, month, extension_.c_str());
  return name;
}

int ArchiveFileStore::FindMonth(int year, int month) const {
  for (int i = 0; i < files_; ++i)
    if (table_[i].year == year && table_[i].month == month) return i;
  return -1;
}

int32_t ArchiveFileStore::SelectFileForIndex(int32_t g) {
  for (int i = 0; i < files_; ++i) {
    if (g < table_[i].first_index || g > table_[i].last_index) continue;
    if (OpenMonthFile(MonthFileName(table_[i].year, table_[i].month)) != 0) return -1;
    current_ = i;
    return 0;
  }
  return -1;
}

// The row goes at the end of the table with -1 for both indexes, meaning no records yet.
// AppendRecord gives it a range, or rescans if the month is not the latest.
int32_t ArchiveFileStore::AddMonthFile(const ArchiveRecord& r) {
  if (files_ >= kMaxMonthFiles) return -1;
  if (OpenMonthFile(MonthFileName(r.year, r.month)) != 0) return -1;
  table_[files_] = FileEntry{-1, -1, r.year, r.month};
  current_ = files_++;
  return 0;
}

// Opens the month if needed, leaves the file at the day's first record and returns that record's
// global index: 40 + 12 = 52 for file record 12 of a file starting at 40. It returns -5 for an
// unknown month, -2 for a day without records and -1 for a failure. The day must be 1 to 31, as it
// indexes the header directly.
int32_t ArchiveFileStore::LocateDay(int month, int day, int year) {
  if (current_ < 0 || table_[current_].year != year || table_[current_].month != month) {
    int i = FindMonth(year, month);
    if (i < 0) return -5;
    if (OpenMonthFile(MonthFileName(year, month)) != 0) return -1;
    current_ = i;
  }
  const ArchiveFileHeader::Day& d = header_.days[day - 1];
  if (d.count == 0) return -2;
  if (SeekRecord(d.first) != 0) return -1;
  return table_[current_].first_index + d.first;
}

// Record 10 starts at 272 + 10 x 24 = 512.
int32_t ArchiveFileStore::SeekRecord(int32_t file_record) {
  return file_.Seek(sizeof(ArchiveFileHeader) + static_cast<int64_t>(file_record) * kStoredRecordSize) ? 0 : -1;
}

// The whole tail is in memory before anything is written, so source and target may overlap.
bool ArchiveFileStore::MoveRecords(int32_t from, int32_t count, int32_t by) {
  if (count <= 0) return true;
  std::vector<uint8_t> tail(static_cast<size_t>(count) * kStoredRecordSize);
  if (SeekRecord(from) != 0 || file_.Read(tail.data(), tail.size()) != static_cast<int64_t>(tail.size()))
    return false;
  return SeekRecord(from + by) == 0 && file_.Write(tail.data(), tail.size()) == static_cast<int64_t>(tail.size());
}

int32_t ArchiveFileStore::AppendRecord(const ArchiveRecord& r) {
  if (r.day < 1 || r.day > 31 || r.month < 1 || r.month > 12) return -1;
  int32_t located = LocateDay(r.month, r.day, r.year);
  // A result of -2 is not an error here: the month is open and the day is simply empty so far.
  if (located == -1) return -1;
  if (located == -5) {
    bool last = files_ == 0 || r.year > table_[files_ - 1].year ||
                (r.year == table_[files_ - 1].year && r.month > table_[files_ - 1].month);
    if (AddMonthFile(r) != 0) return -1;
    if (!last) {
      // An earlier month gets its own file too; the table is rebuilt in date order.
      ScanFolder();
      if (LocateDay(r.month, r.day, r.year) == -1) return -1;
    }
  }
  // Records stay grouped by day so that the day index holds: a record goes
  // after its day's records, before those of later days.
  ArchiveFileHeader::Day* days = header_.days;
  int d = r.day - 1;
  // If day 3 holds records 0 to 9 and day 9 holds 10 to 14, a record for day 5 goes to 10, five
  // records move up and day 9 then starts at 11.
  int32_t at = header_.record_count;
  if (days[d].count > 0) {
    at = days[d].first + days[d].count;
  } else {
    for (int later = d + 1; later < 31; ++later)
      if (days[later].count > 0 && days[later].first < at) at = days[later].first;
  }
  if (!MoveRecords(at, header_.record_count - at, 1)) return -1;
  // The first four bytes are not stored; year, month and day come back from the table and the day
  // index in FillFromFile.
  if (SeekRecord(at) != 0 ||
      file_.Write(reinterpret_cast<const uint8_t*>(&r) + 4, kStoredRecordSize) != kStoredRecordSize)
    return -1;
  for (int other = 0; other < 31; ++other)
    if (other != d && days[other].count > 0 && days[other].first >= at) ++days[other].first;
  if (days[d].count == 0) {
    days[d].first = at;
    days_.Add(r.month, r.day, r.year);
  }
  ++days[d].count;
  ++header_.record_count;
  ++total_;
  FileEntry& e = table_[current_];
  // An existing range grows at its end. A month just added at the end starts after the previous
  // one, which works for an empty predecessor too: 40 to 39 gives 40.
  if (e.first_index != -1) {
    ++e.last_index;
  } else if (files_ == 1) {
    e.first_index = e.last_index = 0;
  } else {
    e.first_index = e.last_index = table_[current_ - 1].last_index + 1;
  }
  for (int later = current_ + 1; later < files_; ++later) {  // their records move up by one
    ++table_[later].first_index;
    ++table_[later].last_index;
  }
  return 0;
}

// An empty day has an empty range and cannot match. Whatever days 1 to 30 do not claim is taken as
// day 31.
int ArchiveFileStore::DayOfFileRecord(int32_t n) const {
  for (int d = 1; d <= 30; ++d) {
    const ArchiveFileHeader::Day& day = header_.days[d - 1];
    if (n >= day.first && n < day.first + day.count) return d;
  }
  return 31;
}

void ArchiveFileStore::FillFromFile(ArchiveRecord& r, int32_t file_record) const {
  r.year = table_[current_].year;
  r.month = static_cast<uint8_t>(table_[current_].month);
  r.day = static_cast<uint8_t>(DayOfFileRecord(file_record));
}

// Stays in the open file when g lies in its range and switches otherwise. The position ends behind
// the record, where ReadNextRecord goes on.
int32_t ArchiveFileStore::ReadRecord(ArchiveRecord& r, int32_t g) {
  if (current_ < 0 || g < table_[current_].first_index || g > table_[current_].last_index) {
    if (SelectFileForIndex(g) != 0) return -1;
  }
  int32_t n = g - table_[current_].first_index;
  if (SeekRecord(n) != 0 ||
      file_.Read(reinterpret_cast<uint8_t*>(&r) + 4, kStoredRecordSize) != kStoredRecordSize)
    return -1;
  FillFromFile(r, n);
  return 0;
}

// Reads from the current position and returns -2 at the end of the open file; it does not move on
// to the next month.
int32_t ArchiveFileStore::ReadNextRecord(ArchiveRecord& r) {
  if (current_ < 0) return -1;
  int64_t at = file_.Tell();
  if (at < static_cast<int64_t>(sizeof header_)) return -1;
  int64_t got = file_.Read(reinterpret_cast<uint8_t*>(&r) + 4, kStoredRecordSize);
  if (got == 0) return -2;
  if (got != kStoredRecordSize) return -1;
  // The record number comes from the position taken before the read, since the read moves it.
  FillFromFile(r, static_cast<int32_t>((at - static_cast<int64_t>(sizeof header_)) / kStoredRecordSize));
  return 0;
}

// An empty store gives 1 January 1900, earlier than any real record. Otherwise the record with the
// highest index is read, which may switch the open file.
int32_t ArchiveFileStore::UpdateLatestTime() {
  if (total_ == 0) {
    latest_.Clear();
    latest_.SetDate(1, 1, 1900);
    latest_.minutes = 0;
    return 0;
  }
  ArchiveRecord r;
  r.Clear();
  if (ReadRecord(r, total_ - 1) != 0) return -1;
  latest_.SetDate(r.month, r.day, r.year);
  latest_.minutes = r.minutes;
  return 0;
}

}  // namespace zeph
