#include "engine/core/Component.h"

#include <cxxabi.h>

#include <memory>
#include <typeinfo>

#include "engine/assets/TypeRegistry.h"

namespace engine {

Component::~Component() { MarkDead(); }

std::string Component::TypeName() const {
  if (const TypeInfo* info = TypeRegistry::Instance().FindFor(this)) return info->name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 ? demangled.get() : typeid(*this).name();
}

}  // namespace engine
