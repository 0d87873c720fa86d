// Module-wide state of the exported interface: folders, paths and status flags.
#pragma once
#include <cstdint>

constexpr int kPathChars = 260;

extern char g_DefaultDirectory[kPathChars];
extern uint8_t g_DefaultDirectorySet;
extern char g_PagePath[kPathChars];
extern char g_WorkingPath[kPathChars];
extern char g_InitErrorText[200];
extern int32_t g_OutputBuilt;
extern int32_t g_PageChanged;
