// The engine behind the exported functions: one global instance dispatches
// every command code by its group.
#pragma once
#include <cstdint>

#include "render/frame/command_codes.h"

// Crawl bookkeeping of the render loop.
struct CrawlScanState {
  int16_t strip_height = 0;
  int16_t crawl_position = 0;
  int16_t strip_top = 0;
  int16_t strip_bottom = 0;
  int32_t strip_count = 0;
  int32_t scrolled = 0;
};

class CCommandProcessor {
 public:
  CCommandProcessor() = default;
  virtual ~CCommandProcessor() = default;
  CCommandProcessor(const CCommandProcessor&) = delete;
  CCommandProcessor& operator=(const CCommandProcessor&) = delete;

  int32_t Dispatch(int32_t code, int32_t value, void* data);
  bool IsInitialised() const { return initialised_ != 0; }

  int32_t SystemCommand(int32_t code, int32_t value, void* data);
  int32_t PageCommand(int32_t code, int32_t value, void* data);
  int32_t SetupCommand(int32_t code, int32_t value, void* data);

  bool AllocateBuffers();
  bool ReallocateBuffers();
  int32_t ReadPage(int32_t flags);
  int32_t GetCrawlDirection();

  int32_t strip_index = 0;
  CrawlScanState crawl;

 private:
  int32_t Initialize(const CommandInitRecord* record);
  int32_t Resize();
  int32_t IdleStep(int32_t may_sleep);
  int32_t WriteSetup(const char* path);

  uint8_t initialised_ = 0;
};

extern CCommandProcessor g_CommandProcessor;

// The engine's page path and default-folder pointers, kept by Initialize.
extern char* g_EnginePagePath;
extern char* g_EngineDefaultDirectory;

// The only road from the exports into the engine.
int32_t SendCommand(int32_t code, int32_t value, void* data);
// SendCommand with the result cut to its low 16 bits (zero-extended).
int32_t SendCommandWord(int32_t code, int32_t value, void* data);
