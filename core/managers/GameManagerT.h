#pragma once
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/Ads/AdsDisablerManager.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"
#include "core/managers/PrivacyManager.h"
#include "core/managers/RateUsManager.h"
#include "core/managers/RoutineManager.h"
#include "core/managers/ScenesManager.h"
#include "core/managers/ServerManager.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/managers/Shop/ShopManager.h"
#include "core/managers/Vibro/VibroManager.h"
#include "core/ui/UiManager.h"
#include "engine/assets/Resources.h"
#include "engine/tween/Tween.h"

namespace ru::tovrik::core {

// The framework root over its data container types. Its start-up routine registers, in this order:
// the manager components the designer put on the root object, RoutineManager, LocalizationManager, the
// static data asset "StaticData", AdsManager, AnalyticsManager, UiManager, ChestsManager, a new dynamic
// data container, ServerManager, the purchase ShopManager, ScenesManager, VibroManager, RateUsManager,
// AdsDisablerManager, PrivacyManager, SoundManager; then it waits one frame. A manager's creation step may
// use only managers registered before it.
template <class StaticDataContainerType, class DynamicDataContainerType>
class GameManagerT : public GameManager {
  static_assert(std::is_base_of_v<Data::Static::StaticDataContainer, StaticDataContainerType>);
  static_assert(std::is_base_of_v<Data::Dynamic::DynamicDataContainer, DynamicDataContainerType>);

 public:
  engine::Routine Instantiate() override {
    for (engine::Component* component : node()->components())
      if (auto* manager = dynamic_cast<IBaseManager*>(component)) AddManager(manager);
    // Tweens: no recycling, safe mode on (tweens of destroyed objects die quietly), errors-only log.
    engine::Tween::Init(false, true, engine::LogBehaviour::ErrorsOnly);
    AddManager<Managers::RoutineManager>();
    AddManager<TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager>();
    auto staticData = engine::LoadResource<StaticDataContainerType>("StaticData");
    if (!staticData)
      throw std::runtime_error("GameManager: the resource \"StaticData\" is missing or is not a " +
                               FullTypeName(typeid(StaticDataContainerType)));
    AddManager(std::static_pointer_cast<IBaseManager>(staticData));
    AddManager<Managers::Ads::AdsManager>();
    AddManager<Managers::Analytics::AnalyticsManager>();
    AddManager<UI::UiManager>();
    AddManager<Managers::ChestsManager>();
    AddManager(std::static_pointer_cast<IBaseManager>(std::make_shared<DynamicDataContainerType>()));
    AddManager<Managers::ServerManager>();
    AddManager<Managers::Shop::ShopManager>();
    AddManager<Managers::ScenesManager>();
    AddManager<Managers::Vibro::VibroManager>();
    AddManager<TovrikCore::Scripts::ru::tovrik::core::Managers::Rate::RateUsManager>();
    AddManager<Managers::Ads::AdsDisablerManager>();
    AddManager<PrivacyManager>();
    AddManager<Managers::Sound::SoundManager>();
    co_await engine::NextFrame();
  }
};

}  // namespace ru::tovrik::core
