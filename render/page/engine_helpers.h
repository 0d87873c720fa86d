// Small functions the engine shares: setup folders, typeface loading with its
// notices, and the invalidation of every row.
#pragma once

struct TextObject;

// Prompts 12, 13 and 31 made absolute against g_DefaultDirectory.
void ResolveSetupDirectories();
// Loads a typeface (or texture/logo) file into a face slot with the prompt
// notices and marks every page line changed.
void LoadTypefaceSlot(int slot, const char* extension);
// Every frame row marked for redraw and the page lines from `line` on changed.
void InvalidateAllRows(int line);
// The text object's colours and attributes become the current ones.
void SetCurrentAttributes(const TextObject& object);
