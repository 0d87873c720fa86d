/*
 * Feeds bytes to a parser from a file buffer or from memory. ReadByte and Skip call Refill when
 * the current range is used up, and once the source ends Refill supplies filler instead, so
 * running out of data is not an error. Failed file reads throw.
 */
#include "render/page/page_stream_state.h"

#include <cerrno>
#include <cstring>

int PageStreamState::OpenForReading(const char* path, int mode) {
  std::memset(path_, 0, sizeof(path_));
  // The zeroed buffer and the one-byte margin keep a cut-off path terminated.
  if (path != nullptr) std::strncpy(path_, path, sizeof(path_) - 1);
  error_ = 0;
  memory_ = false;
  error_ = file_.Open(path_, mode == 1 ? pf::OpenMode::Write : pf::OpenMode::Read);
  return error_;
}

void PageStreamState::SetReadBuffer(uint8_t* buffer, uint16_t length) {
  buffer_ = buffer;
  length_ = length;
  // An empty range makes the first read call Refill.
  begin_ = end_ = cursor_ = buffer;
}

void PageStreamState::SetMemory(const uint8_t* data, size_t size) {
  memory_ = true;
  error_ = 0;
  buffer_ = nullptr;
  length_ = kStreamBufferLength;
  begin_ = cursor_ = data;
  end_ = data + (data != nullptr ? size : 0);
  if (data == nullptr) begin_ = cursor_ = end_ = filler_;
}

int PageStreamState::Close() {
  if (!file_.IsOpen()) return 0;
  const int error = file_.Close();
  if (error != 0) error_ = error;
  return error;
}

// Past the end the stream reads length - 20 zeros and 19 bytes of 26, again
// and again, so every parse ends at a 26.
void PageStreamState::Refill() {
  if (!memory_ && file_.IsOpen() && buffer_ != nullptr) {
    const int64_t n = file_.Read(buffer_, length_);
    if (n < 0) {
      error_ = file_.Error() != 0 ? file_.Error() : EIO;
      throw StreamReadFailure{error_};
    }
    if (n > 0) {
      filled_ = -1;
      begin_ = cursor_ = buffer_;
      end_ = buffer_ + n;
      return;
    }
  }
  // Memory streams use their own filler array because the caller's bytes are const. An attached
  // buffer must be longer than 20 bytes, or the zero count below goes negative.
  uint8_t* target = (!memory_ && buffer_ != nullptr) ? buffer_ : filler_;
  const int length = (!memory_ && buffer_ != nullptr) ? length_ : kStreamBufferLength;
  std::memset(target, 0, length - 20);
  std::memset(target + length - 20, kStreamEnd, 19);
  filled_ = -1;
  begin_ = cursor_ = target;
  end_ = target + length - 1;
}

void PageStreamState::Skip(int64_t n) {
  // A pushed-back byte counts as one of the n.
  if (n > 0 && pushed_back_) {
    pushed_back_ = false;
    --n;
  }
  while (n > 0) {
    if (cursor_ == end_) Refill();
    const int64_t available = end_ - cursor_;
    const int64_t step = n < available ? n : available;
    cursor_ += step;
    n -= step;
    // Remembers the last byte passed, so UnreadByte works after a skip.
    last_ = cursor_[-1];
  }
}
