/*
 * Names a component by its registered type, or else its dynamic C++ type, and marks it dead on
 * destruction.
 */
#include "engine/core/Component.h"

#include <memory>
#include <typeinfo>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/TypeName.h"

namespace engine {

Component::~Component() { MarkDead(); }

std::string Component::TypeName() const {
  if (const TypeInfo* info = TypeRegistry::Instance().FindFor(this)) return info->name;
  return DemangledName(typeid(*this));
}

}  // namespace engine
