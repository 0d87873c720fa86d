// Win32 files: the path text goes to the A functions unchanged.
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/text.h"
#include "../common/backend.h"
#include "../common/case_fold.h"

namespace pf {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// The C errno number a message prints for a Win32 error.
int ErrnoFrom(DWORD error) {
  // Several Win32 errors share one errno: a sharing violation and a write-protected disk both give
  // EACCES.
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_BROKEN_PIPE: return EPIPE;
    // Must not be 0, because File::Open and File::Close return 0 for success.
    default: return EIO;
  }
}

// Call it straight after the failed call, since a later API call may replace the last error.
int LastErrno() { return ErrnoFrom(::GetLastError()); }

HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

}  // namespace

// Windows has real drives, so there is no root to map, and the two functions below return the path
// as it is.
void SetDriveRoot(char, const std::string&) {}

std::string HostPath(const std::string& path) { return path; }

std::string FromHostPath(const std::string& host_path) { return host_path; }

bool GetCurrentFolder(std::string& out) {
  char buf[MAX_PATH * 4];
  const DWORD n = ::GetCurrentDirectoryA(sizeof buf, buf);
  // If the buffer is too small the call returns the size it needs, so a large n means failure, not
  // a length.
  if (n == 0 || n >= sizeof buf) return false;
  out.assign(buf, n);
  return true;
}

bool SetCurrentFolder(const std::string& folder) { return ::SetCurrentDirectoryA(folder.c_str()) != FALSE; }

namespace {
std::string ModuleFileName(HMODULE module) {
  char buf[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameA(module, buf, sizeof buf);
  // A path that doesn't fit is cut off and n equals the buffer size; an empty string is returned
  // instead of half a path.
  return n == 0 || n >= sizeof buf ? std::string() : std::string(buf, n);
}
}  // namespace

std::string ProgramPath() { return ModuleFileName(nullptr); }

// Finds the module that contains this function's own code, so inside a DLL it gives the DLL's path
// and not the program's. The unchanged-refcount flag means the handle needs no release.
std::string ModulePath() {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ModulePath), &module))
    return ProgramPath();
  return ModuleFileName(module);
}

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD a = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
  // missing path would pass as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(const std::string& path) { return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE; }

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

// Windows removes only empty folders, so the contents have to go first.
bool RemoveFolder(const std::string& path) { return ::RemoveDirectoryA(path.c_str()) != FALSE; }

bool RenameFile(const std::string& from, const std::string& to) {
  // MoveFileA fails if the target name exists; it does not replace it.
  return ::MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

bool CopyFileTo(const std::string& from, const std::string& to, bool overwrite) {
  // The last argument means "fail if it exists", the opposite of overwrite.
  return ::CopyFileA(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE) != FALSE;
}

// Returns bare names, of folders as well as files. A failed search and one without matches both
// give an empty list.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(PathJoin(folder, pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    // FindFirstFile also matches 8.3 aliases ("*.htm" finds "a.html"); keep long-name matches.
    if (detail::WildcardMatch(AnsiToUtf16(pattern), AnsiToUtf16(name))) names.push_back(name);
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  // The order of FindNextFile depends on the file system, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool GetLastWriteTime(const std::string& path, uint64_t& filetime) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  filetime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

// --- File --------------------------------------------------------------------

int File::Open(const std::string& path, OpenMode mode) {
  // The old handle goes first, so after a failed open the object is closed and not still on the
  // previous file.
  Close();
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::Read: break;
    // Write empties an existing file or creates a new one, while ReadWrite keeps the contents and
    // needs the file to exist.
    case OpenMode::Write: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case OpenMode::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    // With append access but no general write access, Windows puts each write at the end of the
    // file, wherever the pointer is.
    case OpenMode::Append: access = FILE_APPEND_DATA | SYNCHRONIZE; disposition = OPEN_ALWAYS; break;
  }
  // Full sharing lets others read, write, rename or delete the file while it is open here.
  HANDLE h = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return error_ = LastErrno();
  handle_ = h;
  written_ = 0;
  return error_ = 0;
}

// Returns the number of bytes read, which may be less than count and is 0 at the end of the file.
// The result -1 means that nothing was read.
int64_t File::Read(void* buffer, size_t count) {
  if (!handle_) return (error_ = EBADF), -1;
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // ReadFile takes a 32-bit size, so large requests go in steps of 1 GiB; 2.5 GiB takes three
    // calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(Native(handle_), p + done, chunk, &got, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      // Bytes already in the buffer count for more than the error, so they are returned as a short
      // read.
      if (done > 0) break;
      return (error_ = LastErrno()), -1;
    }
    if (got == 0) break;
    done += got;
    // A short chunk ends the read instead of asking again for data that may not be there.
    if (got < chunk) break;
  }
  return static_cast<int64_t>(done);
}

// Returns count or -1, never a partial count, so a caller can't tell from the result how much
// reached the file.
int64_t File::Write(const void* buffer, size_t count) {
  if (!handle_) return (error_ = EBADF), -1;
  int injected = 0;
  // The allowance can be smaller than count to imitate a failing disk. With count 100 and 40
  // allowed, 40 bytes are really written, written_ grows by 40, and the call returns -1 with the
  // injected error.
  const size_t allowed = detail::WriteAllowance(count, &injected);
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < allowed) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(allowed - done, 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(Native(handle_), p + done, chunk, &put, nullptr)) return (error_ = LastErrno()), -1;
    // Success with no bytes written would make this loop run forever, so it is treated as a full
    // disk.
    if (put == 0) return (error_ = ENOSPC), -1;
    done += put;
  }
  written_ += static_cast<int64_t>(done);
  if (allowed < count) return (error_ = injected), -1;
  return static_cast<int64_t>(count);
}

bool File::Seek(int64_t offset) {
  if (!handle_) return (error_ = EBADF), false;
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!::SetFilePointerEx(Native(handle_), to, nullptr, FILE_BEGIN)) return (error_ = LastErrno()), false;
  return true;
}

int64_t File::Tell() const {
  if (!handle_) return -1;
  LARGE_INTEGER zero, at;
  zero.QuadPart = 0;
  // Moving by 0 from the current position reports the pointer without changing it.
  if (!::SetFilePointerEx(Native(handle_), zero, &at, FILE_CURRENT)) return -1;
  return at.QuadPart;
}

int64_t File::Size() const {
  if (!handle_) return -1;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(Native(handle_), &size)) return -1;
  return size.QuadPart;
}

int File::Close() {
  if (!handle_) return 0;
  HANDLE h = Native(handle_);
  // Cleared before CloseHandle, so a second Close does nothing even if this one fails. A
  // successful close leaves error_ alone, and an earlier error stays readable.
  handle_ = nullptr;
  if (!::CloseHandle(h)) return error_ = LastErrno();
  return 0;
}

}  // namespace pf
