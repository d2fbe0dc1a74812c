#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}
namespace ru::tovrik::core::Data::Dynamic::User {
class UserData;
}

namespace ru::tovrik::game::ui {

// Shows the live amount of one resource in a label; with HideOnZero its object hides while the amount is
// 0 (and, being disabled then, stays hidden until something shows it again).
class ResourceCounter : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> Field;
  std::string ResourceIdent;
  bool HideOnZero = false;

  template <class V>
  void Visit(V& v) {
    v("Field", Field);
    v("ResourceIdent", ResourceIdent);
    v("HideOnZero", HideOnZero);
  }

  void OnEnable() override;
  void OnDisable() override;
  void UpdateCount();

 private:
  ::ru::tovrik::core::Data::Dynamic::User::UserData* _god = nullptr;
};

}  // namespace ru::tovrik::game::ui
