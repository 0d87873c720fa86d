// Row types of the generated bidi and Arabic-forms tables.
#pragma once
#include <cstdint>

struct BidiClassRange {
  uint16_t first, last;
  uint8_t classNumber;
};

struct ArabicFormsRow {
  uint16_t letter;
  uint16_t isolated, final, medial, initial;
  uint8_t joining;  // 0 none, 1 joins the preceding character only, 2 both sides
};
