// Display types: how a page comes on screen, shared by page types and
// transitions, and their names.
#pragma once
#include <cstdint>

enum : int {
  kDisplayCut = 0,
  kDisplayRoll = 4,
  kDisplayCrawl = 5,
  kDisplaySparkle = 31,
  kFirstBlockDisplay = 64,
  kFirstRandomBlockDisplay = 124,
  kLastBlockDisplay = 126,
};

// Block transitions: 64 + mode * 30 + size * 10 + pattern for modes 0 (scan)
// and 1 (zig-zag); 124-126 random blocks (mode 2) of sizes 0-2.
struct BlockDisplay {
  int mode, size, pattern;
};
bool DecodeBlockDisplay(int type, BlockDisplay& out);

// Writes the type's name into `output` (at most `length` bytes with the
// terminator); a negative type leaves it untouched. Returns `output`.
char* GetDisplayTypeName(char* output, int type, int length);

// Index of the first value equal to `key`, -1 when none; values[0] is always compared.
int IndexOfValue(int32_t key, const int32_t* values, int count);
