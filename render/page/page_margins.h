// Page margins (signed 16-bit), set by page streams and read by the layout.
#pragma once
#include <cstdint>

struct PageMargins {
  int16_t top = 48;
  int16_t bottom = 435;
  int16_t left = 220;
  int16_t right = 1450;
  int16_t savedTop = -1;  // remembered top margin of the text-area placement, -1 none
};

extern PageMargins g_PageMargins;
