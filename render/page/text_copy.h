// Bounded copies of the engine's fixed-size texts.
#pragma once
#include <cstddef>

// strncpy semantics: stops at the terminator, pads with zeros up to n, adds no
// terminator when the source has n characters or more.
void CopyText(char* destination, const char* source, size_t n);
// Copies at most size - 1 characters and always terminates (size > 0).
// False when the source did not fit.
bool CopyTextTerminated(char* destination, const char* source, size_t size);
// The face name of a typeface header: the long name found that many 16-bit
// words after the header's start when the 32-bit value at byte 32 is nonzero,
// else the 16 characters at the header's start.
void CopyFaceName(char* destination, const unsigned char* header);
