// The run-list object of the video window's border.
#pragma once
#include <cstdint>

// The outline object for a box header (24 bytes) of height x width with the
// border's edge parameters; the object kept from the last call while the
// window is unchanged. Null when it does not fit its buffer.
const uint8_t* BuildVideoWindowOutline(const uint8_t* header, int height, int width, int kind, int size,
                                       int style, int spread);
