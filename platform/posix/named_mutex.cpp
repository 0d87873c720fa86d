/*
 * Models a named mutex as one lock file per name, with the open descriptor as the only state.
 * Create judges whether the name was already held by trying for an exclusive flock, then keeps a
 * shared one until Close.
 */
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace pf {
namespace {

std::string LockFolder() {
  const char* folder = std::getenv("PV_MUTEX_DIR");
  return folder && *folder ? folder : "/tmp/pv-mutexes";
}

// Mutex names may hold any character but the backslash; keep file names plain.
std::string FileNameFor(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      // Escapes as two hex digits, so '/' (0x2F) becomes "%2F"; '%' itself is escaped too, which
      // keeps different names in different files.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

NamedMutex::~NamedMutex() { Close(); }

bool NamedMutex::Create(const std::string& name, bool& existed) {
  Close();
  existed = false;
  const std::string folder = LockFolder();
  mkdir(folder.c_str(), 0777);
  const std::string path = folder + "/" + FileNameFor(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Nobody else holds it when an exclusive lock is granted at once.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    existed = false;
  } else {
    existed = true;
  }
  // Every holder keeps a shared lock, which makes a later caller's exclusive attempt fail and so
  // reveals the name as taken.
  if (flock(fd, LOCK_SH) != 0) {
    close(fd);
    return false;
  }
  // Stored plus one because descriptor 0 is valid while a handle_ of 0 means closed.
  handle_ = static_cast<uintptr_t>(fd) + 1;
  return true;
}

void NamedMutex::Close() {
  if (!handle_) return;
  close(static_cast<int>(handle_ - 1));
  handle_ = 0;
}

}  // namespace pf
