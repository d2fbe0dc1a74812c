#pragma once

namespace ru::tovrik::core {

// Plain-object single instance: GetInstance() makes a T with its default constructor on first use and
// returns the same object afterwards (it lives until the process ends).
template <class T>
class BaseManager {
 public:
  static T& GetInstance() {
    static T instance;
    return instance;
  }

 protected:
  BaseManager() = default;
};

}  // namespace ru::tovrik::core
