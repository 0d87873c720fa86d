// Copying the selection to the clipboard and pasting from it: 8-bit text,
// UTF-16 text and, between copies of the authoring program, whole cells
// (format 129: one 144-byte cell per text byte, a logo cell followed by its
// 260-byte picture path).
#pragma once
#include <cstdint>

constexpr int kClipboardTextMax = 8000;
constexpr int kLogoPathBytes = 260;
extern const char kCellFormatOwner[];  // the window title whose cells are taken

enum CopyResult : int {
  kCopyFailed = -1,        // no text block, or the clipboard could not be opened
  kCopyDone = 0,
  kCopyWithoutCells = 1,   // only the two text formats were set
  kCopyTooLong = 2,        // more than 8000 text bytes: nothing copied
};

int CopySelectionToClipboard();
// Inserts the clipboard's text at the cursor; false when there is none.
bool PasteFromClipboard();
