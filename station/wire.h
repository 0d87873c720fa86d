// Little-endian fields of console blocks.
#pragma once
#include <cstdint>

namespace zeph {

// Assembled byte by byte, so neither host byte order nor alignment matters: bytes 0x34, 0x12 give
// 0x1234.
inline uint16_t LeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t LeS16(const uint8_t* p) { return static_cast<int16_t>(LeU16(p)); }
inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace zeph
