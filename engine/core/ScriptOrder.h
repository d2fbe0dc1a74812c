#pragma once

namespace engine {

// Execution order of a component class: lower runs first within one phase (creation steps of one scene
// load, Update, ...); equal orders keep creation order. A class declares it as
//   static constexpr engine::ScriptOrder scriptOrder{-100};
struct ScriptOrder {
  int Order = 0;
};

template <class T>
constexpr int ScriptOrderOf() {
  if constexpr (requires { T::scriptOrder.Order; })
    return T::scriptOrder.Order;
  else
    return 0;
}

}  // namespace engine
