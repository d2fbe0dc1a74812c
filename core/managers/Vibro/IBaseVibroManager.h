#pragma once
#include "core/managers/Vibro/VibroType.h"

namespace ru::tovrik::core::Managers::Vibro {

// A platform back-end that turns a feedback kind into the device's feedback.
class IBaseVibroManager {
 public:
  virtual ~IBaseVibroManager() = default;
  virtual void Init() = 0;
  // Stops any feedback under way.
  virtual void StopAll() = 0;
  virtual void Vibrate(VibroType type) = 0;
};

}  // namespace ru::tovrik::core::Managers::Vibro
