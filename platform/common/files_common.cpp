// File ownership, whole-file helpers and the write-failure hook, shared by both backends.
#include <algorithm>
#include <mutex>

#include "platform/files.h"
#include "backend.h"

namespace pf {
namespace {

struct WriteFailure {
  std::mutex mutex;
  int64_t remaining = -1;  // bytes that may still be written; negative: disarmed
  int error = 0;
};

WriteFailure& Failure() {
  static WriteFailure state;
  return state;
}

}  // namespace

void InjectWriteFailure(int64_t after_bytes, int error) {
  WriteFailure& f = Failure();
  std::lock_guard<std::mutex> lock(f.mutex);
  // Zero stays armed and refuses the very next byte; only a negative count disarms.
  f.remaining = after_bytes < 0 ? -1 : after_bytes;
  f.error = error;
}

namespace detail {
// Grants as many of `count` bytes as the budget allows and charges them to it. With 10 remaining,
// a request for 4 gets 4 and leaves 6; a request for 8 then gets 6, sets *error and leaves 0.
// *error is untouched when the full count is granted.
size_t WriteAllowance(size_t count, int* error) {
  WriteFailure& f = Failure();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (f.remaining < 0) return count;
  const size_t allowed = static_cast<size_t>(std::min<int64_t>(f.remaining, static_cast<int64_t>(count)));
  f.remaining -= static_cast<int64_t>(allowed);
  if (allowed < count) *error = f.error;
  return allowed;
}
}  // namespace detail

// Ownership of a File moves with it; each backend opens, reads and closes.
File::~File() { Close(); }

File::File(File&& other) noexcept : handle_(other.handle_), error_(other.error_), written_(other.written_) {
  // Leaves a single owner, so the two destructors do not both close the same handle.
  other.handle_ = nullptr;
}

File& File::operator=(File&& other) noexcept {
  // Without this check a self-move would close the file and then drop its handle.
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    error_ = other.error_;
    written_ = other.written_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* error) {
  File file;
  int err = file.Open(path, OpenMode::Read);
  if (err == 0) {
    const int64_t size = file.Size();
    if (size < 0) {
      err = file.Error();
    } else {
      out.resize(static_cast<size_t>(size));
      size_t have = 0;
      // A read may deliver less than asked, so it repeats from where the last one stopped.
      while (have < out.size()) {
        const int64_t got = file.Read(out.data() + have, out.size() - have);
        if (got < 0) {
          err = file.Error();
          break;
        }
        if (got == 0) break;  // shrank while reading
        have += static_cast<size_t>(got);
      }
      // Drops the unread zero-filled tail, also after a read error, when `out` keeps the bytes
      // that did arrive.
      out.resize(have);
    }
  }
  if (error) *error = err;
  return err == 0;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, int* error) {
  File file;
  int err = file.Open(path, OpenMode::Write);
  // A size of 0 skips the write, leaving an empty file.
  if (err == 0 && size > 0 && file.Write(data, size) < 0) err = file.Error();
  if (file.IsOpen()) {
    // Closed here rather than by the destructor because a flush failure shows only in Close's
    // result. An earlier error takes precedence over it.
    const int close_err = file.Close();
    if (err == 0) err = close_err;
  }
  if (error) *error = err;
  return err == 0;
}

}  // namespace pf
