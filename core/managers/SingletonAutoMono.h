#pragma once
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"

namespace ru::tovrik::core {

// Component base that makes itself on first use: GetInstance() creates a scene object named after T's
// full type name, marks it to survive scene changes, adds a T and keeps it; later calls return that T
// (a new one again once it has been destroyed).
template <class T>
class SingletonAutoMono : public engine::Behaviour {
 public:
  static T* GetInstance() {
    if (!_instance) {
      engine::Node* node = engine::Node::Create(TypeName());
      node->DontDestroyOnLoad();
      _instance = node->AddComponent<T>();
    }
    return _instance;
  }

  void OnDestroy() override {
    if (_instance == static_cast<T*>(this)) _instance = nullptr;
  }

  // "ru::tovrik::publisher::AbManager" for T = AbManager.
  static std::string TypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    return name;
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace ru::tovrik::core
