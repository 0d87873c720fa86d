/*
 * Implements packed-date lookup and the lists that own heap blocks and texts. Allocation failures
 * are caught and returned as -1, so no exception from growing a list reaches the caller.
 */
#include "station/lists.h"

#include <cstring>

namespace zeph {

// A day already present counts as success. Sorting after the append keeps Find usable for the next
// call.
int DateKeyList::Add(int month, int day, int year) {
  int32_t key = Key(month, day, year);
  if (Find(key) >= 0) return 0;
  if (Append(key) != 0) return -1;
  Sort();
  return 0;
}

// For 3 May 2024 the key is 132646147, which splits into 2024, 5 and 3. A bad position sets all
// three outputs to -1.
int DateKeyList::Decode(int position, int* month, int* day, int* year) const {
  int32_t key = At(position);
  if (key == -1) {
    *month = *day = *year = -1;
    return -1;
  }
  *year = key >> 16;
  *month = (key >> 8) & 0xFF;
  *day = key & 0xFF;
  return 0;
}

// On success the list owns the block; on -1 it still belongs to the caller.
int PtrList::Append(void* block) {
  try {
    blocks_.emplace_back(block);
  } catch (...) {
    return -1;
  }
  return 0;
}

// Frees the block and moves later ones down by one position.
int PtrList::RemoveAt(int position) {
  if (position < 0 || position >= Count()) return -1;
  blocks_.erase(blocks_.begin() + position);
  return 0;
}

void* PtrList::At(int position) const {
  return position >= 0 && position < Count() ? blocks_[static_cast<size_t>(position)].get() : nullptr;
}

int StringList::Append(const char* text) {
  try {
    texts_.emplace_back(text ? text : "");
  } catch (...) {
    return -1;
  }
  return 0;
}

int StringList::InsertFront(const char* text) {
  try {
    texts_.emplace(texts_.begin(), text ? text : "");
  } catch (...) {
    return -1;
  }
  return 0;
}

// The pointer is good only until the list is changed.
const char* StringList::At(int position) const {
  return position >= 0 && position < Count() ? texts_[static_cast<size_t>(position)].c_str() : nullptr;
}

void StringList::Sort() {
  std::sort(texts_.begin(), texts_.end(),
            [](const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
}

}  // namespace zeph
