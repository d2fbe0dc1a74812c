#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/managers/IBaseManager.h"
#include "core/managers/SingletonBehaviour.h"
#include "engine/core/ScriptOrder.h"

namespace ru::tovrik::core {

// Raised by GetManager for a type that nothing registered can satisfy.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Dotted full name of a C++ type ("ru.tovrik.core.Managers.Ads.AdsManager").
std::string FullTypeName(const std::type_info& type);

// The root component: holds every long-lived service in a registry keyed by type and creates them at
// start-up in a fixed order (see GameManagerT and GM). Reached as GameManager::instance.
class GameManager : public SingletonBehaviour<GameManager> {
 public:
  static constexpr engine::ScriptOrder scriptOrder{-100};

  // Adds a new T component to the root object (its creation step runs inside this call), then registers it.
  template <class T>
  T* AddManager() {
    T* manager = node()->AddComponent<T>();
    AddManager(static_cast<IBaseManager*>(manager));
    return manager;
  }
  // Registers a manager under its exact run-time type; a scene component's node is marked to survive
  // scene changes. A second manager of the same exact type is refused (std::invalid_argument).
  void AddManager(IBaseManager* manager);
  // Registers a plain-object manager and keeps it alive for the registry's lifetime.
  void AddManager(std::shared_ptr<IBaseManager> manager);

  // Exact type first; else the first registered manager that is a T, entered under T from then on; else
  // NotImplementedError "Can't find requested manager " + the full type name.
  template <class T>
  T* GetManager() {
    auto key = std::type_index(typeid(T));
    if (auto it = _index.find(key); it != _index.end()) return dynamic_cast<T*>(it->second);
    for (size_t i = 0; i < _managers.size(); ++i) {
      IBaseManager* manager = _managers[i].second;  // copied: the append below may move the list
      if (T* found = dynamic_cast<T*>(manager)) {
        _managers.emplace_back(key, manager);
        _index.emplace(key, manager);
        return found;
      }
    }
    throw NotImplementedError("Can't find requested manager " + FullTypeName(typeid(T)));
  }

  // True when GetManager<T>() would succeed; enters nothing.
  template <class T>
  bool HasManager() const {
    if (_index.count(std::type_index(typeid(T)))) return true;
    for (auto& [type, manager] : _managers)
      if (dynamic_cast<T*>(manager)) return true;
    return false;
  }

  // Registration order (type, manager), including the entries added by base-type lookups.
  const std::vector<std::pair<std::type_index, IBaseManager*>>& managers() const { return _managers; }

 private:
  std::vector<std::pair<std::type_index, IBaseManager*>> _managers;
  std::unordered_map<std::type_index, IBaseManager*> _index;
  std::vector<std::shared_ptr<IBaseManager>> _owned;
};

}  // namespace ru::tovrik::core
