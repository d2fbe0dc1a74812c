#pragma once
#include <map>
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace localization {
class LocalizationParams;
}

namespace TovrikCore::Scripts::ru::tovrik::core::Managers {

// Text lookup of the framework: the localization package's translation, else a built-in base text, else the
// key. Also the owner of the package's global parameter holder (texts use "{[name]}" placeholders).
class LocalizationManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  LocalizationManager();

  // Before the first frame: adds the global parameter holder to the root object and registers it.
  void Start() override;

  // The translation of key in the current language (right-to-left fixing on, parameters not applied);
  // else the built-in base text; else key itself.
  std::string GetTranslation(const std::string& key);
  // Sets a global localization parameter, then re-localizes every text on screen.
  void SetParameter(const std::string& key, const std::string& value);

  template <class V>
  void Visit(V& v) {}

 private:
  // The parameter holder, made at Start or by the first SetParameter before it.
  localization::LocalizationParams* EnsureParams();

  engine::Ref<localization::LocalizationParams> _paramsManager;
  std::map<std::string, std::string> _baseTranslations;
};

}  // namespace TovrikCore::Scripts::ru::tovrik::core::Managers
