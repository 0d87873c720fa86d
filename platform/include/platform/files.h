// Paths and files. Paths are Windows path text in the ANSI code page:
// backslash or slash separators, an optional drive letter, relative paths
// taken against the current folder. The posix backend maps drive letters to
// folders under a configurable root and matches each component without
// regard to case, so "Configuration.dat" and "CONFIGURATION.DAT" are one file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// Pure path text helpers (same on every backend). Separators: '\\' and '/'.
std::string PathFolder(const std::string& path);    // before the last separator, "" if none
std::string PathFileName(const std::string& path);  // after the last separator, whole path if none
std::string PathExtension(const std::string& path); // from the last '.' of the file-name part, "" if none
std::string PathJoin(const std::string& folder, const std::string& name); // joins with '\\'

bool GetCurrentFolder(std::string& out);
bool SetCurrentFolder(const std::string& folder);
std::string ProgramPath();   // full path of the running program
std::string ModulePath();    // full path of the module (DLL or program) holding this code

// Posix backend: drive letter -> host folder. By default A: to Y: map to
// $PV_DRIVE_ROOT/<letter> (or /tmp/pv-drives/<letter>) and Z: maps to "/", so
// a host absolute path such as "/tmp/x" names the same file on both backends
// (wine maps Z: the same way). The first current folder is the host's, as
// seen through these drives. No effect on win32.
void SetDriveRoot(char drive, const std::string& host_folder);
// Native (host) form of a Windows path; on win32 the path itself.
std::string HostPath(const std::string& path);
// Windows form of a host path ("/tmp/x" -> "Z:\\tmp\\x"); on win32 the path itself.
std::string FromHostPath(const std::string& host_path);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool CreateFolder(const std::string& path);   // the parent must exist
bool RemoveFolder(const std::string& path);   // an empty folder
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
bool CopyFileTo(const std::string& from, const std::string& to, bool overwrite);
// Names (not paths) of entries in `folder` matching a wildcard pattern ("*.exe"),
// matched without regard to case; sorted, without "." and "..".
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern);
// Last-write time as a FILETIME value (100 ns since 1601-01-01 UTC).
bool GetLastWriteTime(const std::string& path, uint64_t& filetime);

enum class OpenMode { Read, Write /* create or truncate */, ReadWrite /* existing */, Append /* create */ };

// A binary file. Errors are C errno numbers (ENOENT, EACCES, ...), as messages print them.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens for binary reading/writing. Returns 0 or an errno value.
  int Open(const std::string& path, OpenMode mode);
  bool IsOpen() const { return handle_ != nullptr; }
  // Bytes read (0 at end); -1 on error (see Error()).
  int64_t Read(void* buffer, size_t count);
  // Bytes written; -1 on error. A short count never happens without -1.
  int64_t Write(const void* buffer, size_t count);
  bool Seek(int64_t offset);      // from the start
  int64_t Tell() const;
  int64_t Size() const;           // -1 on error
  int Close();                    // 0 or errno (flush failure)
  int Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  int error_ = 0;
  int64_t written_ = 0;
};

// Reads a whole file; false (and errno in *error) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* error = nullptr);
bool WriteWholeFile(const std::string& path, const void* data, size_t size, int* error = nullptr);

// Test hook, both backends: after `after_bytes` more bytes written through any
// File, writes fail with `error` (e.g. ENOSPC). A negative count disarms it.
void InjectWriteFailure(int64_t after_bytes, int error);

}  // namespace pf
