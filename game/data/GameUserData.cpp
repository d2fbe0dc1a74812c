/*
 * Changes the saved user record and looks up the worn skin. Each setter returns early on an equal
 * value and otherwise raises UserDataChangedEvent after storing, so listeners read the new state.
 */
#include "game/data/GameUserData.h"

#include <algorithm>

#include "core/data/StaticDataContainer.h"

namespace ru::tovrik::game::Data {

void GameUserData::SetCurrentLevelIndex(int32_t value) {
  if (value == _currentLevelIndex) return;
  // The check above compares the raw value: with 0 stored, -1 passes it, is stored as 0 and still
  // raises the event.
  _currentLevelIndex = std::max(0, value);
  UserDataChangedEvent.Raise();
}

void GameUserData::SetRateUsShowTime(int32_t value) {
  if (value == _rateUsShowTime) return;
  _rateUsShowTime = value;
  UserDataChangedEvent.Raise();
}

void GameUserData::SetSkinResourceIdent(const std::optional<std::string>& value) {
  if (value == _skinResourceIdent) return;
  _skinResourceIdent = value;
  UserDataChangedEvent.Raise();
}

std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData> GameUserData::SkinResourceStaticData() const {
  const auto* container = ::ru::tovrik::core::Data::Static::StaticDataContainer::Current();
  // An unset ident has to be caught here, before it is dereferenced below.
  if (!container || !_skinResourceIdent) return nullptr;
  return container->GetResourceByIdent(*_skinResourceIdent);
}

std::string GameUserData::ToJson() { return engine::ToJson(*this); }

engine::JsonResult GameUserData::FromJson(const std::string& text) { return engine::FromJsonOverwrite(text, *this); }

}  // namespace ru::tovrik::game::Data
