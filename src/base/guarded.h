// A value behind its own mutex. Access only through lock(), so that no code can reach
// the value without holding the lock; the lock is released when the accessor goes.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

template <class T>
class Guarded {
 public:
  class Access {
   public:
    Access(std::mutex& m, T& v) : lock_(m), value_(&v) {}
    Access(std::unique_lock<std::mutex> held, T& v) : lock_(std::move(held)), value_(&v) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T v) : value_(std::move(v)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Access lock() { return Access(mutex_, value_); }

  // The access when the lock is free now; nothing when another holds it.
  std::optional<Access> try_lock() {
    std::unique_lock held(mutex_, std::try_to_lock);
    if (!held) return std::nullopt;
    return Access(std::move(held), value_);
  }

 private:
  std::mutex mutex_;
  T value_{};
};
