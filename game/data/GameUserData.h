#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/data/ResourceStaticData.h"
#include "core/data/UserData.h"

namespace ru::tovrik::game::Data {

// The game's user record: the level to play next, the rate-us schedule and the worn skin, stored with
// the rest of "god".
class GameUserData : public ::ru::tovrik::core::Data::Dynamic::User::UserData {
 public:
  // 0-based index of the level to play; the shown number is index + 1.
  int32_t CurrentLevelIndex() const { return _currentLevelIndex; }
  // Equal value: nothing; otherwise stores max(0, value) and raises UserDataChangedEvent.
  void SetCurrentLevelIndex(int32_t value);
  int32_t RateUsShowTime() const { return _rateUsShowTime; }
  void SetRateUsShowTime(int32_t value);
  // Ident of the worn skin; none until set.
  const std::optional<std::string>& SkinResourceIdent() const { return _skinResourceIdent; }
  void SetSkinResourceIdent(const std::optional<std::string>& value);
  // The worn skin's record in the registered static data; null when no resource has that ident.
  std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData> SkinResourceStaticData() const;

  // The highest level index a stored record may hold.
  static constexpr int32_t MAX_LEVEL_INDEX = 1000000;

  std::string ToJson() override;
  engine::JsonResult FromJson(const std::string& text) override;

  template <class V>
  void Visit(V& v) {
    UserData::Visit(v);
    // The index is counted on from (the next level, the replay order): a huge stored one would overflow.
    v("_currentLevelIndex", _currentLevelIndex, engine::ValueRange<int32_t>{0, MAX_LEVEL_INDEX});
    v("_rateUsShowTime", _rateUsShowTime);
    v("_skinResourceIdent", _skinResourceIdent);
  }

 private:
  int32_t _currentLevelIndex = 0;
  int32_t _rateUsShowTime = 0;
  std::optional<std::string> _skinResourceIdent;
};

}  // namespace ru::tovrik::game::Data
