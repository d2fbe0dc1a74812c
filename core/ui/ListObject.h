#pragma once
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"

namespace ru::tovrik::core::Utils::SimpleList {

// One element of a list's data: a shared object of any type, compared by identity. Items read it back
// with As<T>(): the exact stored type, or, for engine objects (static records), any base or derived class
// the object really is.
class ListObject {
 public:
  ListObject() = default;
  template <class T>
  ListObject(std::shared_ptr<T> object)  // NOLINT: implicit on purpose, lists are built from shared records
      : _object(std::const_pointer_cast<std::remove_const_t<T>>(object)), _address(object.get()), _type(typeid(T)) {
    if constexpr (std::is_base_of_v<engine::Object, std::remove_const_t<T>>)
      _engineObject = const_cast<std::remove_const_t<T>*>(object.get());
  }

  template <class T>
  std::shared_ptr<T> As() const {
    if (!_object) return nullptr;
    if (_type == std::type_index(typeid(T)) || _type == std::type_index(typeid(const T)))
      return std::static_pointer_cast<T>(_object);
    if constexpr (std::is_base_of_v<engine::Object, std::remove_const_t<T>>) {
      if (auto* typed = dynamic_cast<T*>(_engineObject)) return std::shared_ptr<T>(_object, typed);
    }
    return nullptr;
  }
  const void* address() const { return _address; }
  explicit operator bool() const { return _address != nullptr; }
  friend bool operator==(const ListObject& a, const ListObject& b) { return a._address == b._address; }

 private:
  std::shared_ptr<void> _object;
  const void* _address = nullptr;
  std::type_index _type = typeid(void);
  engine::Object* _engineObject = nullptr;
};

// A list's data: a shared, counted collection; lists compare collections by identity.
using ListData = std::shared_ptr<const std::vector<ListObject>>;

// Builds list data from shared objects.
template <class T>
ListData MakeListData(const std::vector<std::shared_ptr<T>>& objects) {
  auto data = std::make_shared<std::vector<ListObject>>();
  for (auto& o : objects) data->push_back(ListObject(o));
  return data;
}

}  // namespace ru::tovrik::core::Utils::SimpleList
