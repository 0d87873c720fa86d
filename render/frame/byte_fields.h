// Fixed-width fields of a header held in memory, little- or big-endian.
// Offsets past the end read as 0, so a short header can never be over-read.
// PutLe16/PutLe32 write little-endian fields of headers being built.
#pragma once
#include <cstddef>
#include <cstdint>

class ByteFields {
 public:
  ByteFields(const uint8_t* data, size_t size, bool big_endian = false)
      : data_(data), size_(size), big_(big_endian) {}

  uint8_t U8(size_t at) const { return at < size_ ? data_[at] : 0; }
  uint16_t U16(size_t at) const {
    uint16_t a = U8(at), b = U8(at + 1);
    return static_cast<uint16_t>(big_ ? (a << 8) | b : (b << 8) | a);
  }
  uint32_t U32(size_t at) const {
    uint32_t a = U16(at), b = U16(at + 2);
    return big_ ? (a << 16) | b : (b << 16) | a;
  }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }

 private:
  const uint8_t* data_;
  size_t size_;
  bool big_;
};

inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}
