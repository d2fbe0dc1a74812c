#pragma once
#include <string>
#include <typeinfo>

namespace engine {

// The readable C++ name of a type ("ru::tovrik::game::Bomb"); the mangled name if it cannot be demangled.
std::string DemangledName(const std::type_info& type);

}  // namespace engine
