/*
 * Builds one flat table that pairs each attribute of a text object with its size, its bit and a
 * pointer to the value new text takes. Two entries per colour slot come first, then the field
 * entries and a zero-size terminator. The colour pointers are set while statics are constructed,
 * but the field pointers stay null until BindAttributeTable runs with g_Prompts in place.
 */
#include "render/page/attribute_table.h"

#include <cstddef>

#include "render/page/prompt_table.h"

TextColor g_CurrentColors[kColorSlots];

const uint16_t kSlotGroupBits[kColorSlots] = {0x1,   0x2,   0x1000, 0x2000, 0x4,   0x8,    0x40,   0x80,
                                              0x100, 0x200, 0x10,   0x20,   0x400, 0x800, 0x4000, 0x8000};

namespace {

struct FieldBinding {
  uint16_t size;
  uint32_t attributeBit;
  int prompt;  // -1: no current value
};

// The 27 field entries in field order (bytes 96 to 126 of a text object).
constexpr FieldBinding kFields[] = {
    {1, kAttrSpread, 29},      {1, kAttrSlant, 2},        {2, kAttrRotation, 3},   {1, kAttrFace, 7},
    {1, kAttrSpacing, 38},     {2, kAttrCode, -1},        {2, kAttrSize, 0},       {2, kAttrAspect, 1},
    {1, kAttrEdgeSpread, 30},  {1, kAttrEdgeKind, 4},     {1, kAttrEdgeStyle, 5},  {1, kAttrEdgeSize, 6},
    {1, kAttrByteA, 57},       {1, kAttrByteB, 54},       {1, kAttrByteC, 55},     {1, kAttrByteD, 56},
    {1, 0x800000, 39},         {1, 0x400000, 40},         {1, 0x200000, 41},       {1, 0x100000, 42},
    {1, 0x80000, 43},          {1, 0x40000, 44},          {1, 0x20000, 58},        {1, 0x10000, 59},
    {1, 0x8000, 60},           {1, kAttrByteE, 80},       {1, kAttrByteF, 81},
};
static_assert(sizeof(kFields) / sizeof(kFields[0]) == 27);

// Below 32 an even index gives a slot's colour and the odd one after it that slot's opacity: index
// 5 is the opacity of slot 2, group bit 0x1000. Index 34 is kFields[2], the rotation.
AttributeTableEntry EntryAt(int index) {
  if (index < 2 * kColorSlots) {
    const int slot = index / 2;
    TextColor& current = g_CurrentColors[slot];
    if (index % 2 == 0) return {4, kSlotGroupBits[slot], 0, &current.color};
    return {2, kSlotGroupBits[slot], 0, &current.opacity};
  }
  const FieldBinding& f = kFields[index - 2 * kColorSlots];
  return {f.size, 0, f.attributeBit, nullptr};
}

struct TableBuilder {
  TableBuilder() {
    for (int i = 0; i < kAttributeEntries; ++i) g_AttributeTable[i] = EntryAt(i);
    g_AttributeTable[kAttributeEntries] = {0, 0, 0, nullptr};
  }
};

}  // namespace

AttributeTableEntry g_AttributeTable[kAttributeEntries + 1];
static TableBuilder g_table_builder;

void BindAttributeTable() {
  for (int i = 0; i < 27; ++i) {
    const int prompt = kFields[i].prompt;
    // The address is taken from g_Prompts as it is now, so the entries need binding again if the
    // prompt array moves.
    g_AttributeTable[2 * kColorSlots + i].current =
        (prompt >= 0 && g_Prompts != nullptr) ? &g_Prompts[prompt].value : nullptr;
  }
}
