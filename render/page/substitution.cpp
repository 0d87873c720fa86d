/*
 * Keeps the variables of a page whose text is filled in later. A variable is a special character
 * code in a cell, and the code's distance from kFirstSubstitutionCode picks its slot, which holds
 * name, value, source and the cell's last known place. AllocateSubstitutionSlot hands out a code,
 * RegisterSubstitutionVariable names it and reads file values, and the value setters store text
 * and mark the cell for drawing. A remembered place can be out of date, so the setters check it
 * and search the page through FindSubstitutionObject if needed. A negative alignKind means that a
 * slot is free.
 */
#include "render/page/substitution.h"

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "render/frame/interface_state.h"
#include "render/page/message_funnel.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"

SubstitutionSlot g_SubstitutionSlots[kSubstitutionSlots];
// An empty narrow or wide path means that there is no file; lookups then give empty results.
SubstitutionFilePath g_SubstitutionFilePath;

namespace {

const char kFileName[] = "SUBSTITUTE.VAL";
const char kSection[] = "SUBSTITUTIONS";
const char kLogoSection[] = "LOGO_SUBSTITUTIONS";

SubstitutionSlot* SlotOf(int code) {
  return IsSubstitutionCode(code) ? &g_SubstitutionSlots[code - kFirstSubstitutionCode] : nullptr;
}

// Compares at most as many units as a slot stores, so a longer name still matches its shortened
// copy. Upper and lower case differ.
bool SameName(const char16_t* a, const char16_t* b) {
  for (int i = 0; i < kSubstitutionTextMax; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

void FreeSlot(SubstitutionSlot& slot) {
  std::memset(&slot, 0, sizeof(slot));
  // Needed after the zeroing, because an alignKind of 0 counts as in use.
  slot.alignKind = -1;
}

// The value of a file-sourced variable from section "SUBSTITUTIONS".
void LookUpFileValue(SubstitutionSlot& slot) {
  wchar_t key[kSubstitutionTextUnits] = {};
  for (int i = 0; i < kSubstitutionTextMax && slot.name[i] != 0; ++i) key[i] = slot.name[i];
  wchar_t value[kSubstitutionFileValueUnits] = {};
  if (g_SubstitutionFilePath.wide[0] != 0) {
    pf::ProfileGetStringW(L"SUBSTITUTIONS", key, L"", value, kSubstitutionFileValueUnits,
                          g_SubstitutionFilePath.wide);
  }
  // Cleared first, so nothing of a longer earlier value is left, and a name that is missing from
  // the file ends up with an empty value.
  std::memset(slot.value, 0, sizeof(slot.value));
  for (int i = 0; i < kSubstitutionFileValueUnits && value[i] != 0; ++i) {
    slot.value[i] = static_cast<char16_t>(value[i]);
  }
}

// Marks the variable's cell for a new rendering when it holds the slot's code.
bool RefreshCell(SubstitutionSlot& slot, uint16_t code) {
  TextObject* cell = g_PageStore.GetTextObject(slot.row, slot.column, nullptr, 0);
  // False tells the caller that the remembered place no longer holds this variable, so that it can
  // search the page.
  if (cell == nullptr || cell->face == 0 || cell->code != code) return false;
  // The cached rendering shows the old text. It has to be given back before cacheEntry is zeroed,
  // as the entry could not be found from the cell afterwards.
  if (cell->cacheEntry != 0) g_PageStoreHooks.drop_cache_entry(cell->cacheEntry);
  cell->changeBits = 0;
  cell->cacheEntry = 0;
  g_PageStore.MarkLineChanged(slot.row, 1);
  g_PageStore.SetPendingLayout(slot.row, slot.alignKind);
  slot.loaded = 1;
  return true;
}

uint32_t SectionSize(const char* section, char* buffer, uint32_t size) {
  if (g_SubstitutionFilePath.narrow[0] == 0) {
    // Two zeros form an empty section list, which is why the buffer must hold at least 2 bytes;
    // the reading functions test for that.
    buffer[0] = buffer[1] = 0;
    return 0;
  }
  return pf::ProfileGetSection(section, buffer, size, g_SubstitutionFilePath.narrow);
}

}  // namespace

// The terminator comes on top of `max`, so the destination needs max + 1 units. A null source
// gives an empty text.
void CopySubstitutionText(char16_t* destination, const char16_t* source, int max) {
  int i = 0;
  for (; source != nullptr && i < max && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
}

void InitSubstitutionVariables() {
  // This leaves each alignKind at 0, which counts as in use. ClearSubstitutionSlots is what makes
  // the slots free.
  std::memset(g_SubstitutionSlots, 0, sizeof(g_SubstitutionSlots));
  // A path that is already set is kept, so a repeated call just resets the slots.
  if (g_SubstitutionFilePath.narrow[0] != 0) return;
  const std::string path = std::string(g_DefaultDirectory) + "\\" + kFileName;
  // A folder too long for the path leaves the file unnamed (no values) rather than cut.
  if (path.size() >= kSubstitutionPathChars) return;
  std::memcpy(g_SubstitutionFilePath.narrow, path.c_str(), path.size() + 1);
  const std::wstring wide = pf::AnsiToWide(path);
  const size_t n = wide.size() < kSubstitutionPathChars ? wide.size() : kSubstitutionPathChars - 1;
  std::wmemcpy(g_SubstitutionFilePath.wide, wide.c_str(), n);
  g_SubstitutionFilePath.wide[n] = 0;
}

int HasSubstitutions() {
  char buffer[6420];
  return SectionSize(kSection, buffer, sizeof(buffer)) > 0 ? 1 : 0;
}

int HasLogoSubstitutions() {
  char buffer[260];
  return SectionSize(kLogoSection, buffer, sizeof(buffer)) > 0 ? 1 : 0;
}

char* ReadSubstitutionsSection(char* buffer, int size) {
  if (size < 2) return buffer;
  // Returns the position behind the text read, or `buffer` itself when the section is empty or the
  // size is below 2.
  return buffer + SectionSize(kSection, buffer, static_cast<uint32_t>(size));
}

char* ReadLogoSubstitutionsSection(char* buffer, int size) {
  if (size < 2) return buffer;
  return buffer + SectionSize(kLogoSection, buffer, static_cast<uint32_t>(size));
}

void TerminateSubstitutions() {}

int PollSubstitutionChanges() { return 0; }

// Frees the slots without looking at the page, so cells that still hold a variable's code keep it.
void ClearSubstitutionSlots() {
  for (SubstitutionSlot& slot : g_SubstitutionSlots) FreeSlot(slot);
}

// Takes the first free slot; when there is none, it sweeps the page once for unused codes and
// tries again. Returns 0 when no slot can be had, and a nonzero `retried` leaves out the sweep and
// the message.
uint16_t AllocateSubstitutionSlot(int retried, int source) {
  for (;;) {
    for (int n = 0; n < kSubstitutionSlots; ++n) {
      SubstitutionSlot& slot = g_SubstitutionSlots[n];
      if (slot.alignKind >= 0) continue;
      // Zeroing sets alignKind to 0, which already marks the slot as taken before it is
      // registered.
      std::memset(&slot, 0, sizeof(slot));
      // The cursor is just the expected place; FindSubstitutionObject corrects it when the code
      // turns up elsewhere.
      slot.row = g_TextCursor.row;
      slot.column = g_TextCursor.column;
      slot.source = source;
      return static_cast<uint16_t>(kFirstSubstitutionCode + n);
    }
    if (retried) return 0;
    // Free the slots whose code no cell of the page holds any more.
    bool held[kSubstitutionSlots] = {};
    for (int row = 0; row < kPageRows; ++row) {
      // Trimming first keeps the scan to the blocks a line still uses.
      const int length = g_PageStore.TrimTrailingBlocks(row) * kCellsPerBlock;
      for (int column = 0; column < length; ++column) {
        const TextObject* cell = g_PageStore.GetTextObject(row, column);
        if (cell != nullptr && cell->face != 0 && IsSubstitutionCode(cell->code)) {
          held[cell->code - kFirstSubstitutionCode] = true;
        }
      }
    }
    bool freed = false;
    for (int n = 0; n < kSubstitutionSlots; ++n) {
      // A code that was handed out but not yet placed in a cell is freed here as well, so it
      // should be inserted before another slot is asked for.
      if (!held[n]) {
        FreeSlot(g_SubstitutionSlots[n]);
        freed = true;
      }
    }
    if (!freed) {
      ShowMessage("Too Many Substitution Variables are used on the page", 0);
      return 0;
    }
    // Makes the second pass the last one, so the loop ends even if no slot is found.
    retried = 1;
  }
}

int RegisterSubstitutionVariable(int code, int align_kind, const char16_t* name) {
  SubstitutionSlot* slot = SlotOf(code);
  if (slot == nullptr) return -1;
  // A negative kind would mark the slot as free again.
  slot->alignKind = align_kind;
  std::memset(slot->name, 0, sizeof(slot->name));
  CopySubstitutionText(slot->name, name, kSubstitutionTextMax);
  slot->loaded = 0;
  // The source is read at this point, so SetSubstitutionSource has to come before registration for
  // a file value to be fetched. Other sources stay unloaded until a value is set.
  if (slot->source == kSourceFile) {
    LookUpFileValue(*slot);
    slot->loaded = 1;
  }
  return code - kFirstSubstitutionCode;
}

uint16_t SetSubstitutionValueByCode(int code, const char16_t* value) {
  SubstitutionSlot* slot = SlotOf(code);
  if (slot == nullptr) return 0;
  CopySubstitutionText(slot->value, value, kSubstitutionTextMax);
  TextObject* cell = g_PageStore.GetTextObject(slot->row, slot->column, nullptr, 0);
  // The variable may have moved since its place was stored. A successful search updates the slot's
  // row and column, which the lines below then use.
  if (cell == nullptr || cell->code != code) {
    cell = FindSubstitutionObject(code) ? g_PageStore.GetTextObject(slot->row, slot->column, nullptr, 0) : nullptr;
  }
  if (cell != nullptr && !g_PageStore.IsSharedEmptyCell(cell)) {
    if (slot->alignKind > 0) g_PageStore.SetPendingLayout(slot->row, slot->alignKind);
    cell->changeBits = 0xFFFFFFFFu;
    g_PageStore.MarkLineChanged(slot->row, 1);
  }
  return static_cast<uint16_t>(code);
}

int SetSubstitutionValue(const char16_t* name, const char16_t* value) {
  if (IsRollOrCrawlPage() || name == nullptr) return 0;
  for (int n = 0; n < kSubstitutionSlots; ++n) {
    SubstitutionSlot& slot = g_SubstitutionSlots[n];
    // Free slots are passed over. The first slot with this name takes the value and ends the
    // search.
    if (slot.alignKind < 0 || !SameName(slot.name, name)) continue;
    const uint16_t code = static_cast<uint16_t>(kFirstSubstitutionCode + n);
    CopySubstitutionText(slot.value, value, kSubstitutionTextMax);
    if (RefreshCell(slot, code)) return 1;
    // The page is searched only when the remembered place fails, since that may visit each cell of
    // the page.
    if (FindSubstitutionObject(code) && RefreshCell(slot, code)) return 1;
    // The value is stored although no cell shows it; the 0 returned tells the caller that nothing
    // was marked for drawing.
    slot.loaded = 1;
    return 0;
  }
  return 0;
}

int FindSubstitutionObject(int code) {
  SubstitutionSlot* slot = SlotOf(code);
  if (slot == nullptr) return 0;
  for (int row = 0; row < kPageRows; ++row) {
    for (int column = 0; column < kLineColumns; ++column) {
      const TextObject* cell = g_PageStore.GetTextObject(row, column, nullptr, 0);
      if (cell == nullptr || g_PageStore.IsSharedEmptyCell(cell)) {
        // Sets the low bits so that the loop's increment lands on the next block. With 16 cells to
        // a block, column 32 becomes 47 and the search goes on at 48. This needs a block size that
        // is a power of two.
        column |= kCellsPerBlock - 1;  // the block is absent: pass over the rest of it
        continue;
      }
      if (cell->face != 0 && cell->code == code) {
        slot->row = row;
        slot->column = column;
        return 1;
      }
    }
  }
  return 0;
}

SubstitutionSlot* GetSubstitutionSlot(int code) { return SlotOf(code); }

// A set value comes first, then the variable's name for page-sourced ones, then an empty text.
// Null is returned just for a code that is no variable.
const char16_t* GetSubstitutionText(int code) {
  static const char16_t kEmpty[1] = {0};
  const SubstitutionSlot* slot = SlotOf(code);
  if (slot == nullptr) return nullptr;
  if (slot->value[0] != 0) return slot->value;
  if (slot->source == kSourcePage) return slot->name;
  return kEmpty;
}

int GetSubstitutionKind(int code) {
  const SubstitutionSlot* slot = SlotOf(code);
  return slot != nullptr ? slot->alignKind : -1;
}

int GetSubstitutionSource(int code) {
  const SubstitutionSlot* slot = SlotOf(code);
  // A free slot gives -1, so its leftover source is not taken for a real one.
  return (slot != nullptr && slot->alignKind >= 0) ? slot->source : -1;
}

void SetSubstitutionSource(int code, int source) {
  if (SubstitutionSlot* slot = SlotOf(code)) slot->source = source;
}

int CopySubstitutionSlot(int code, SubstitutionSlot* destination) {
  const SubstitutionSlot* slot = SlotOf(code);
  if (slot == nullptr) return -1;
  // The copy is made for a free slot too; the result of -1 tells the two cases apart.
  if (destination != nullptr) *destination = *slot;
  return slot->alignKind >= 0 ? slot->source : -1;
}

uint16_t InsertSubstitutionVariable(int source) {
  // Passing 1 means that a full table gives 0 at once, with no sweep of the page and no message.
  const uint16_t code = AllocateSubstitutionSlot(1, source);
  if (code == 0 || g_PageStoreHooks.insert_character == nullptr) return 0;
  g_PageStoreHooks.insert_character(code);
  g_PageStore.MarkLineChanged(g_TextCursor.row, 1);
  return code;
}

int SetSubstitutionAtCursor(int align_kind, const char16_t* name) {
  TextObject* cell = g_PageStore.GetTextObject(g_TextCursor.row, g_TextCursor.column, nullptr, 0);
  if (cell == nullptr || !IsSubstitutionCode(cell->code)) return -1;
  const int code = cell->code;
  RegisterSubstitutionVariable(code, align_kind, name);
  // Kind 0 asks for no new alignment of the line; the cell is still drawn anew below.
  if (align_kind != 0) g_PageStore.SetPendingLayout(g_TextCursor.row, align_kind);
  if (!g_PageStore.IsSharedEmptyCell(cell)) cell->changeBits = 0xFFFFFFFFu;
  g_PageStore.MarkLineChanged(g_TextCursor.row, 1);
  return code;
}

const char* GetSubstitutionTextFile(const char* key) {
  // Shared by all calls: the text returned holds until the next successful call, so callers that
  // keep it must copy it.
  static char result[kPathChars];
  char value[kPathChars] = {};
  if (key == nullptr || g_SubstitutionFilePath.narrow[0] == 0) return nullptr;
  // The default "[]" tells a missing key, which gives null, from a key with an empty value, which
  // falls back to the working path's name.
  pf::ProfileGetString("FILENAMES", key, "[]", value, sizeof(value), g_SubstitutionFilePath.narrow);
  if (std::strcmp(value, "[]") == 0) return nullptr;
  std::string path = value;
  if (path.empty()) {
    path = g_WorkingPath;
    const std::string extension = pf::PathExtension(path);
    // Drops the page's own extension so that the step below can add .TXT.
    path.resize(path.size() - extension.size());
  }
  if (pf::PathExtension(path).empty()) path += ".TXT";
  // A drive letter with a colon or a leading slash counts as absolute; other names are looked up
  // in the default directory.
  const bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
  if (!absolute) path = pf::PathJoin(g_DefaultDirectory, path);
  // A path too long for the buffer gives null, not a cut name that could point to another file.
  if (path.size() >= sizeof(result)) return nullptr;
  std::memcpy(result, path.c_str(), path.size() + 1);
  return result;
}
