// Owning handles for the GObject and boxed types the backend keeps: every reference taken is
// dropped by a destructor, never by hand.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace vexo::shell::gtk {

// One strong reference to a GObject. Copies take another reference.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;

  // Takes over a reference the caller owns; a floating reference is sunk first.
  static GObjectPtr adopt(T* object) {
    if (object != nullptr && g_object_is_floating(object)) {
      g_object_ref_sink(object);
    }
    return GObjectPtr(object);
  }
  // Takes a reference of its own (or sinks a floating one).
  static GObjectPtr retain(T* object) {
    if (object != nullptr) {
      g_object_ref_sink(object);
    }
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) {
      g_object_ref(object_);
    }
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) {
      g_object_unref(object_);
    }
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// One reference to a boxed (non-GObject) value, dropped with its own unref function.
template <typename T, void (*Unref)(T*)>
struct BoxedUnref {
  void operator()(T* value) const {
    if (value != nullptr) {
      Unref(value);
    }
  }
};
template <typename T, void (*Unref)(T*)>
using BoxedPtr = std::unique_ptr<T, BoxedUnref<T, Unref>>;

inline void free_chars(char* text) {
  g_free(text);
}
using GCharsPtr = BoxedPtr<char, free_chars>;

}  // namespace vexo::shell::gtk
