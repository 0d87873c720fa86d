/*
 * Turns display type numbers into names by range: block transitions are split into mode, size and
 * pattern and their name is pieced together, while other types index fixed tables. The decoder
 * runs first and its range check picks the path, so types outside 64 to 126 fall through to the
 * tables or the unknown text. All names pass through one bounded copy.
 */
#include "render/frame/display_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The index is the display type itself, so the null entries at 44 and 45 must stay to hold later
// names in place; those two types get the unknown text.
const char* const kFixedNames[64] = {
    "Cut", "Row Reveal", "Word Reveal", "Character Reveal", "Roll", "Crawl",
    "Wipe from Top to Bottom", "Wipe from Bottom to Top", "Wipe Up & Down from Center",
    "Wipe To Center-Vertical", "Flip Old Page Up", "Flip Old Page Down", "Flip New Page Up",
    "Flip New Page Down", "Tumble", "Rotate New Page On", "Rotate Old Page Off", "Roll Up",
    "Roll Down", "Push Up", "Push Down", "Squeeze Up", "Squeeze Down", "Spring Up",
    "Spring Down", "Climb", "Fall", "Fold Up", "Fold Down", "Unfold Up", "Unfold Down",
    "Sparkle", "Open", "Close", "Fade In", "Fade Out", "Wipe from Upper Right",
    "Wipe from Right to Left", "Wipe from Lower Right", "Wipe from Upper Left",
    "Wipe from Left to Right", "Wipe from Lower Left", "Wipe Left & Right from Center",
    "Wipe In from the Sides", nullptr, nullptr, "Iris-Open from Upper Left",
    "Iris-Open from Left", "Iris-Open from Lower Left", "Iris-Open from Top",
    "Iris-Open from Center", "Iris-Open from Bottom", "Iris-Open from Upper Right",
    "Iris-Open from Right", "Iris-Open from Lower Right", "Iris-Close to Upper Left",
    "Iris-Close to Left", "Iris-Close to Lower Left", "Iris-Close to Top",
    "Iris-Close to Center", "Iris-Close to Bottom", "Iris-Close to Upper Right",
    "Iris-Close to Right", "Iris-Close to Lower Right",
};

const char* const kRollCrawlNames[8] = {
    "Roll-From Top to Top",     "Roll-From Top to Bottom",  "Roll-From Bottom to Top",
    "Roll-From Bottom to Bottom", "Crawl-From Left to Left", "Crawl-From Left to Right",
    "Crawl-From Right to Left", "Crawl-From Right to Right",
};

const char* const kBlockPrefixes[3] = {"Scan Block-", "Zig Zag-", "Random Block-"};
const char* const kBlockSizes[3] = {"Small", "Med.", "Big"};
const char* const kBlockDirections[10] = {
    "-Upper Right", "-Right", "-Lower Right", "-Top", "-Spiral In",
    "-Spiral Out", "-Bottom", "-Upper Left", "-Left", "-Lower Left",
};

const char kUnknown[] = "Unknown Display Type";

void CopyBounded(char* output, const char* text, int length) {
  // This test must precede the cast: a length of 0 would turn length - 1 into a huge size_t. A
  // length of 1 writes just the terminator.
  if (length <= 0) return;
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(length - 1));
  std::memcpy(output, text, n);
  output[n] = '\0';
}

}  // namespace

bool DecodeBlockDisplay(int type, BlockDisplay& out) {
  if (type < kFirstBlockDisplay || type > kLastBlockDisplay) return false;
  // Random blocks carry only a size. The division below would read 125 as size 0, pattern 1
  // instead of size 1.
  if (type >= kFirstRandomBlockDisplay) {
    out = BlockDisplay{2, type - kFirstRandomBlockDisplay, 0};
    return true;
  }
  const int n = type - kFirstBlockDisplay;
  // Type 107 gives n = 43, hence mode 1, size 1, pattern 3: "Zig Zag-Med.-Top".
  out = BlockDisplay{n / 30, n % 30 / 10, n % 10};
  return true;
}

char* GetDisplayTypeName(char* output, int type, int length) {
  if (type < 0) return output;
  BlockDisplay block;
  if (DecodeBlockDisplay(type, block)) {
    // The longest combination, such as "Scan Block-Small-Upper Right", takes 28 characters plus
    // the terminator.
    char name[40];
    std::snprintf(name, sizeof name, "%s%s%s", kBlockPrefixes[block.mode], kBlockSizes[block.size],
                  block.mode == 2 ? "" : kBlockDirections[block.pattern]);
    CopyBounded(output, name, length);
  } else if (type < 64 && kFixedNames[type]) {
    CopyBounded(output, kFixedNames[type], length);
  } else if (type >= 128 && type <= 135) {
    CopyBounded(output, kRollCrawlNames[type - 128], length);
  } else {
    CopyBounded(output, kUnknown, length);
  }
  return output;
}

int IndexOfValue(int32_t key, const int32_t* values, int count) {
  int i = 0;
  // The count is tested after the comparison, so values needs one readable element even when count
  // is 0.
  do {
    if (values[i] == key) return i;
  } while (++i < count);
  return -1;
}
