/*
 * Passes changes of folders, typefaces and attributes on to the prompts, page lines and frame rows
 * that depend on them.
 */
#include "render/page/engine_helpers.h"

#include "render/frame/interface_state.h"
#include "render/frame/absolute_path.h"
#include "render/page/face_memory.h"
#include "render/page/message_funnel.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/prompt_table.h"
#include "render/page/row_flag_table.h"
#include "render/page/text_copy.h"

void ResolveSetupDirectories() {
  for (int index : {12, 13, 31}) {
    char absolute[kPathChars];
    // A path that can't be made absolute leaves its prompt as it was.
    if (!MakeAbsolutePath(GetPromptText(index), g_DefaultDirectory, absolute, sizeof absolute)) continue;
    CopyTextTerminated(GetPromptText(index), absolute, static_cast<size_t>(g_Prompts[index].text_length) + 1);
  }
}

void LoadTypefaceSlot(int slot, const char* extension) {
  // Also true when the file could not be read and the error was reported, so the notices go out
  // then too.
  if (g_FaceMemory.LoadTypefaceFile(slot, extension)) {
    if (slot < kLastTypeface) {
      NotifyPromptChanged(7);
      int count = g_Prompts[21].value + 1;
      // The value runs in a ring from 1 to 25: 24 gives 25, and 25 gives 1.
      g_Prompts[21].value = static_cast<int16_t>(count > 25 ? 1 : count);
    }
    NotifyPromptChanged(21);
  }
  for (int row = kPageRows - 1; row >= 0; --row) g_PageStore.MarkLineChanged(row, 1);
  // Slots count from 0, faces from 1.
  if (slot >= 0 && slot < kLastTypeface) NotifyFaceLoaded(slot + 1);
}

void InvalidateAllRows(int line) {
  g_RowFlagTable.MarkRange(0, kRowCount);
  g_PageStore.MarkLinesChangedFrom(line);
}

void SetCurrentAttributes(const TextObject& object) { RestoreCurrentAttributes(object); }
