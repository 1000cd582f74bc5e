// A growable array of pointers that grows when an index past its end is touched.
// Storage replaced by growth is kept until release(), so a reader on another
// thread that fetched the old block still reads valid entries.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

class PtrArrayBase {
 public:
  PtrArrayBase() = default;
  PtrArrayBase(const PtrArrayBase&) = delete;
  PtrArrayBase& operator=(const PtrArrayBase&) = delete;
  ~PtrArrayBase() { release(); }

  void init() {
    count_ = 0;
    items_ = nullptr;
    capacity_ = 0;
  }
  void release();
  // Capacity becomes 2 * capacity when n fits in that, else n + 1. Sizes are
  // size_t: the original 16-bit counters overflowed past 32,767 entries.
  bool reserve(std::size_t n);
  void** at(std::size_t i);  // grows the array; null only when memory ran out
  std::size_t append(void* p);
  void clear();
  std::size_t count() const { return count_; }
  std::size_t capacity() const { return capacity_; }
  // Entry i, or null past the end; never grows.
  void* get(std::size_t i) const { return i < count_ ? items_[i] : nullptr; }
  // The storage of entry i when it lies inside the reserved capacity, else null;
  // touches neither count nor storage, so it is safe beside a writer that only
  // stores entries inside the capacity.
  void** slot(std::size_t i) const { return i < capacity_ ? &items_[i] : nullptr; }

 private:
  std::size_t count_ = 0;
  void** items_ = nullptr;
  std::size_t capacity_ = 0;
  std::vector<void**> retired_;
};

template <class T>
class PtrArray : public PtrArrayBase {
 public:
  T*& at(std::size_t i) { return *static_cast<T**>(static_cast<void*>(PtrArrayBase::at(i))); }
  T* get(std::size_t i) const { return static_cast<T*>(PtrArrayBase::get(i)); }
  T** slot(std::size_t i) const { return static_cast<T**>(static_cast<void*>(PtrArrayBase::slot(i))); }
  std::size_t append(T* p) { return PtrArrayBase::append(const_cast<void*>(static_cast<const void*>(p))); }
};
