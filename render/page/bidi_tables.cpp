/*
 * Answers character lookups from two tables computed at compile time: a packed byte for each
 * 16-bit code, and the Arabic forms of the block 0x0600 to 0x06FF. Codes outside that block have
 * joining type 0 and no forms, so ShapedCode hands them back unchanged.
 */
#include "render/page/bidi_tables.h"

#include <array>

#include "render/page/bidi_tables_data.h"

namespace {

constexpr int kDirectionShift = 5;
constexpr uint8_t kClassMask = 0x1F;

// Numbers are not neutral here: European digits take the left-to-right direction and can set a
// line's base, while Arabic numbers count as right-to-left.
constexpr int DirectionOfClass(int cls) {
  switch (cls) {
    case 4: case 5: case 6: case 7: case 12:  // R AL RLE RLO AN
      return kRightToLeft;
    case 8: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
      return kNeutral;
    default:  // L LRE LRO EN ES ET and code points without an entry
      return kLeftToRight;
  }
}

// One byte per code point: class number, direction above it.
constexpr std::array<uint8_t, 65536> MakeDirectionTable() {
  // Codes in no range keep 0, which reads as class 0, left-to-right. Class 4 packs to 4 | 1 << 5,
  // or 0x24. The loop counter is 32 bits wide so that a range ending at 0xFFFF can finish.
  std::array<uint8_t, 65536> table{};
  for (const BidiClassRange& range : kBidiClassRanges)
    for (uint32_t cp = range.first; cp <= range.last; ++cp)
      table[cp] = static_cast<uint8_t>(range.classNumber |
                                       DirectionOfClass(range.classNumber) << kDirectionShift);
  return table;
}

struct FormsEntry {
  uint16_t forms[4];
  uint8_t joining;
};

// Each letter must lie in 0x0600 to 0x06FF, and its four forms are stored in the order of the form
// indexes.
constexpr std::array<FormsEntry, 256> MakeArabicForms() {
  std::array<FormsEntry, 256> table{};
  for (const ArabicFormsRow& row : kArabicFormsRows)
    table[row.letter - 0x0600] =
        FormsEntry{{row.isolated, row.final, row.medial, row.initial}, row.joining};
  return table;
}

constexpr std::array<uint8_t, 65536> kDirectionTable = MakeDirectionTable();
constexpr std::array<FormsEntry, 256> kArabicForms = MakeArabicForms();
static_assert(kDirectionTable[0x05D0] >> kDirectionShift == kRightToLeft);
static_assert(kDirectionTable[0x0041] == 1);

// The one block that has a forms table.
const FormsEntry* FormsOf(uint16_t code) {
  return (code >> 8) == 0x06 ? &kArabicForms[code & 0xFF] : nullptr;
}

}  // namespace

int CodeBidiClass(uint16_t code) { return kDirectionTable[code] & kClassMask; }

int CodeDirection(uint16_t code) { return kDirectionTable[code] >> kDirectionShift; }

int CodeJoiningType(uint16_t code) {
  const FormsEntry* entry = FormsOf(code);
  return entry ? entry->joining : 0;
}

uint16_t PresentationFormOf(uint16_t code, int form) {
  const FormsEntry* entry = FormsOf(code);
  return entry && form >= 0 && form < 4 ? entry->forms[form] : 0;
}

uint16_t ShapedCode(uint16_t code, int form) {
  const uint16_t shaped = PresentationFormOf(code, form);
  return shaped ? shaped : code;
}
