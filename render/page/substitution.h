// Substitution variables: up to 32 named placeholders of the current page,
// each standing in the text as one cell of code 0xEB00 + slot.
#pragma once
#include <cstdint>

constexpr int kSubstitutionSlots = 32;
constexpr uint16_t kFirstSubstitutionCode = 0xEB00;
constexpr uint16_t kLastSubstitutionCode = 0xEB1F;
constexpr int kSubstitutionTextUnits = 102;  // 100 characters, a terminator and a spare
constexpr int kSubstitutionTextMax = 100;
constexpr int kSubstitutionFileValueUnits = 100;  // profile buffer: 99 characters

inline bool IsSubstitutionCode(int code) { return code >= kFirstSubstitutionCode && code <= kLastSubstitutionCode; }

enum SubstitutionSource : int32_t { kSourceFile = 0, kSourcePage = 1 };

struct SubstitutionSlot {
  char16_t name[kSubstitutionTextUnits];
  char16_t value[kSubstitutionTextUnits];
  int32_t row;
  int32_t column;
  int32_t alignKind;  // negative: the slot is free
  int32_t source;
  int32_t loaded;
};

extern SubstitutionSlot g_SubstitutionSlots[kSubstitutionSlots];

constexpr int kSubstitutionPathChars = 260;
struct SubstitutionFilePath {
  char narrow[kSubstitutionPathChars];
  wchar_t wide[kSubstitutionPathChars];
};
extern SubstitutionFilePath g_SubstitutionFilePath;

void InitSubstitutionVariables();
int HasSubstitutions();
int HasLogoSubstitutions();
char* ReadSubstitutionsSection(char* buffer, int size);
char* ReadLogoSubstitutionsSection(char* buffer, int size);
void TerminateSubstitutions();
int PollSubstitutionChanges();
void ClearSubstitutionSlots();
uint16_t AllocateSubstitutionSlot(int retried, int source);
int RegisterSubstitutionVariable(int code, int align_kind, const char16_t* name);
uint16_t SetSubstitutionValueByCode(int code, const char16_t* value);
int SetSubstitutionValue(const char16_t* name, const char16_t* value);
int FindSubstitutionObject(int code);
SubstitutionSlot* GetSubstitutionSlot(int code);
// The text a cell of the code shows; null outside the range.
const char16_t* GetSubstitutionText(int code);
int GetSubstitutionKind(int code);
int GetSubstitutionSource(int code);
void SetSubstitutionSource(int code, int source);
int CopySubstitutionSlot(int code, SubstitutionSlot* destination);
uint16_t InsertSubstitutionVariable(int source);
int SetSubstitutionAtCursor(int align_kind, const char16_t* name);
const char* GetSubstitutionTextFile(const char* key);
// Copies at most `max` units of a zero-terminated UTF-16 text and terminates it.
void CopySubstitutionText(char16_t* destination, const char16_t* source, int max);
