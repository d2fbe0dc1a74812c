#pragma once
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core {

// Component base that stores itself as the static instance when created (no duplicate test: the last
// one created wins). The instance is cleared when that component is destroyed.
template <class T>
class SingletonMono : public engine::Behaviour {
 public:
  static T* GetInstance() { return _instance; }

  void Awake() override { _instance = static_cast<T*>(this); }
  void OnDestroy() override {
    if (_instance == static_cast<T*>(this)) _instance = nullptr;
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace ru::tovrik::core
