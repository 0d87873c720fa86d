// Prompt access for the page readers: through the engine's prompt pointer
// once initialised, else the table itself.
#pragma once
#include "render/page/prompt_table.h"

inline PromptEntry& PromptAt(int n) { return (g_Prompts != nullptr ? g_Prompts : g_PromptTable)[n]; }

// Limits a value to the prompt's range; a prompt whose limits are equal has none.
inline int LimitToPrompt(int value, int n) {
  const PromptEntry& p = PromptAt(n);
  if (p.minimum == p.maximum) return value;
  if (value < p.minimum) return p.minimum;
  if (value > p.maximum) return p.maximum;
  return value;
}

// Copies a text into a prompt's buffer, cut to its length.
void SetPromptText(int n, const char* text);
