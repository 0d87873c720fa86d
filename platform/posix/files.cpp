// Posix files. Windows path text is turned into a host path: the drive letter
// picks a host folder, each component is matched without regard to case
// against what exists, and ANSI (1252) names become UTF-8 host names.
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/files.h"
#include "platform/text.h"
#include "../common/backend.h"
#include "../common/case_fold.h"

namespace pf {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// The mutex guards both the roots and the current folder. Functions whose names end in Locked
// expect the caller to hold it; it is not recursive, so they must not call Host().
struct PathState {
  std::mutex mutex;
  std::string roots[26];   // host folder per drive, "" = default
  std::string current;     // Windows form, e.g. "Z:\\work"
};

PathState& Paths() {
  static PathState state;
  return state;
}

// With PV_DRIVE_ROOT set to "/srv/d/", drive C becomes "/srv/d/C". An unset or empty variable
// selects the built-in base folder.
std::string DefaultRoot(char drive) {
  if (drive == 'Z') return "/";  // as wine maps it: host absolute paths stay valid
  const char* base = std::getenv("PV_DRIVE_ROOT");
  std::string root = base && *base ? base : "/tmp/pv-drives";
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  return root + "/" + drive;
}

// The drive must already be an uppercase letter, because it indexes the array.
std::string RootLocked(PathState& s, char drive) {
  const std::string& r = s.roots[drive - 'A'];
  return r.empty() ? DefaultRoot(drive) : r;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// --- UTF-8 <-> ANSI for host names ---------------------------------------

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  // Characters of the 1252 page need no surrogates, so three bytes are enough: byte 0x80, the euro
  // sign, is U+20AC and becomes E2 82 AC.
  for (char16_t u : AnsiToUtf16(ansi)) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Host names that are not UTF-8 are taken byte for byte as 1252.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte calls for, or -1 for a byte that cannot start
    // a sequence.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Only the one bad byte is consumed, so decoding picks up again at the very next byte and a
    // valid sequence after it is still recognised.
    if (!ok) {
      out += AnsiToUtf16(std::string(1, s[i]));
      ++i;
      continue;
    }
    // Above U+FFFF the value is split into a surrogate pair: U+1F600 leaves 0xF600, which gives
    // D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string Utf8ToAnsi(const std::string& s) { return Utf16ToAnsi(Utf8ToUtf16(s)); }

// --- Windows path text -----------------------------------------------------

struct WinPath {
  char drive = 'Z';
  std::vector<std::string> parts;  // ANSI components, no "." or ".."
};

// Adds to the parts already in p, so a relative path can continue from the current folder. Doubled
// and trailing separators yield empty pieces, which are dropped.
void AppendParts(WinPath& p, const std::string& rest) {
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string::npos) j = rest.size();
    const std::string part = rest.substr(i, j - i);
    if (part == "..") {
      // At the root of a drive ".." has nothing to remove and is ignored, so a path cannot climb
      // out of its drive.
      if (!p.parts.empty()) p.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      p.parts.push_back(part);
    }
    i = j + 1;
  }
}

// Needs a current folder of the form "X:\...", so EnsureCurrentLocked must run first. With
// "C:\work" current, "a.txt" gives C:\work\a.txt and "\a.txt" gives C:\a.txt. "D:a.txt" starts at
// the root of D, since a current folder is kept for one drive only.
WinPath ParseLocked(PathState& s, const std::string& path) {
  WinPath cur;
  cur.drive = Upper(s.current[0]);
  AppendParts(cur, s.current.substr(2));

  WinPath p;
  std::string rest = path;
  const bool has_drive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  if (has_drive) {
    p.drive = Upper(path[0]);
    rest = path.substr(2);
    const bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    if (!rooted && p.drive == cur.drive) p.parts = cur.parts;  // "C:name" is relative
  } else {
    p.drive = cur.drive;
    const bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    if (!rooted) p.parts = cur.parts;
  }
  AppendParts(p, rest);
  return p;
}

std::string FormatWin(const WinPath& p) {
  std::string out(1, p.drive);
  out += ":\\";
  for (size_t i = 0; i < p.parts.size(); ++i) {
    if (i) out += '\\';
    out += p.parts[i];
  }
  return out;
}

