// Writes a frame of the library's output bitmap (32-bit B, G, R, A rows, bottom
// up when the height is positive) as an RGB PNG.
#pragma once
#include <cstdint>
#include <string>

bool WriteFramePng(const std::string& path, int32_t width, int32_t height, const uint8_t* bits);
