#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Listens to the consent gate: subscribes before its first frame and asks the gate to announce consent
// that is already in place.
class ChinaPrivacyManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  // Before the first frame: OnPrivacyAccepted on PrivacyManager.OnChanged, then PrivacyManager.Check.
  void Start() override;
  // Reads whether consent is in place; no other effect.
  void OnPrivacyAccepted();

  // Times the handler ran (diagnostics).
  int AcceptedNotifications() const { return _notifications; }
  bool LastAccepted() const { return _lastAccepted; }

 private:
  int _notifications = 0;
  bool _lastAccepted = false;
};

}  // namespace ru::tovrik::game
