// The page palette: 64 colours a page stream addresses by number.
#pragma once

#include "render/page/text_object.h"

constexpr int kPagePaletteEntries = 64;

extern TextColor g_PagePalette[kPagePaletteEntries];

// Every entry opaque colour 0; entry 6 full white, entry 7 0x000000FF.
void ResetPagePalette();
