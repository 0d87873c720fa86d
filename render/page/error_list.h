// The list of every message text the library showed or would have shown.
#pragma once
#include <cstdint>

constexpr int kErrorListEntries = 40;
constexpr int kErrorListEntryChars = 256;

extern char g_ErrorMessages[kErrorListEntries][kErrorListEntryChars];
extern int32_t g_ErrorMessageCount;      // 0..40
extern int32_t g_ErrorMessagesDisabled;  // nonzero: no message boxes (the state at load)

// Appends a text (kept to 255 characters) while the list has room; a full list takes nothing.
void AppendErrorMessage(const char* text);
void ClearErrorList();
// Entry i for 0 <= i < count, else null.
const char* ErrorListEntry(int i);
