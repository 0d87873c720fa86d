// Path helpers of the drawing side.
#pragma once
#include <cstddef>

// Joins a path from a page or setup file with a folder: "C:x" -> "C:\x",
// "\x" -> the folder's drive + "\x", else folder + "\" + path (the folder
// alone for an empty path). False, with `out` empty, when it does not fit.
bool MakeAbsolutePath(const char* path, const char* directory, char* out, size_t size);
