#pragma once
#include "core/managers/IBaseManager.h"
#include "core/managers/Vibro/IBaseVibroManager.h"
#include "core/managers/Vibro/VibroType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Managers::Vibro {

// Haptic feedback by kind, behind a per-user on/off switch stored under "vibro". The platform back-end
// (Android: silent; elsewhere the haptics plug-in) lives on the manager's object.
class VibroManager : public engine::Behaviour, public IBaseManager {
 public:
  // The persisted settings record.
  struct VibroData {
    bool Enabled = true;
    template <class V>
    void Visit(V& v) {
      v("Enabled", Enabled);
    }
  };

  // Raised after the switch changed.
  engine::Event<> EnabledChanged;

  // Creation step: loads the stored settings, adds the platform back-end and Inits it.
  void Awake() override;

  bool Enabled() const { return _settings.Enabled; }
  // A different value is stored, stops feedback when turned off, saves the settings, then raises
  // EnabledChanged; an equal value does nothing.
  void SetEnabled(bool value);
  // Passes the kind to the back-end while the switch is on.
  void Vibrate(VibroType type);

  IBaseVibroManager* Manager() const { return _managerLife ? _manager : nullptr; }

 protected:
  // Adds the platform's back-end to this object.
  virtual IBaseVibroManager* CreateBackEnd();

 private:
  void UpdateState();
  void LoadSettings();
  void SaveSettings();

  IBaseVibroManager* _manager = nullptr;
  engine::Ref<engine::Component> _managerLife;
  VibroData _settings;
};

}  // namespace ru::tovrik::core::Managers::Vibro
