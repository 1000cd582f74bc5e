// What one stage leaves to the next in one process and no replay file keeps:
// the counters that pick frames, the sound guards, the looks-only generators.
// A module declares each such value of its own as a CarryOver<T>, with the
// value the program starts it at, and that is all it takes:
// resetCarryOver() puts every one declared back to its start, so a replay
// watched from the list plays and looks alike whatever was played before it.
// Declare them at namespace scope only (they are listed as the program starts).
#pragma once

#include <type_traits>

void resetCarryOver();

class CarryOverValue {
 public:
  CarryOverValue(const CarryOverValue&) = delete;
  CarryOverValue& operator=(const CarryOverValue&) = delete;

 protected:
  CarryOverValue();
  ~CarryOverValue();
  virtual void restart() = 0;

 private:
  friend void resetCarryOver();
  CarryOverValue* next_ = nullptr;
  static inline CarryOverValue* first_ = nullptr;
};

template <class T, bool = std::is_class_v<T>>
class CarryOver;

// A number, read and written as one.
template <class T>
class CarryOver<T, false> final : CarryOverValue {
 public:
  explicit CarryOver(T start) : value_(start), start_(start) {}
  CarryOver& operator=(T v) {
    value_ = v;
    return *this;
  }
  CarryOver& operator=(const CarryOver& o) {
    value_ = o.value_;
    return *this;
  }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  template <class U>
  CarryOver& operator|=(U u) {
    value_ |= u;
    return *this;
  }
  template <class U>
  CarryOver& operator&=(U u) {
    value_ &= u;
    return *this;
  }

 private:
  void restart() override { value_ = start_; }
  T value_;
  const T start_;
};

// An object (a generator, an array), used as one.
template <class T>
class CarryOver<T, true> final : public T, CarryOverValue {
 public:
  explicit CarryOver(const T& start) : T(start), start_(start) {}
  using T::operator=;

 private:
  void restart() override { static_cast<T&>(*this) = start_; }
  const T start_;
};
