/*
 * Byte, Word, Long and Bytes all end in one buffer, which Flush hands to the file when it is full
 * or the stream closes. A failed write leaves those calls as StreamWriteFailure, while Close turns
 * it into a returned error code.
 */
#include "render/page/page_stream_writer.h"

#include <cerrno>
#include <cstring>

const uint8_t g_PageTemplate[] = {51, 72, 30, 47, 45, 40, 34, 255, 66, 55, 52, 38, 62, 73, 0};
const uint8_t g_SetupTemplate[] = {67, 254, 41, 72, 40, 34, 36, 37, 30, 45, 48, 49, 54, 50, 57, 193, 196, 62, 60, 0};

int PageStreamWriter::OpenForWriting(const char* path) {
  std::memset(path_, 0, sizeof(path_));
  // Copying one character less than the array holds keeps the last zero from the memset as
  // terminator; a longer path is cut.
  if (path != nullptr) std::strncpy(path_, path, sizeof(path_) - 1);
  used_ = 0;
  error_ = file_.Open(path_, pf::OpenMode::Write);
  return error_;
}

void PageStreamWriter::Flush() {
  if (used_ == 0) return;
  const int64_t n = file_.Write(buffer_, used_);
  // Emptied before the result is tested, so a Close after a failed write does not send the same
  // bytes again.
  used_ = 0;
  if (n < 0) {
    error_ = file_.Error() != 0 ? file_.Error() : EIO;
    throw StreamWriteFailure{error_};
  }
}

int PageStreamWriter::Close() {
  if (!file_.IsOpen()) return 0;
  int error = 0;
  try {
    Flush();
  } catch (const StreamWriteFailure& failure) {
    error = failure.error;
  }
  // The file is closed even when the flush failed, and the flush error wins over the one from
  // closing.
  const int closed = file_.Close();
  if (error == 0) error = closed;
  if (error != 0) error_ = error;
  return error;
}

void PageStreamWriter::WriteTextLine(const char* text) {
  for (; text != nullptr && *text != 0; ++text) Byte(static_cast<uint8_t>(*text));
  Byte(10);
}

namespace {
bool NeedsEscape(uint16_t code) {
  switch (code) {
    case 1: case 10: case 12: case 13: case 26: case 128: case 254: case 255: return true;
    default: return code > 255;
  }
}
}  // namespace

void PageStreamWriter::WriteCharacter(uint16_t code) {
  // Code 65 goes out as the single byte 65, code 300 as 128, 1, 44.
  if (!NeedsEscape(code)) {
    Byte(code);
    return;
  }
  Byte(128);
  Word(code);
}

int PageStreamWriter::EncodedLength(uint16_t code) { return NeedsEscape(code) ? 3 : 1; }
