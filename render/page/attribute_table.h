// Ties every attribute of a text object to the current value new text takes.
#pragma once
#include <cstdint>

#include "render/page/text_object.h"

struct AttributeTableEntry {
  uint16_t size;         // 4 colour value, 2 word or opacity-and-fill pair, 1 byte; 0 ends
  uint16_t groupBit;     // colour-group bit of a colour entry
  uint32_t attributeBit;
  void* current;         // the current value; field entries point at a prompt's value
};

constexpr int kAttributeEntries = 59;
// Entries of the table and the terminator.
extern AttributeTableEntry g_AttributeTable[kAttributeEntries + 1];
// The current colour of each of the 16 colour slots.
extern TextColor g_CurrentColors[kColorSlots];
// Colour-group bit of each slot.
extern const uint16_t kSlotGroupBits[kColorSlots];

// Binds the field entries to their prompts' values (needs g_Prompts).
void BindAttributeTable();