// The existing entry of `folder` whose name matches `part` without case, or
// `part` itself (in UTF-8) when none does.
std::string MatchComponent(const std::string& folder, const std::string& part) {
  const std::string exact = AnsiToUtf8(part);
  struct stat st;
  // The exact spelling is tried first, which avoids a folder scan and decides between host names
  // that differ only in case. lstat also finds a symbolic link whose target is missing.
  if (lstat((folder + "/" + exact).c_str(), &st) == 0) return exact;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return exact;
  const std::u16string want = AnsiToUtf16(part);
  std::string found = exact;
  while (dirent* e = readdir(dir)) {
    if (detail::EqualNoCase(Utf8ToUtf16(e->d_name), want)) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Each component is matched inside the host folder resolved so far, so the order matters. Once a
// component does not exist, the following ones are taken as written, which lets the path of a file
// yet to be created come out too.
std::string ToHostLocked(PathState& s, const WinPath& p) {
  std::string host = RootLocked(s, p.drive);
  for (const std::string& part : p.parts) {
    const std::string name = MatchComponent(host, part);
    // A root of "/" already ends in a slash and must not get a second one.
    if (host.empty() || host.back() != '/') host += '/';
    host += name;
  }
  return host;
}

std::string FromHostLocked(PathState& s, const std::string& host_path) {
  std::string host = host_path;
  if (host.empty() || host[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) host = std::string(cwd) + "/" + host;
  }
  // The drive whose root holds the path most closely; Z: ("/") holds every path.
  char best = 'Z';
  size_t best_len = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = RootLocked(s, d);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The character after the root has to be a slash or the end; otherwise "/tmp/pv-drives/Cab"
    // would count as inside "/tmp/pv-drives/C".
    const bool inside = host.compare(0, root.size(), root) == 0 &&
                        (root == "/" || host.size() == root.size() || host[root.size()] == '/');
    // The longest root wins, and between equal roots the earlier drive letter stays.
    if (inside && root.size() > best_len) {
      best = d;
      best_len = root.size();
    }
  }
  WinPath p;
  p.drive = best;
  // The root is cut off before splitting: "/tmp/pv-drives/C/a/b" under the default root becomes
  // C:\a\b. For "/" the whole path is kept.
  AppendParts(p, Utf8ToAnsi(best_len > 1 ? host.substr(best_len) : host));
  return FormatWin(p);
}

// The first use derives the current folder from the process's working directory; after that only
// SetCurrentFolder changes it.
void EnsureCurrentLocked(PathState& s) {
  if (!s.current.empty()) return;
  char cwd[PATH_MAX];
  s.current = getcwd(cwd, sizeof cwd) ? FromHostLocked(s, cwd) : std::string("Z:\\");
}

// Takes the lock itself, so it must not be called with the mutex held.
std::string Host(const std::string& path) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> lock(s.mutex);
  EnsureCurrentLocked(s);
  return ToHostLocked(s, ParseLocked(s, path));
}

bool StatHost(const std::string& host, struct stat& st) { return ::stat(host.c_str(), &st) == 0; }

// --- errno for the File class ---------------------------------------------

struct Fd {
  int fd;
};

int Descriptor(void* handle) { return static_cast<Fd*>(handle)->fd; }

}  // namespace

// An empty host folder puts the drive back on its default root. Anything but a letter is ignored.
void SetDriveRoot(char drive, const std::string& host_folder) {
  drive = Upper(drive);
  if (drive < 'A' || drive > 'Z') return;
  PathState& s = Paths();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.roots[drive - 'A'] = host_folder;
}

std::string HostPath(const std::string& path) { return Host(path); }

std::string FromHostPath(const std::string& host_path) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> lock(s.mutex);
  return FromHostLocked(s, host_path);
}

bool GetCurrentFolder(std::string& out) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> lock(s.mutex);
  EnsureCurrentLocked(s);
  out = s.current;
  return true;
}

bool SetCurrentFolder(const std::string& folder) {
  PathState& s = Paths();
  std::lock_guard<std::mutex> lock(s.mutex);
  EnsureCurrentLocked(s);
  const WinPath p = ParseLocked(s, folder);
  const std::string host = ToHostLocked(s, p);
  struct stat st;
  // The folder is checked before anything is stored, so a failed call leaves the current folder as
  // it was.
  if (!StatHost(host, st) || !S_ISDIR(st.st_mode)) return false;
  s.current = FormatWin(p);
  if (chdir(host.c_str()) != 0) {
    // The folder stays current for our paths even if the host refuses it.
  }
  return true;
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  // readlink does not terminate its result, so the length it returns bounds the string.
  return FromHostPath(std::string(buf, static_cast<size_t>(n)));
}

// The shared object holding this code, by its link map: the main program has
// an empty name there (dli_fname would be argv[0], relative to a folder that
// may no longer be current).
std::string ModulePath() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&ModulePath), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) &&
      map && map->l_name && map->l_name[0] == '/')
    return FromHostPath(map->l_name);
  return ProgramPath();
}

