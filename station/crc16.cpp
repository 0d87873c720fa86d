/*
 * Computes the console link's CRC a byte at a time from a 256-entry table built at compile time.
 * Running it over a block plus its CRC, high byte first, leaves 0.
 */
#include "station/crc16.h"

#include <array>

namespace zeph {
namespace {

constexpr std::array<uint16_t, 256> BuildTable() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = BuildTable();
static_assert(kTable[1] == 0x1021 && kTable[2] == 0x2042, "CRC table");

}  // namespace

// The CRC's top byte and the new byte together pick the entry: from 0, byte 2 gives 0x2042.
uint16_t Crc16Update(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>(kTable[((crc >> 8) ^ byte) & 0xFF] ^ (crc << 8));
}

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) crc = Crc16Update(crc, data[i]);
  return crc;
}

uint16_t Crc16TableEntry(uint8_t i) { return kTable[i]; }

}  // namespace zeph
