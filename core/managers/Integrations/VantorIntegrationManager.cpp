/*
 * Translates game, advertising and purchase happenings into named analytics events with fixed
 * parameter keys. The public methods build a parameter set, partly through shared helpers, and
 * pass it to Send, which hands it to the analytics manager. Purchases arrive by themselves through
 * the shop subscription made in Start; the rest is reported by callers. The level methods share
 * one stored start time, so LevelStart has to come before the matching fail or complete call.
 */
#include "core/managers/Integrations/VantorIntegrationManager.h"

#include "core/data/ChestStaticData.h"
#include "core/data/TimeUtils.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/Shop/ShopManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/platform/Reachability.h"

namespace ru::tovrik::core::Managers::Integrations {

using Analytics::AnalyticsEvent;
using Analytics::AnalyticsParams;
using Utils::TimeUtils;

namespace {
int32_t Connection() {
  // Any kind of reachable network counts as 1; only a network reported as not reachable gives 0.
  return engine::platform::InternetReachability() == engine::platform::NetworkReachability::NotReachable ? 0 : 1;
}

std::string InappType(const std::string& ident) {
  // The search runs from the end, so only the last segment is kept: "shop.coins.small" gives
  // "small". An ident without a dot is returned whole, and one that ends in a dot gives an empty
  // string.
  auto dot = ident.rfind('.');
  return dot == std::string::npos ? ident : ident.substr(dot + 1);
}
}  // namespace

void VantorIntegrationManager::Start() {
  // GetManager throws when no shop is registered, so this component must start after the shop has
  // been added to the registry.
  auto* shop = GameManager::instance->GetManager<Shop::ShopManager>();
  shop->OnBuyCompleted().Add(this, &VantorIntegrationManager::OnBuyCompleted);
}

void VantorIntegrationManager::Send(const char* name, AnalyticsParams params) {
  // The analytics manager is looked up for each event, so it too must be registered by the time
  // anything is sent, or GetManager throws.
  GameManager::instance->GetManager<Analytics::AnalyticsManager>()->SendEvent(AnalyticsEvent(name, std::move(params)));
}

// Measures from the latest LevelStart of either overload; the stored time is not cleared when a
// level ends.
uint32_t VantorIntegrationManager::LevelTime() const { return TimeUtils::EpochNow() - _currentLevelStartTime; }

AnalyticsParams VantorIntegrationManager::AdParams(const char* adType, const std::string& placement,
                                                   const char* result) const {
  // Connectivity is read when the event is built, so it describes the moment of the report and not
  // the moment the ad was requested.
  return {{"ad_type", std::string(adType)},
          {"placement", placement},
          {"result", std::string(result)},
          {"connection", Connection()}};
}

AnalyticsParams VantorIntegrationManager::LongLevelParams(int realLevelIndex, int attemptsCount,
                                                          const std::string& levelName, bool isRandomLevel,
                                                          int levelLoopIndex) const {
  // Level and loop indexes count from 0 in the code but from 1 in the events: index 4 in loop 0 is
  // sent as level_number 5 and level_loop 1. The attempt count is sent unchanged, and the random
  // flag becomes 1 or 0.
  return {{"level_number", int32_t(realLevelIndex + 1)},
          {"level_name", levelName},
          {"level_count", int32_t(attemptsCount)},
          {"level_random", int32_t(isRandomLevel ? 1 : 0)},
          {"level_loop", int32_t(levelLoopIndex + 1)}};
}

void VantorIntegrationManager::LevelStart(int levelIndex) {
  // The short overloads send the level under the key "level", while the long ones use
  // "level_number" and its companions. Reports built on these events depend on the keys staying as
  // they are.
  Send("level_start", {{"level", int32_t(levelIndex + 1)}});
  _currentLevelStartTime = TimeUtils::EpochNow();
}

void VantorIntegrationManager::LevelFail(int levelIndex, const std::string& skinName) {
  // This overload takes no progress from the caller, so a failed level is reported with 0.
  Send("level_finish", {{"level", int32_t(levelIndex + 1)},
                        {"result", std::string("loose")},
                        {"time", LevelTime()},
                        {"skin_name", skinName},
                        {"progress", int32_t(0)}});
}

void VantorIntegrationManager::LevelComplete(int levelIndex, const std::string& skinName) {
  Send("level_finish", {{"level", int32_t(levelIndex + 1)},
                        {"result", std::string("win")},
                        {"time", LevelTime()},
                        {"skin_name", skinName},
                        {"progress", int32_t(100)}});
}

void VantorIntegrationManager::LevelStart(int realLevelIndex, int attemptsCount, const std::string& levelName,
                                          bool isRandomLevel, int levelLoopIndex) {
  Send("level_start", LongLevelParams(realLevelIndex, attemptsCount, levelName, isRandomLevel, levelLoopIndex));
  // Restarts the clock that LevelTime reads; a repeated start for the same level therefore
  // measures from the latest attempt.
  _currentLevelStartTime = TimeUtils::EpochNow();
}

void VantorIntegrationManager::LevelFail(int realLevelIndex, int attemptsCount, const std::string& levelName,
                                         bool isRandomLevel, int levelLoopIndex, int progress) {
  // The shared level keys are filled in first and the outcome keys added after, so start and
  // finish events carry the same description of the level.
  auto params = LongLevelParams(realLevelIndex, attemptsCount, levelName, isRandomLevel, levelLoopIndex);
  params["result"] = std::string("lose");
  params["time"] = LevelTime();
  // Passed on as given, with no clamping; LevelComplete sends 100 for a finished level.
  params["progress"] = int32_t(progress);
  Send("level_finish", std::move(params));
}

void VantorIntegrationManager::LevelComplete(int realLevelIndex, int attemptsCount, const std::string& levelName,
                                             bool isRandomLevel, int levelLoopIndex) {
  auto params = LongLevelParams(realLevelIndex, attemptsCount, levelName, isRandomLevel, levelLoopIndex);
  params["result"] = std::string("win");
  params["time"] = LevelTime();
  params["progress"] = int32_t(100);
  Send("level_finish", std::move(params));
}

void VantorIntegrationManager::InterstitialAvailable() {
  // Interstitial and banner events use the fixed placement "pre_level"; the rewarded methods take
  // theirs from the caller.
  Send("video_ads_available", AdParams("interstitial", "pre_level", "success"));
}
void VantorIntegrationManager::InterstitialNotAvailable() {
  Send("video_ads_available", AdParams("interstitial", "pre_level", "not_available"));
}
void VantorIntegrationManager::InterstitialShow() {
  Send("video_ads_started", AdParams("interstitial", "pre_level", "start"));
}
void VantorIntegrationManager::InterstitialShown() {
  // Watched and clicked ads share the event name "video_ads_watch" and differ only in the result
  // value, so an ad reported as both shown and clicked produces two events.
  Send("video_ads_watch", AdParams("interstitial", "pre_level", "watched"));
}
void VantorIntegrationManager::InterstitialClicked() {
  Send("video_ads_watch", AdParams("interstitial", "pre_level", "clicked"));
}
void VantorIntegrationManager::BannerShown() { Send("video_ads_watch", AdParams("banner", "pre_level", "watched")); }
void VantorIntegrationManager::RewardedAvailable(const std::string& placement) {
  Send("video_ads_available", AdParams("rewarded", placement, "available"));
}
void VantorIntegrationManager::RewardedNotAvailable(const std::string& placement) {
  Send("video_ads_available", AdParams("rewarded", placement, "not_available"));
}
void VantorIntegrationManager::RewardedShow(const std::string& placement) {
  Send("video_ads_started", AdParams("rewarded", placement, "start"));
}
void VantorIntegrationManager::RewardedShown(const std::string& placement) {
  Send("video_ads_watch", AdParams("rewarded", placement, "watched"));
}
void VantorIntegrationManager::RewardedClicked(const std::string& placement) {
  Send("video_ads_watch", AdParams("rewarded", placement, "clicked"));
}

void VantorIntegrationManager::RateUsResult(const std::string& showReason, int rateResult) {
  // The rating is forwarded without a range check, so its meaning is set by the caller.
  Send("rate_us", {{"show_reason", showReason}, {"rate_result", int32_t(rateResult)}});
}

void VantorIntegrationManager::SkinUnlock(const std::string& skinType, const std::string& skinName,
                                          const std::string& unlockType) {
  Send("skin_unlock", {{"skin_type", skinType}, {"skin_name", skinName}, {"unlock_type", unlockType}});
}

void VantorIntegrationManager::OnBuyCompleted(Data::Static::ChestStaticData* product) {
  // A completion without a product has no ident or price to report, so no event is sent.
  if (!product) return;
  auto* shop = GameManager::instance->GetManager<Shop::ShopManager>();
  // The ident is sent twice: whole as inapp_id, and cut to its last segment as inapp_type.
  // Currency and price are asked from the shop at this moment, and the price is converted to float
  // for the event.
  Send("payment_succeed", {{"inapp_id", product->Ident},
                           {"currency", shop->GetProductCurrency(product)},
                           {"price", float(shop->GetProductPrice(product))},
                           {"inapp_type", InappType(product->Ident)}});
}

}  // namespace ru::tovrik::core::Managers::Integrations

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Integrations::VantorIntegrationManager,
                          "VantorIntegrationManager");
