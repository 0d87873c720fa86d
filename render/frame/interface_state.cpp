/*
 * Defines the shared interface state, which starts as empty strings and zero flags.
 */
#include "render/frame/interface_state.h"

char g_DefaultDirectory[kPathChars];
uint8_t g_DefaultDirectorySet = 0;
char g_PagePath[kPathChars];
char g_WorkingPath[kPathChars];
char g_InitErrorText[200];
int32_t g_OutputBuilt = 0;
int32_t g_PageChanged = 0;
