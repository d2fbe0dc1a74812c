#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"

namespace localization {

// A holder of localization parameters (the values of {[name]} placeholders). A global holder serves every
// text; a non-global one serves the Localize components on its own node. Values set here re-localize the
// texts they serve.
class LocalizationParams final : public engine::Behaviour {
 public:
  // Authored: serves every text when true. Change it with SetGlobal after creation.
  bool IsGlobal = false;

  template <class V>
  void Visit(V& v) {
    v("IsGlobal", IsGlobal);
  }

  // Makes the holder global (or local again) and registers it with the localization service.
  void SetGlobal(bool global);
  // Registers a global holder with the service (Awake does it for authored global holders).
  void Register();

  // Sets a parameter; with localize, re-localizes the texts this holder serves.
  void SetParameterValue(const std::string& name, const std::string& value, bool localize = true);
  std::optional<std::string> GetParameterValue(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& parameters() const { return _params; }

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::pair<std::string, std::string>> _params;
  bool _registered = false;
};

}  // namespace localization
