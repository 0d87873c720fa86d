// The renderer's 82 numbered prompts: its settings and the current text attributes.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPromptCount = 82;

enum PromptKind : uint16_t {
  kPromptText = 0,
  kPromptSigned = 1,
  kPromptUnsigned = 2,
  kPromptFlag = 6,
  kPromptFace = 8,
  kPromptFolder = 9,
  // 3, 4, 5 and 10 are named choices whose current name stands in the text.
};

// Fields in the table's order; naturally aligned, since no file or caller reads
// the entries as bytes (a packed pointer would be misaligned).
struct PromptEntry {
  int16_t value;
  int16_t text_length;  // most characters the text buffer takes (buffer has one more)
  int16_t maximum;
  int16_t minimum;
  uint16_t kind;
  char* text;           // library-owned buffer, or null
  int16_t changed;      // -1 after a change, else as initialised until the player resets it
};
static_assert(offsetof(PromptEntry, kind) == 8 && offsetof(PromptEntry, text) == sizeof(char*) * ((10 + sizeof(char*) - 1) / sizeof(char*)));

// Prompts whose texts are long paths or names hold 263 characters (264-byte buffer).
constexpr int kPromptPathLength = 263;

extern PromptEntry g_PromptTable[kPromptCount];
// The engine's prompt pointer; the Initialize command sets it from its record.
extern PromptEntry* g_Prompts;

// Engine accessors through g_Prompts; callers pass fixed, valid numbers.
char* GetPromptText(int index);
int GetPromptValueInternal(int index);
// Stores the value unchecked, then sends the prompt-changed notice (which clamps).
void SetPromptValueNotify(int index, int value);
// Clamps into the prompt's limits first, then notifies.
void SetPromptValueClampedNotify(int index, int value);
