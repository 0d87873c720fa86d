// The supervisor's log, "LogC.txt": one line per event, flushed at once.
#pragma once
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

namespace pv5bg {

class SupervisorLog {
 public:
  // Opens `path` truncated. A file that cannot be opened leaves the log
  // failed: later lines are silently lost.
  bool Open(const std::string& path);
  // Tests: write into `stream` instead of a file (nullptr detaches).
  void Attach(std::ostream* stream);
  void Close();

  // message + local time stamp + ")"; the message ends with " (" or ".  (".
  void Event(const std::string& message);
  // message as it stands.
  void Line(const std::string& message);

 private:
  std::ostream* Target();
  std::ofstream file_;
  std::ostream* attached_ = nullptr;
};

// "0x" numbers of the log: eight upper-case hexadecimal digits.
std::string Hex8(uint32_t value);

}  // namespace pv5bg
