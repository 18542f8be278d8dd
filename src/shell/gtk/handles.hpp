// Owning handles for what the backend keeps of GLib, GTK and WebKit: every reference taken is
// dropped by a destructor, never by hand.
#pragma once

#include <glib-object.h>

#include "platform/owned.hpp"
#include "platform/shared_ref.hpp"

namespace vexo::shell::gtk {

// How GObjects count: a floating reference handed over is sunk, so that it is one the holder
// owns.
struct GObjectCounting {
  static void take(gpointer object) { g_object_ref_sink(object); }
  static void give_back(gpointer object) { g_object_unref(object); }
  static void adopted(gpointer object) {
    if (g_object_is_floating(object)) {
      g_object_ref_sink(object);
    }
  }
};

// One strong reference to a GObject. Copies take another reference.
template <typename T>
using GObjectPtr = SharedRef<T, GObjectCounting>;

// Every other single-owner handle of GLib, GTK and WebKit (boxed values, strings, errors,
// sources) is an Owned<T, its_release_function>, named once in the type.
using GCharsPtr = Owned<char, g_free>;
using GErrorPtr = Owned<GError, g_error_free>;

}  // namespace vexo::shell::gtk
