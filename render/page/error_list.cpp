/*
 * Keeps message texts in a fixed table in order of arrival, with g_ErrorMessageCount as both the
 * next write position and the bound for reads.
 */
#include "render/page/error_list.h"

#include <cstring>

char g_ErrorMessages[kErrorListEntries][kErrorListEntryChars];
int32_t g_ErrorMessageCount = 0;
int32_t g_ErrorMessagesDisabled = 1;

void AppendErrorMessage(const char* text) {
  if (g_ErrorMessageCount < 0 || g_ErrorMessageCount >= kErrorListEntries) return;
  char* entry = g_ErrorMessages[g_ErrorMessageCount];
  // A null text still takes an entry, as an empty string.
  size_t n = text ? strnlen(text, kErrorListEntryChars - 1) : 0;
  if (n) std::memcpy(entry, text, n);
  entry[n] = '\0';
  ++g_ErrorMessageCount;
}

void ClearErrorList() { g_ErrorMessageCount = 0; }

const char* ErrorListEntry(int i) {
  if (i < 0 || i >= g_ErrorMessageCount) return nullptr;
  return g_ErrorMessages[i];
}
