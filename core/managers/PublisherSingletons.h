#pragma once
#include <memory>
#include <string>

#include "core/managers/GameManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"

namespace ru::tovrik::core {

// Component base that stores itself as the static instance when created (no duplicate test).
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

// Component base whose GetInstance() creates, on first use, a node named after T's full type name that
// survives scene changes, with a T on it.
template <class T>
class SingletonAutoMono : public engine::Behaviour {
 public:
  static T* GetInstance() {
    if (!_instance) {
      engine::Node* node = engine::Node::Create(FullTypeName(typeid(T)));
      node->DontDestroyOnLoad();
      _instance = node->AddComponent<T>();
    }
    return _instance;
  }
  void OnDestroy() override {
    if (_instance == static_cast<T*>(this)) _instance = nullptr;
  }

 private:
  static inline T* _instance = nullptr;
};

// Plain-object base: GetInstance() makes a T on first use and returns the same object afterwards.
template <class T>
class BaseManager {
 public:
  static T& GetInstance() {
    static T instance;
    return instance;
  }
};

}  // namespace ru::tovrik::core
