/*
 * Sends log text to one target, chosen afresh at each call: the attached stream if there is one,
 * else the open file, else nothing. With no target the message is dropped and the caller is not
 * told.
 */
#include "supervisor/log.h"

#include <cstdio>

#include "platform/files.h"
#include "supervisor/clock_source.h"
#include "supervisor/file_time.h"

namespace pv5bg {

bool SupervisorLog::Open(const std::string& path) {
  Close();
  // Stream files are opened shared for reading and writing on Windows.
  file_.open(pf::HostPath(path), std::ios::out | std::ios::trunc);
  return file_.is_open();
}

void SupervisorLog::Attach(std::ostream* stream) { attached_ = stream; }

void SupervisorLog::Close() {
  if (file_.is_open()) file_.close();
  file_.clear();
}

std::ostream* SupervisorLog::Target() {
  if (attached_) return attached_;
  return file_.is_open() ? &file_ : nullptr;
}

void SupervisorLog::Event(const std::string& message) {
  if (std::ostream* out = Target()) *out << message << FormatLogStamp(GetLocalNow()) << ")" << std::endl;
}

void SupervisorLog::Line(const std::string& message) {
  if (std::ostream* out = Target()) *out << message << std::endl;
}

// The ninth byte is for the terminating zero; 255 comes out as 000000FF.
std::string Hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace pv5bg
