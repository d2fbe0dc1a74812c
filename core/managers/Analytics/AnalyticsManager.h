#pragma once
#include <type_traits>
#include <vector>

#include "core/managers/Analytics/AnalyticsEvent.h"
#include "core/managers/Analytics/IBaseAnalyticsManager.h"
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Managers::Analytics {

// The single place where the game reports analytics: passes every report to each back-end, in the order
// they were added. With no back-end (this game) every report is dropped.
class AnalyticsManager : public engine::Behaviour, public IBaseManager {
 public:
  // Creation step: makes the list, adds the back-ends configured for the build and Inits each in order.
  void Awake() override;

  // Adds a back-end component of type T to this manager's object and appends it to the list. Meant for the
  // set-up; a back-end added later is Init-ed at once.
  template <class T>
  T* AddManager() {
    static_assert(std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IBaseAnalyticsManager, T>);
    T* manager = node()->AddComponent<T>();
    _managers.push_back({manager, engine::Ref<engine::Component>(manager)});
    if (_setUp) manager->Init();
    return manager;
  }

  // Each back-end's SendEvent, in list order.
  void SendEvent(const AnalyticsEvent& analyticsEvent);
  // Each back-end's SendProgressionEvent.
  void SendProgressionEvent(const AnalyticsProgressionEvent& analyticsProgressionEvent);
  // Each back-end's SendRegistrationCompleted.
  void SendRegistrationCompleted();
  // Each back-end's SendTutorialCompleted.
  void SendTutorialCompleted();
  // The application was paused or resumed: each back-end's PauseChanged.
  void OnApplicationPause(bool paused) override;

  // Number of back-ends in the list.
  size_t ManagerCount() const { return _managers.size(); }

 protected:
  // Adds the back-ends of this build with AddManager; this game adds none.
  virtual void AddConfiguredManagers() {}

 private:
  struct Entry {
    IBaseAnalyticsManager* manager;
    engine::Ref<engine::Component> life;  // reads null once the back-end component was destroyed
  };
  template <class F>
  void ForEach(F&& f) {
    for (auto& entry : _managers)
      if (entry.life) f(*entry.manager);
  }

  std::vector<Entry> _managers;
  bool _setUp = false;
};

}  // namespace ru::tovrik::core::Managers::Analytics
