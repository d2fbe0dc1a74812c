/*
 * Keeps registered classes by name, with a second map from exact C++ type to name for finding an
 * object's entry.
 */
#include "engine/assets/TypeRegistry.h"

#include <stdexcept>

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo info) {
  // Checked before either map changes, so a refused duplicate leaves both intact.
  if (_byName.count(info.name))
    throw std::logic_error("TypeRegistry: the type name \"" + info.name + "\" is registered twice");
  // Must precede the emplace, which moves info away.
  _byType[info.type] = info.name;
  _byName.emplace(info.name, std::move(info));
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = _byName.find(name);
  return it == _byName.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Object* object) const {
  if (!object) return nullptr;
  // typeid sees the dynamic type; an unregistered subclass yields null.
  auto it = _byType.find(std::type_index(typeid(*object)));
  return it == _byType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, info] : _byName) out.push_back(name);
  return out;
}

}  // namespace engine
