/*
 * Routes each command code to a system, page or setup handler, which drives the engine through the
 * functions in the engine namespace. Initialize must succeed before IdleStep does any work; it
 * stores the host's pointers, allocates memory and reads the setup. After that the host sends page
 * commands to load and draw, and calls the idle step repeatedly to finish changed lines and update
 * the output. Results are small integers whose meaning depends on the command.
 */
#include "render/frame/command_processor.h"

#include <cstring>

#include "platform/clock.h"
#include "render/frame/edit_hooks.h"
#include "render/frame/engine_links.h"
#include "render/frame/exported_structs.h"
#include "render/frame/interface_state.h"
#include "render/frame/roll_step.h"
#include "render/page/message_funnel.h"
#include "render/page/prompt_table.h"
#include "render/page/text_copy.h"

bool EngineLinksRegistered();

CCommandProcessor g_CommandProcessor;
// Both start at the engine's own buffers. Initialize swaps in the host's pointers without copying
// the text, so the host must keep that memory alive.
char* g_EnginePagePath = g_PagePath;
char* g_EngineDefaultDirectory = g_DefaultDirectory;

int32_t SendCommand(int32_t code, int32_t value, void* data) {
  return g_CommandProcessor.Dispatch(code, value, data);
}

int32_t SendCommandWord(int32_t code, int32_t value, void* data) {
  // A failure of -1 reaches the caller as 65535, so testing for a negative result does not work
  // here.
  return static_cast<uint16_t>(SendCommand(code, value, data));
}

int32_t CCommandProcessor::Dispatch(int32_t code, int32_t value, void* data) {
  // Only a roll step may find the rows as the last render left them.
  if (code != kCmdRollScans) NoteRowsRendered(false);
  // The shift leaves the group: 0x805 gives 8, and PageCommand then switches on the low byte, 5.
  // An unknown code returns 0, the same as many successful commands.
  switch (code >> 8) {
    case 0: return SystemCommand(code, value, data);
    case 8: return PageCommand(code, value, data);
    case 10: return SetupCommand(code, value, data);
    default: return 0;
  }
}

int32_t CCommandProcessor::SystemCommand(int32_t code, int32_t value, void* data) {
  switch (code) {
    case kCmdIdleStep: return IdleStep(value);
    case kCmdInitialize: return Initialize(static_cast<const CommandInitRecord*>(data));
    case kCmdResize: return Resize();
    case kCmdTerminate: engine::TerminateSubstitutions(); return 0;
    case kCmdResetOutput:
      engine::InvalidateAllRows(0);
      engine::ResetOutput();
      return 0;
    default: return 0;
  }
}

int32_t CCommandProcessor::PageCommand(int32_t code, int32_t value, void* data) {
  switch (code & 0xFF) {
    case kCmdRenderPage & 0xFF: {
      // A nonzero read result skips drawing, but the page info is still filled in when the caller
      // asks for it.
      int32_t result = ReadPage(2);
      if (result == 0) engine::RenderPage();
      if (data) engine::FillPageInfo(data);
      return result;
    }
    case kCmdRenderBuffer & 0xFF:
      // Without data the page already loaded is drawn again.
      if (data) {
        const auto* page = static_cast<const MemoryPage*>(data);
        engine::LoadPageFromMemory(page->data, page->size);
      }
      engine::RenderPage();
      return 0;
    case kCmdRollScans & 0xFF: engine::RollScans(value); return 0;
    case kCmdCrawlScans & 0xFF: engine::CrawlScans(value); return 0;
    case kCmdReadPage & 0xFF: {
      int32_t result = ReadPage(value);
      if (data) engine::FillPageInfo(data);
      return result;
    }
    case kCmdRenderChanged & 0xFF: return engine::RenderChangedLines(static_cast<ScreenRect*>(data));
    case kCmdCrawlDirection & 0xFF: return GetCrawlDirection();
    default: return 0;
  }
}

int32_t CCommandProcessor::SetupCommand(int32_t code, int32_t value, void* data) {
  switch (code & 0xFF) {
    case kCmdReadSetup & 0xFF: return engine::ReadCurrentSetup(static_cast<uint32_t>(value));
    case kCmdWriteSetup & 0xFF: return WriteSetup(static_cast<const char*>(data));
    default: return 0;
  }
}

