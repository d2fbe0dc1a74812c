#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// Weak handle to an engine object. Reads as null once the object is destroyed, so "the object no longer
// exists" is `if (!ref)`. Keep Refs across frames; raw pointers only for the duration of one call.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : _object(object), _life(object ? object->Life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  // The object, or nullptr when unset or destroyed.
  T* Get() const { return (_life && _life->alive) ? _object : nullptr; }
  // Dereferences; a destroyed or unset object is a programming error.
  T* operator->() const {
    T* object = Get();
    if (!object) throw std::logic_error("Ref: the object was destroyed or never set");
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }

  void Reset() {
    _object = nullptr;
    _life.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* _object = nullptr;
  std::shared_ptr<LifeToken> _life;
};

// Is this pointer-like value alive? Works for raw pointers (non-null) and Refs.
template <class T>
bool IsAlive(const Ref<T>& ref) {
  return static_cast<bool>(ref);
}

}  // namespace engine
