// Reads a page held in memory (the player's global block) into the page store.
#pragma once
#include <cstdint>

// The page's inline settings do not stay current: the attributes in force
// before the read are restored after it. Returns 0.
int32_t LoadPageFromMemory(const uint8_t* data, uint32_t size);
