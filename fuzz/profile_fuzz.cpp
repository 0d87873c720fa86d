// The posix profile-file reader on arbitrary bytes (ANSI or UTF-16LE with a
// BOM): every kind of read at several buffer sizes, then a write read back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A count must leave room for its NUL inside the buffer.
void CheckCount(uint32_t n, uint32_t size, const char* buf) {
  Check(n < size);
  Check(buf[n] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In memory where the host has it: each run rewrites the file.
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/pv-profile-fuzz-" + std::to_string(getpid()) + ".ini";
  if (!pf::WriteWholeFile(path, data, size)) return 0;
  const char* p = path.c_str();
  char names[512];
  const uint32_t n = pf::ProfileGetString(nullptr, nullptr, "", names, sizeof names, p);
  CheckCount(n, sizeof names, names);
  const std::string section = names;  // the first section, or ""
  for (uint32_t buf_size : {1u, 2u, 3u, 8u, 300u}) {
    char buf[300];
    CheckCount(pf::ProfileGetString(nullptr, nullptr, "d", buf, buf_size, p), buf_size, buf);
    CheckCount(pf::ProfileGetString(section.c_str(), nullptr, "d", buf, buf_size, p), buf_size, buf);
    CheckCount(pf::ProfileGetSection(section.c_str(), buf, buf_size, p), buf_size, buf);
    char keys[300];
    pf::ProfileGetString(section.c_str(), nullptr, "", keys, sizeof keys, p);
    CheckCount(pf::ProfileGetString(section.c_str(), keys, "d", buf, buf_size, p), buf_size, buf);
  }
  pf::ProfileGetInt(section.c_str(), "k", 0, p);
  if (!section.empty() && pf::ProfileWriteString(section.c_str(), "fuzz_key", "value", p)) {
    char buf[16];
    pf::ProfileGetString(section.c_str(), "FUZZ_KEY", "", buf, sizeof buf, p);
    Check(std::strcmp(buf, "value") == 0);
  }
  return 0;
}
