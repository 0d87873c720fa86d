// Command codes of the command processor; the high byte is the group
// (0 system, 8 page, 10 setup).
#pragma once
#include <cstdint>

enum CommandCode : int32_t {
  kCmdIdleStep = 0,
  kCmdInitialize = 1,
  kCmdResize = 2,
  kCmdTerminate = 4,
  kCmdResetOutput = 8,
  kCmdRenderPage = 0x800,
  kCmdRenderBuffer = 0x801,
  kCmdRollScans = 0x802,
  kCmdCrawlScans = 0x803,
  kCmdReadPage = 0x804,
  kCmdRenderChanged = 0x805,
  kCmdCrawlDirection = 0x815,
  kCmdReadSetup = 0xA00,
  kCmdWriteSetup = 0xA01,
};

struct PromptEntry;

// Handed to the Initialize command: the engine keeps the three pointers.
struct CommandInitRecord {
  PromptEntry* prompts;
  char* page_path;
  char* default_directory;
};

// A page held in memory (RenderBuffer).
struct MemoryPage {
  const uint8_t* data;
  uint32_t size;
};
