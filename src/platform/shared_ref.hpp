// One holder for every reference-counted handle (GObjects, COM objects): each reference taken is
// given back by the destructor, never by hand. `Counting` says how its kind counts:
//   static void take(T*);       one more reference
//   static void give_back(T*);  one fewer
//   static void adopted(T*);    a reference handed over is made a full one (a GObject's floating
//                               reference is sunk; a COM reference already is one)
#pragma once

#include <cstddef>
#include <utility>

namespace vexo {

template <class T, class Counting>
class SharedRef {
 public:
  SharedRef() = default;
  SharedRef(std::nullptr_t) {}

  // Takes over a reference the caller holds.
  static SharedRef adopt(T* object) {
    SharedRef held;
    if (object != nullptr) {
      Counting::adopted(object);
    }
    held.object_ = object;
    return held;
  }
  // Takes a reference of its own.
  static SharedRef retain(T* object) {
    if (object != nullptr) {
      Counting::take(object);
    }
    SharedRef held;
    held.object_ = object;
    return held;
  }

  SharedRef(const SharedRef& other) : object_(other.object_) {
    if (object_ != nullptr) {
      Counting::take(object_);
    }
  }
  SharedRef(SharedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  SharedRef& operator=(SharedRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~SharedRef() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) {
      Counting::give_back(object);
    }
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For functions that hand out a new reference through T**; whatever was held is given back.
  T** put() {
    reset();
    return &object_;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace vexo