// Whatever exists and is not a folder counts as a file, devices included. stat follows symbolic
// links, so a link to a folder is a folder here.
bool FileExists(const std::string& path) {
  struct stat st;
  return StatHost(Host(path), st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return StatHost(Host(path), st) && S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& path) { return mkdir(Host(path).c_str(), 0777) == 0; }

bool RemoveFile(const std::string& path) { return unlink(Host(path).c_str()) == 0; }

bool RemoveFolder(const std::string& path) { return rmdir(Host(path).c_str()) == 0; }

// Like MoveFile: an existing target is not replaced.
bool RenameFile(const std::string& from, const std::string& to) {
  const std::string src = Host(from), dst = Host(to);
  struct stat st;
  // The target is tested with lstat so that a dangling symbolic link blocks the rename as well;
  // rename() alone would replace it.
  if (!StatHost(src, st) || lstat(dst.c_str(), &st) == 0) return false;
  return rename(src.c_str(), dst.c_str()) == 0;
}

bool CopyFileTo(const std::string& from, const std::string& to, bool overwrite) {
  if (!overwrite && (FileExists(to) || FolderExists(to))) return false;
  std::vector<uint8_t> data;
  // The source is read whole before the target is touched, so a failed read leaves an existing
  // target intact.
  if (!ReadWholeFile(from, data)) return false;
  return WriteWholeFile(to, data.data(), data.size());
}

// Subfolders are listed along with files. A folder that cannot be opened gives an empty list, the
// same as one without matches.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  DIR* dir = opendir(Host(folder).c_str());
  if (!dir) return names;
  const std::u16string pat = AnsiToUtf16(pattern);
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::u16string wide = Utf8ToUtf16(name);
    if (detail::WildcardMatch(pat, wide)) names.push_back(Utf16ToAnsi(wide));
  }
  closedir(dir);
  // readdir returns entries in no defined order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool GetLastWriteTime(const std::string& path, uint64_t& filetime) {
  struct stat st;
  if (!StatHost(Host(path), st)) return false;
  filetime = static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
             static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100 + kUnixEpochAsFileTime;
  return true;
}

// --- File --------------------------------------------------------------------

int File::Open(const std::string& path, OpenMode mode) {
  Close();
  int flags = O_RDONLY;
  switch (mode) {
    case OpenMode::Read: flags = O_RDONLY; break;
    case OpenMode::Write: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::ReadWrite: flags = O_RDWR; break;
    case OpenMode::Append: flags = O_WRONLY | O_CREAT | O_APPEND; break;
  }
  const std::string host = Host(path);
  struct stat st;
  // Posix would let a folder be opened for reading, so it has to be refused here.
  if (StatHost(host, st) && S_ISDIR(st.st_mode)) return error_ = EACCES;  // as Windows refuses
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return error_ = errno;
  handle_ = new Fd{fd};
  written_ = 0;
  return error_ = 0;
}

// May return fewer bytes than asked for, and 0 at the end of the file. A read interrupted by a
// signal is repeated.
int64_t File::Read(void* buffer, size_t count) {
  if (!handle_) return (error_ = EBADF), -1;
  for (;;) {
    const ssize_t n = ::read(Descriptor(handle_), buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return (error_ = errno), -1;
  }
}

// WriteAllowance can permit fewer bytes than requested, to simulate a failure. With count 100 and
// 60 allowed, 60 bytes really reach the file and written_ grows by 60, then the call returns -1
// with the injected error.
int64_t File::Write(const void* buffer, size_t count) {
  if (!handle_) return (error_ = EBADF), -1;
  int injected = 0;
  const size_t allowed = detail::WriteAllowance(count, &injected);
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  // write() may accept only part of the data, so the loop continues from the bytes already done.
  while (done < allowed) {
    const ssize_t n = ::write(Descriptor(handle_), p + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return (error_ = errno), -1;
    }
    done += static_cast<size_t>(n);
  }
  written_ += static_cast<int64_t>(done);
  if (allowed < count) return (error_ = injected), -1;
  return static_cast<int64_t>(count);
}

bool File::Seek(int64_t offset) {
  if (!handle_) return (error_ = EBADF), false;
  if (lseek(Descriptor(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) return (error_ = errno), false;
  return true;
}

// Reports failure only as -1 and leaves error_ unchanged, as Size() does.
int64_t File::Tell() const {
  if (!handle_) return -1;
  return lseek(Descriptor(handle_), 0, SEEK_CUR);
}

int64_t File::Size() const {
  if (!handle_) return -1;
  struct stat st;
  if (fstat(Descriptor(handle_), &st) != 0) return -1;
  return st.st_size;
}

int File::Close() {
  if (!handle_) return 0;
  // The handle is cleared before the descriptor is closed, so even a failing close leaves the
  // object closed and is not tried twice. Closing an unopened file returns 0.
  const int fd = Descriptor(handle_);
  delete static_cast<Fd*>(handle_);
  handle_ = nullptr;
  if (::close(fd) != 0) return error_ = errno;
  return 0;
}

}  // namespace pf
