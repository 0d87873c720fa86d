/*
 * Empties the character cache, lines and logos, then parses a page from memory into g_PageStore.
 * The current attributes are saved before the parse and restored after it.
 */
#include "render/frame/memory_page_loader.h"

#include <memory>

#include "render/page/character_cache.h"
#include "render/page/engine_helpers.h"
#include "render/page/face_memory.h"
#include "render/page/message_funnel.h"
#include "render/page/page_store.h"
#include "render/page/page_stream_state.h"

int32_t LoadPageFromMemory(const uint8_t* data, uint32_t size) {
  ResetCharacterCache();
  g_PageStore.ResetAllLines();
  g_FaceMemory.UnloadLogos();
  g_PageType = 0;
  TextObject saved{};
  // Fills saved from the current attributes, leaving out bit 0x200; it has to happen before
  // ParseStream changes them.
  g_PageStore.ApplyCurrentAttributes(~0x200u, ~0u, &saved);
  // The stream state holds an 8 KB end filler: kept off the player's stack.
  auto stream = std::make_unique<PageStreamState>();
  stream->SetMemory(data, size);
  g_PageStore.ParseStream(stream.get(), 0, 0);
  g_PageStore.ResetCursor();
  SetCurrentAttributes(saved);
  g_PageStore.ClearChangeMarks();
  for (int prompt : {8, 9, 10, 11}) NotifyPromptChanged(prompt);
  return 0;
}
