#pragma once
#include <cstdint>
#include <string>

#include "core/managers/Analytics/AnalyticsEvent.h"
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Data::Static {
class ChestStaticData;
}

namespace ru::tovrik::core::Managers::Integrations {

// Turns game moments into the publisher's analytics events (level start and finish, advertisement
// availability and viewing, the rate-us answer, skin unlocks, completed payments). Names, keys and fixed
// values are the publisher's vocabulary and must stay exactly as written here.
class VantorIntegrationManager : public engine::Behaviour, public IBaseManager {
 public:
  // Before the first frame: listens to completed purchases of the purchase back-end.
  void Start() override;

  // "level_start" with "level"; restarts the level timer.
  void LevelStart(int levelIndex);
  // "level_finish" with "result" = "loose" and "progress" = 0.
  void LevelFail(int levelIndex, const std::string& skinName);
  // "level_finish" with "result" = "win" and "progress" = 100.
  void LevelComplete(int levelIndex, const std::string& skinName);
  // Long forms with the real level number, attempts, name, random flag and loop.
  void LevelStart(int realLevelIndex, int attemptsCount, const std::string& levelName, bool isRandomLevel,
                  int levelLoopIndex);
  void LevelFail(int realLevelIndex, int attemptsCount, const std::string& levelName, bool isRandomLevel,
                 int levelLoopIndex, int progress);
  void LevelComplete(int realLevelIndex, int attemptsCount, const std::string& levelName, bool isRandomLevel,
                     int levelLoopIndex);

  void InterstitialAvailable();
  void InterstitialNotAvailable();
  void InterstitialShow();
  void InterstitialShown();
  void InterstitialClicked();
  void BannerShown();
  void RewardedAvailable(const std::string& placement);
  void RewardedNotAvailable(const std::string& placement);
  void RewardedShow(const std::string& placement);
  void RewardedShown(const std::string& placement);
  void RewardedClicked(const std::string& placement);
  void RateUsResult(const std::string& showReason, int rateResult);
  void SkinUnlock(const std::string& skinType, const std::string& skinName, const std::string& unlockType);
  // "payment_succeed" for a completed purchase.
  void OnBuyCompleted(Data::Static::ChestStaticData* product);

  uint32_t CurrentLevelStartTime() const { return _currentLevelStartTime; }

 private:
  void Send(const char* name, Analytics::AnalyticsParams params);
  Analytics::AnalyticsParams AdParams(const char* adType, const std::string& placement, const char* result) const;
  Analytics::AnalyticsParams LongLevelParams(int realLevelIndex, int attemptsCount, const std::string& levelName,
                                             bool isRandomLevel, int levelLoopIndex) const;
  uint32_t LevelTime() const;

  uint32_t _currentLevelStartTime = 0;
};

}  // namespace ru::tovrik::core::Managers::Integrations
