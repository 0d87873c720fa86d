// The text block list: only its count is kept; every line reads as block 0.
#pragma once
#include <cstdint>

constexpr int kTextBlockEntries = 1024;

#pragma pack(push, 1)
struct TextBlockEntry {
  uint16_t id;  // 12 bits used
  uint8_t flagA;
  uint8_t flagB;
  char name[33];
};
#pragma pack(pop)
static_assert(sizeof(TextBlockEntry) == 37);

class CTextBlockList {
 public:
  int GetCount() const { return count_; }
  void SetCount(int n) { count_ = n; }
  int GetBlockId(int n) const { return entries_[n].id; }
  bool IsFlagA(int n) const { return entries_[n].flagA != 0; }
  bool IsFlagB(int n) const { return entries_[n].flagB != 0; }
  const char* GetName(int n) const { return entries_[n].name; }
  int GetNameLength() const { return 32; }
  // The setters keep nothing.
  void ForgetBlock(int) {}
  void SetEntry(int, int, int, int) {}
  void SetName(int, const char*) {}

 private:
  int32_t count_ = 1;
  TextBlockEntry entries_[kTextBlockEntries] = {};
};

extern CTextBlockList g_TextBlockList;
