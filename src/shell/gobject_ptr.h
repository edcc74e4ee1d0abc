// Owns one reference of a GObject; released when the owner goes. Moves, never copies.
#pragma once

#include <glib-object.h>

#include <utility>

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (the result of a *_new function).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own.
  static GObjectPtr ref(T* object) { return GObjectPtr(static_cast<T*>(g_object_ref(object))); }

  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  T* get() const { return object_; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};
