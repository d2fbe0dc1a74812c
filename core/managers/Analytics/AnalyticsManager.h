#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Managers::Analytics {

// Analytics manager over the registered back-ends.
class AnalyticsManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  // Reports a new user record made on first start to every back-end.
  void SendRegistrationCompleted();
};

}  // namespace ru::tovrik::core::Managers::Analytics
