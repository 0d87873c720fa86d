// One open page stream: a file read through a buffer, or bytes in memory.
// Past the last byte it supplies the end filler: zeros, then bytes of 26.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

constexpr int kStreamPathChars = 260;
constexpr uint16_t kStreamBufferLength = 8192;
constexpr uint8_t kStreamEnd = 26;
constexpr int kMaxTextLine = 1024;  // widest text target

// Raised by a failing read; caught by the parse that owns the stream.
struct StreamReadFailure {
  int32_t error;
};

class PageStreamState {
 public:
  PageStreamState() = default;
  PageStreamState(const PageStreamState&) = delete;
  PageStreamState& operator=(const PageStreamState&) = delete;

  // Opens a file for binary reading (mode 1: writing, truncating). 0 or errno.
  int OpenForReading(const char* path, int mode = 0);
  // Attaches a read buffer to an open file.
  void SetReadBuffer(uint8_t* buffer, uint16_t length);
  // Reads the bytes in memory; they must outlive the stream.
  void SetMemory(const uint8_t* data, size_t size);
  int Close();  // 0 or errno

  uint8_t ReadByte() {
    if (pushed_back_) {
      pushed_back_ = false;
      return last_;
    }
    if (cursor_ == end_) Refill();
    last_ = *cursor_++;
    return last_;
  }
  // Passes over n bytes without looking at them.
  void Skip(int64_t n);
  // Puts the last byte read back (one byte deep).
  void UnreadByte() { pushed_back_ = true; }
  int16_t ReadWord() {
    uint8_t high = ReadByte();
    return static_cast<int16_t>((high << 8) | ReadByte());
  }
  // Long value: high word times 65536 plus the low word unsigned.
  int32_t ReadLong() {
    int32_t high = ReadWord();
    return static_cast<int32_t>(static_cast<uint32_t>(high) * 65536u) + static_cast<uint16_t>(ReadWord());
  }

  int32_t error() const { return error_; }
  const char* path() const { return path_; }
  bool is_file() const { return file_.IsOpen(); }

 private:
  void Refill();

  pf::File file_;
  int32_t error_ = 0;
  bool memory_ = false;
  const uint8_t* begin_ = nullptr;
  const uint8_t* end_ = nullptr;
  const uint8_t* cursor_ = nullptr;
  uint8_t* buffer_ = nullptr;      // the attached read buffer (files)
  uint16_t length_ = kStreamBufferLength;
  int16_t filled_ = 0;
  uint8_t last_ = 0;
  bool pushed_back_ = false;
  char path_[kStreamPathChars] = {};
  uint8_t filler_[kStreamBufferLength] = {};  // end filler of streams in memory
};