int32_t CCommandProcessor::Initialize(const CommandInitRecord* record) {
  // Checked before any global changes, so a refused call leaves the earlier pointers in place.
  if (!record || !EngineLinksRegistered()) return -1;
  g_Prompts = record->prompts;
  g_EnginePagePath = record->page_path;
  g_EngineDefaultDirectory = record->default_directory;

  // The pool is allocated once and kept by later initialisations.
  if (!engine::AllocateFaceMemory(64)) {
    ShowMessage("Unable to Allocated font memory\nWill attempt to allocate smaller amount", -1);
    if (!engine::AllocateFaceMemory(64)) {
      ShowMessage("Can not Allocated font memory\n", -1);
      return -1;
    }
  }
  engine::ResetPageDefaults();
  if (!AllocateBuffers()) return -1;
  engine::ResetGlyphRasteriser();
  ConfigureEditHooks(256);
  engine::ClearPage();
  CopyTextTerminated(g_EnginePagePath, g_WorkingPath, kPathChars);
  // A setup that cannot be read is reported as 1 but does not stop initialisation; -1 is kept for
  // the failures that do.
  int32_t result = engine::ReadCurrentSetup(0) != 0 ? 1 : 0;
  engine::ClearPage();
  // Set last, so IdleStep does nothing until the memory and buffers exist.
  initialised_ = 1;
  return result;
}

int32_t CCommandProcessor::Resize() {
  // Returns -1 when the buffers cannot grow, 1 when the setup read gives a nonzero result, and 0
  // otherwise. The page is cleared afterwards, so the caller has to load it again before drawing.
  if (!ReallocateBuffers()) return -1;
  int32_t result = engine::ReadCurrentSetup(0) != 0 ? 1 : 0;
  engine::ClearPage();
  return result;
}

// Both the first allocation and a resize go through ReallocateBuffers, so that
// what must grow grows in one place.
bool CCommandProcessor::AllocateBuffers() { return ReallocateBuffers(); }

bool CCommandProcessor::ReallocateBuffers() {
  // The line buffers, the output bitmap and the background bitmap grow together
  // when the frame grows; the output size is kept inside the frame.
  if (!engine::AllocateLineBuffers()) return false;
  if (!engine::AllocateFrameBitmaps()) return false;
  // Runs after both allocations, since the output size is fitted to the frame they were made for.
  engine::FitOutputSize();
  return true;
}

int32_t CCommandProcessor::IdleStep(int32_t may_sleep) {
  if (!initialised_) return 0;
  engine::CompactFaceMemory(2);
  engine::RenderNextChangedLine();
  engine::ReleasePendingStep();
  engine::UpdateOutput();
  // A nonzero poll result goes straight back to the caller, skipping both the dirty check and the
  // sleep.
  int32_t result = engine::PollSubstitutionChanges();
  if (result == 0) {
    if (engine::OutputIsDirty()) {
      result = 1;
    } else if (may_sleep) {
      // Sleeps just when nothing is waiting and the caller allows it, which keeps an idle loop
      // from using a whole processor.
      pf::SleepMs(1);
    }
  }
  return result;
}

int32_t CCommandProcessor::ReadPage(int32_t flags) { return engine::ReadCurrentPage(static_cast<uint32_t>(flags)); }

int32_t CCommandProcessor::GetCrawlDirection() { return engine::LineFlags(0); }

int32_t CCommandProcessor::WriteSetup(const char* path) {
  // A null path falls back to the text of prompt 15. Either way the name is copied into
  // g_WorkingPath, replacing what was there.
  const char* source = path ? path : GetPromptText(15);
  if (!CopyTextTerminated(g_WorkingPath, source, kPathChars)) return -1;
  if (!std::strchr(g_WorkingPath, '.')) {
    size_t n = std::strlen(g_WorkingPath);
    // Four characters and the terminator must fit: if kPathChars were 260, a name of 255 would be
    // the longest accepted.
    if (n + 4 >= static_cast<size_t>(kPathChars)) return -1;
    // The count of 5 includes the terminating zero.
    std::memcpy(g_WorkingPath + n, ".SET", 5);
  }
  // Unlike the old interface, a failed write is reported.
  return engine::WriteSetup(g_WorkingPath) != 0 ? -1 : 0;
}
