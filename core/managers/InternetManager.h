#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core {

// Follows whether the device has any network connection; raises InternetAvailableChanged after each
// change. Checked every physics step; the event fires on changes only.
class InternetManager final : public engine::Behaviour, public IBaseManager {
 public:
  bool InternetAvailable() const { return _internetAvailable; }
  engine::Event<> InternetAvailableChanged;

  void FixedUpdate() override;

 private:
  void SetInternetAvailable(bool value);
  bool _internetAvailable = false;
};

}  // namespace ru::tovrik::core
