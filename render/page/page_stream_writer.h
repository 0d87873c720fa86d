// Writing side of page streams: a file written through a buffer; a failing
// write throws StreamWriteFailure, caught where the writing started.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "render/page/page_stream_state.h"

struct StreamWriteFailure {
  int32_t error;
};

extern const uint8_t g_PageTemplate[];
extern const uint8_t g_SetupTemplate[];

class PageStreamWriter {
 public:
  PageStreamWriter() = default;
  PageStreamWriter(const PageStreamWriter&) = delete;
  PageStreamWriter& operator=(const PageStreamWriter&) = delete;

  // Creates or truncates the file. 0 or errno.
  int OpenForWriting(const char* path);
  int Close();  // flushes; 0 or errno

  void Byte(int b) {
    if (used_ == sizeof(buffer_)) Flush();
    buffer_[used_++] = static_cast<uint8_t>(b);
  }
  void Word(int w) {
    Byte((w >> 8) & 0xFF);
    Byte(w & 0xFF);
  }
  void Long(int32_t v) {
    Word(static_cast<int>(static_cast<uint32_t>(v) >> 16));
    Word(v & 0xFFFF);
  }
  void Bytes(const uint8_t* data, int64_t n) {
    for (int64_t i = 0; i < n; ++i) Byte(data[i]);
  }
  // Its bytes up to the terminator, then a line feed.
  void WriteTextLine(const char* text);
  // One byte, or 128 and the code as a word for codes that would not read back
  // as themselves (controls, 128, a leading 255 254 pair, codes past 255).
  void WriteCharacter(uint16_t code);
  static int EncodedLength(uint16_t code);

  int32_t error() const { return error_; }
  const char* path() const { return path_; }

 private:
  void Flush();

  pf::File file_;
  int32_t error_ = 0;
  uint8_t buffer_[kStreamBufferLength];
  size_t used_ = 0;
  char path_[kStreamPathChars] = {};
};
