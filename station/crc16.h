// CRC-16 of the console link: polynomial 0x1021, initial 0, no reflection, no final XOR.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zeph {

// Folds one byte into a running CRC.
uint16_t Crc16Update(uint16_t crc, uint8_t byte);
// CRC of a whole block starting from `crc`.
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);
// Entry i of the table: the CRC of the single byte i.
uint16_t Crc16TableEntry(uint8_t i);

}  // namespace zeph
