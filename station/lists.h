// Small growable lists: integers, 16-bit integers, owned blocks, owned texts
// and packed dates (year << 16 | month << 8 | day). Sorted lists are searched
// by halving.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zeph {

// The size of slots_ is the capacity and count_ the part in use; the slots behind it hold -1. At
// also returns -1 for a bad position, so a stored -1 cannot be told from a missing value.
template <typename T>
class ValueList {
 public:
  // A step below 1 is raised to 1, since Grow must add at least one slot for Append to write to.
  ValueList(int capacity, int step) : initial_(capacity), step_(step > 0 ? step : 1) { Allocate(); }
  virtual ~ValueList() = default;

  // Adds at the end without regard to order; call Sort before the next Find, Contains or
  // RemoveValue.
  int Append(T value) {
    if (count_ == static_cast<int>(slots_.size()) && !Grow()) return -1;
    slots_[count_++] = value;
    return 0;
  }
  // Removes one occurrence. The -1 pushed at the end keeps the capacity: 5, 7, 9 in four slots
  // becomes 5, 9, -1, -1 after removing 7.
  int RemoveValue(T value) {
    int at = Find(value);
    if (at < 0) return -1;
    slots_.erase(slots_.begin() + at);
    slots_.push_back(static_cast<T>(-1));
    --count_;
    return 0;
  }
  // Stops at count_, as the -1 fillers would otherwise move in among the values.
  void Sort() { std::sort(slots_.begin(), slots_.begin() + count_); }
  T At(int position) const { return position >= 0 && position < count_ ? slots_[position] : static_cast<T>(-1); }
  // Needs a sorted list; on an unsorted one a present value can be missed. Among duplicates it
  // gives the first position.
  int Find(T value) const {
    auto end = slots_.begin() + count_;
    auto it = std::lower_bound(slots_.begin(), end, value);
    return it != end && *it == value ? static_cast<int>(it - slots_.begin()) : -1;
  }
  int Contains(T value) const { return Find(value) >= 0 ? 1 : 0; }
  virtual void Free() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
  }
  // Returns to the initial capacity, whatever the list had grown to.
  void Reset() {
    Free();
    Allocate();
  }
  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(slots_.size()); }

 protected:
  // A failed resize leaves the stored values untouched, so Append can report -1 with the list
  // still usable.
  bool Grow() {
    try {
      slots_.resize(slots_.size() + static_cast<size_t>(step_), static_cast<T>(-1));
    } catch (...) {
      return false;
    }
    return true;
  }
  // If memory runs out, the list starts with no slots and the first Append tries to grow it.
  void Allocate() {
    try {
      slots_.assign(static_cast<size_t>(initial_ > 0 ? initial_ : 0), static_cast<T>(-1));
    } catch (...) {
      slots_.clear();
    }
    count_ = 0;
  }
  std::vector<T> slots_;
  int count_ = 0;
  int initial_, step_;
};

using IntList = ValueList<int32_t>;
using ShortList = ValueList<int16_t>;

// With the year in the high bits, numeric order is date order, so the inherited Sort and Find work
// on dates. Month and day must each fit in eight bits.
class DateKeyList : public IntList {
 public:
  DateKeyList(int capacity, int step) : IntList(capacity, step) {}
  static int32_t Key(int month, int day, int year) { return (year << 16) + (month << 8) + day; }
  // Keeps the list sorted and each day once.
  int Add(int month, int day, int year);
  int Remove(int month, int day, int year) { return RemoveValue(Key(month, day, year)); }
  int Position(int month, int day, int year) const { return Find(Key(month, day, year)); }
  int Decode(int position, int* month, int* day, int* year) const;
  // Leaves the result in month_, day_ and year_, which are -1 after a bad position.
  int DecodeToFields(int position) { return Decode(position, &month_, &day_, &year_); }
  int month_ = 0, day_ = 0, year_ = 0;
};

// Owned heap blocks (malloc'd); freeing the list frees every block.
class PtrList {
 public:
  // The capacity just reserves room; step has no effect, because the vector chooses its own
  // growth.
  explicit PtrList(int capacity = 10, int step = 10) { blocks_.reserve(static_cast<size_t>(capacity > 0 ? capacity : 0)); (void)step; }
  int Append(void* block);
  int RemoveAt(int position);
  void* At(int position) const;
  void FreeAll() { blocks_.clear(); }
  int Count() const { return static_cast<int>(blocks_.size()); }

 private:
  struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
  };
  std::vector<std::unique_ptr<void, FreeBlock>> blocks_;
};

class StringList {
 public:
  StringList(int capacity, int step) { texts_.reserve(static_cast<size_t>(capacity > 0 ? capacity : 0)); (void)step; }
  int Append(const char* text);
  int InsertFront(const char* text);
  const char* At(int position) const;
  void FreeAll() { texts_.clear(); }
  void Sort();
  int Count() const { return static_cast<int>(texts_.size()); }

 private:
  std::vector<std::string> texts_;
};

}  // namespace zeph
