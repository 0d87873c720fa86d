// Hand-built run-list objects for drawing tests: a 24-byte rendering header
// followed by the codes given.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testing_support {

inline std::vector<uint8_t> RunListObject(int16_t left, int16_t right, int16_t above, int16_t below,
                                          std::initializer_list<int> codes, uint32_t offset = 0) {
  std::vector<uint8_t> object(24, 0);
  auto put16 = [&](int at, int16_t v) {
    object[at] = static_cast<uint8_t>(v & 0xFF);
    object[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  put16(8, left);
  put16(10, right);
  put16(12, above);
  put16(14, below);
  for (int i = 0; i < 4; ++i) object[20 + i] = static_cast<uint8_t>(offset >> (8 * i));
  for (int c : codes) object.push_back(static_cast<uint8_t>(c));
  return object;
}

}  // namespace testing_support
