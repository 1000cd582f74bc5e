/*
 * Grows an array of untyped pointers without freeing old blocks: reserve retires them until
 * release, so slot addresses handed out by at stay valid memory. The pointed-to objects are never
 * freed here.
 */
#include "engine/ptr_array.h"

void PtrArrayBase::release() {
  std::free(items_);
  for (void** old : retired_) std::free(old);
  retired_.clear();
  init();
}

bool PtrArrayBase::reserve(std::size_t n) {
  if (capacity_ >= n) return true;
  // At capacity 8, a request for 9 gives 16 and one for 20 gives 21.
  std::size_t cap = n < 2 * capacity_ ? 2 * capacity_ : n + 1;
  void** fresh = static_cast<void**>(std::calloc(cap, sizeof(void*)));
  if (!fresh) return false;
  if (items_) {
    // calloc leaves the slots beyond the copied ones null.
    std::memcpy(fresh, items_, capacity_ * sizeof(void*));
    retired_.push_back(items_);
  }
  items_ = fresh;
  capacity_ = cap;
  return true;
}

void** PtrArrayBase::at(std::size_t i) {
  static void* sink;  // a failed growth hands out a harmless slot
  if (!reserve(i + 1)) {
    sink = nullptr;
    return &sink;
  }
  if (count_ < i + 1) count_ = i + 1;
  return &items_[i];
}

std::size_t PtrArrayBase::append(void* p) {
  if (!reserve(count_ + 1)) return count_;
  items_[count_++] = p;
  return count_;
}

void PtrArrayBase::clear() {
  for (std::size_t i = 0; i < count_; ++i) items_[i] = nullptr;
  count_ = 0;
}
