// The setting codes 0-63 of the page stream: how many bytes each takes and
// where its value goes.
#pragma once
#include <cstdint>

enum PageValueKind : uint16_t {
  kValueNone = 0,
  kValueByte = 1,            // low-order byte of the target
  kValueWord = 2,
  kValueText = 3,            // text line into a 260-byte text
  kValueSpecial = 4,         // handled per code
  kValueTwoWords = 5,        // both dropped
  kValueVerticalByte = 11,   // scaled vertically, limited, low byte
  kValueVerticalWord = 12,   // scaled vertically, limited, 16 bits
  kValueAspectByte = 13,     // aspect-factor scaled while the text area is in force
  kValueAspectWord = 14,
};

// Where a code's value goes. A prompt target uses the entry's prompt number.
enum PageCodeTarget : uint8_t {
  kTargetPrompt = 0,
  kTargetScratch = 1,       // read and dropped
  kTargetPagePrompt8 = 2,   // the page's prompt-8 value
  kTargetPageType = 3,
  kTargetWorkingPath = 4,
};

struct PageCodeEntry {
  uint16_t kind;
  uint16_t prompt;
  uint8_t target;
};

constexpr int kPageCodes = 64;
extern const PageCodeEntry g_PageCodeTable[kPageCodes];
