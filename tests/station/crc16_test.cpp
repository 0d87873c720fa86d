/*
 * Pins the checksum to polynomial 0x1021 with a zero start value, high bit first, and checks that
 * a block followed by its own CRC gives zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "station/crc16.h"

namespace zeph {
namespace {

TEST(Crc16, CheckValuesAndTable) {
  const char* check = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check), std::strlen(check)), 0x31C3);
  EXPECT_EQ(Crc16TableEntry(0), 0x0000);
  EXPECT_EQ(Crc16TableEntry(1), 0x1021);
  EXPECT_EQ(Crc16TableEntry(2), 0x2042);
  EXPECT_EQ(Crc16TableEntry(255), 0x1EF0);
  for (int i = 0; i < 256; ++i) {
    uint8_t b = static_cast<uint8_t>(i);
    // With a zero start value the CRC of one byte is its table entry.
    EXPECT_EQ(Crc16(&b, 1), Crc16TableEntry(b)) << i;
  }
}

TEST(Crc16, BlockFollowedByItsCrcChecksToZeroAndAnyFlippedBitDoesNot) {
  std::vector<uint8_t> block(97);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
  uint16_t crc = Crc16(block.data(), block.size());
  block.push_back(static_cast<uint8_t>(crc >> 8));  // high byte first
  block.push_back(static_cast<uint8_t>(crc));
  EXPECT_EQ(Crc16(block.data(), block.size()), 0);
  // Steps of 7 run from index 0 to 98, so the last CRC byte is flipped too.
  for (size_t byte = 0; byte < block.size(); byte += 7) {
    for (int bit = 0; bit < 8; ++bit) {
      block[byte] ^= static_cast<uint8_t>(1 << bit);
      EXPECT_NE(Crc16(block.data(), block.size()), 0) << byte << ":" << bit;
      // The second flip restores the block.
      block[byte] ^= static_cast<uint8_t>(1 << bit);
    }
  }
}

}  // namespace
}  // namespace zeph
