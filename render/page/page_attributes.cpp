// Current attributes into text objects and back into the prompts.
#include <cstring>

#include "render/page/attribute_table.h"
#include "render/page/page_store.h"
#include "render/page/prompt_table.h"

namespace {

// Byte offset in a text object of each attribute-table entry.
constexpr uint8_t kFieldOffsets[27] = {96,  97,  98,  100, 101, 102, 104, 106, 108, 109, 110, 111, 112, 113,
                                       114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126};

// Offsets by table index, worked out at compile time. The first 2 * kColorSlots entries come in
// pairs, one pair per colour slot of 6 bytes: the even entry sits at the slot's start, the odd one
// 4 bytes in. Entry 5 is thus the second part of slot 2, at 2 * 6 + 4 = 16. Later entries take
// their offset from kFieldOffsets, so its order must follow the attribute table.
struct EntryOffsets {
  uint8_t at[kAttributeEntries];
  constexpr EntryOffsets() : at() {
    for (int i = 0; i < kAttributeEntries; ++i) {
      at[i] = static_cast<uint8_t>(i < 2 * kColorSlots ? (i / 2) * 6 + (i % 2) * 4 : kFieldOffsets[i - 2 * kColorSlots]);
    }
  }
};
constexpr EntryOffsets kEntryOffsets;
// The factor 6 above is the size of a colour slot; another size would shift the colour offsets.
static_assert(sizeof(TextColor) == 6);

int EntryOffset(int index) { return kEntryOffsets.at[index]; }

// Fixed-size copies: the compiler turns them into plain loads and stores.
template <typename T>
bool StoreIfDifferentAs(uint8_t* field, const void* current) {
  // Copying through locals avoids alignment and aliasing trouble with the raw byte pointers.
  T have, want;
  std::memcpy(&have, field, sizeof(T));
  std::memcpy(&want, current, sizeof(T));
  if (have == want) return false;
  std::memcpy(field, &want, sizeof(T));
  return true;
}

// The size comes from the attribute table; anything but 1 or 2 is copied as four bytes.
bool StoreIfDifferent(uint8_t* field, const void* current, int size) {
  switch (size) {
    case 1: return StoreIfDifferentAs<uint8_t>(field, current);
    case 2: return StoreIfDifferentAs<uint16_t>(field, current);
    default: return StoreIfDifferentAs<uint32_t>(field, current);
  }
}

}  // namespace

// Walks the attribute table up to its entry of size 0 and copies the selected current values into
// the object. The result holds the attribute bits of the entries whose stored value really
// differed, so 0 means the object is as it was.
uint32_t CPageStore::ApplyCurrentAttributes(uint32_t attribute_mask, uint32_t group_mask, TextObject* object) {
  // The shared empty cell stands for many positions, so a write to it would show in all of them.
  if (object == nullptr || IsSharedEmptyCell(object)) return 0;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(object);
  uint32_t changed = 0;
  for (int i = 0; g_AttributeTable[i].size != 0; ++i) {
    const AttributeTableEntry& entry = g_AttributeTable[i];
    // A match in either mask is enough; an entry is skipped when both miss.
    if ((entry.groupBit & group_mask) == 0 && (entry.attributeBit & attribute_mask) == 0) continue;
    if (entry.current == nullptr) continue;
    // Little-endian: the low byte or low 16 bits of the current value come first.
    uint8_t* field = bytes + EntryOffset(i);
    if (!StoreIfDifferent(field, entry.current, entry.size)) continue;
    changed |= entry.attributeBit;
  }
  return changed;
}

namespace {

struct ReportedField {
  uint32_t bit;
  int prompt;
};

// In reporting order.
constexpr ReportedField kReported[] = {
    {kAttrSpread, 29},     {kAttrRotation, 3},  {kAttrFace, 7},       {kAttrSize, 0},      {kAttrAspect, 1},
    {kAttrSlant, 2},       {kAttrEdgeKind, 4},  {kAttrEdgeStyle, 5},  {kAttrEdgeSize, 6},  {kAttrEdgeSpread, 30},
    {kAttrSpacing, 38},    {kAttrByteE, 80},    {kAttrByteF, 81},     {0x800000, 39},      {0x400000, 40},
    {0x200000, 41},        {0x100000, 42},      {0x80000, 43},        {0x40000, 44},
};

// Reads the field behind one attribute bit for ReportAttributes; a bit without a case gives 0.
int FieldValue(const TextObject& o, uint32_t bit) {
  switch (bit) {
    case kAttrSpread: return o.spread;
    case kAttrRotation: return o.rotation;
    case kAttrFace: return o.face;
    case kAttrSize: return o.size;
    case kAttrAspect: return o.aspect;
    case kAttrSlant: return o.slant;
    case kAttrEdgeKind: return o.edgeKind;
    case kAttrEdgeStyle: return o.edgeStyle;
    case kAttrEdgeSize: return o.edgeSize;
    case kAttrEdgeSpread: return o.edgeSpread;
    case kAttrSpacing: return o.spacing;
    case kAttrByteE: return o.attrE;
    case kAttrByteF: return o.attrF;
    case 0x800000: return o.extent[0];
    // These extents are signed values held in a byte: a stored 246 is reported as -10.
    case 0x400000: return static_cast<int8_t>(o.extent[1]);
    case 0x200000: return static_cast<int8_t>(o.extent[2]);
    case 0x100000: return o.extent[3];
    case 0x80000: return static_cast<int8_t>(o.extent[4]);
    case 0x40000: return static_cast<int8_t>(o.extent[5]);
    default: return 0;
  }
}

// Colour groups reported: slot and the prompt that carries its companion.
struct ReportedSlot {
  uint16_t group;
  int slot;
  int prompt;
};
// The group bits are not slot numbers: bit 0x4 stands for slot 4 and 0x40 for slot 6.
constexpr ReportedSlot kReportedSlots[] = {{0x1, 0, 46},  {0x2, 1, 50},  {0x4, 4, 47},   {0x8, 5, 51},
                                           {0x40, 6, 48}, {0x80, 7, 52}, {0x100, 8, 49}, {0x200, 9, 53}};

}  // namespace

// The way back from ApplyCurrentAttributes: the object's selected colours become the current ones
// and its other selected fields go into their prompts. The object is only read.
void CPageStore::ReportAttributes(uint32_t attribute_mask, uint32_t group_mask, const TextObject* object) {
  if (object == nullptr) return;
  for (const ReportedSlot& s : kReportedSlots) {
    if ((group_mask & s.group) == 0) continue;
    // The colour is in place before its prompt is set, so whoever is notified finds the new one.
    g_CurrentColors[s.slot] = object->colors[s.slot];
    SetPromptValueNotify(s.prompt, -1);
  }
  for (const ReportedField& f : kReported) {
    if ((attribute_mask & f.bit) == 0) continue;
    // A face number past the last typeface, such as a logo cell's, does not go into the face
    // prompt.
    if (f.bit == kAttrFace && object->face > kLastTypeface) continue;
    SetPromptValueNotify(f.prompt, FieldValue(*object, f.bit));
  }
}

const AttributeTableEntry* CPageStore::GetAttributeTable() { return g_AttributeTable; }
