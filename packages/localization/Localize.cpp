/*
 * Turns a term into displayed text: OnLocalize asks the localization service for the translation
 * and hands it to a text target. Enabling the component registers it and localizes it once;
 * disabling unregisters it. The last text is remembered so that an unchanged result does not reach
 * the target again.
 */
#include "packages/localization/Localize.h"

#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "packages/localization/Localization.h"
#include "packages/localization/LocalizationParams.h"

ENGINE_REGISTER_COMPONENT(localization::Localize, "Localize");

namespace localization {

namespace {
std::vector<Localize::TargetFinder>& Finders() {
  static std::vector<Localize::TargetFinder> finders;
  return finders;
}
}  // namespace

void Localize::AddTargetFinder(TargetFinder finder) {
  if (finder) Finders().push_back(std::move(finder));
}

TextSetter Localize::FindTarget() {
  if (textSetter) return textSetter;
  for (auto& finder : Finders())
    if (TextSetter setter = finder(node())) return setter;
  return {};
}

void Localize::SetTerm(const std::string& term) {
  Term = term;
  if (isActiveAndEnabled()) OnLocalize(true);
}

void Localize::OnLocalize(bool force) {
  // An empty term leaves the target as it is, so setting the term to "" does not clear the
  // displayed text.
  if (Term.empty()) return;
  const LocalizationParams* local = nullptr;
  for (auto* params : node()->GetComponents<LocalizationParams>())
    if (!params->IsGlobal) {
      local = params;
      break;
    }
  std::string text;
  if (!Localization::Current().TryGetTranslation(Term, text, true, true, local)) text = Term;
  // _shown lets a first translation that is empty through, although it equals the initial
  // _lastText.
  if (!force && _shown && text == _lastText) return;
  _lastText = text;
  _shown = true;
  if (TextSetter target = FindTarget()) target(text);
}

void Localize::Awake() {}

void Localize::OnEnable() {
  Localization::Current().Register(this);
  OnLocalize();
}

void Localize::OnDisable() { Localization::Current().Unregister(this); }

void Localize::OnDestroy() { Localization::Current().Unregister(this); }

}  // namespace localization
