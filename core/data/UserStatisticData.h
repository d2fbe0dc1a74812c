#pragma once
#include <cstdint>

#include "engine/core/Event.h"

namespace ru::tovrik::core::Data::Dynamic::User {

// Login times and game counters of the user (stored inside "god").
class UserStatisticData {
 public:
  engine::Event<> DataChangedEvent;

  uint32_t LastLoginTime() const { return _lastLoginTime; }
  // Stores the time (and makes it the registration time if none is set); raises DataChangedEvent every
  // time, also for an unchanged value.
  void SetLastLoginTime(uint32_t value);
  int32_t GamesStarted() const { return _gamesStarted; }
  void SetGamesStarted(int32_t value);
  int32_t GamesFinished() const { return _gamesFinished; }
  void SetGamesFinished(int32_t value);
  // Only stored (no setter); read by tools and tests.
  uint32_t registrationTime() const { return _registrationTime; }

  template <class V>
  void Visit(V& v) {
    v("DataChangedEvent", DataChangedEvent);
    v("_registrationTime", _registrationTime);
    v("_lastLoginTime", _lastLoginTime);
    v("_gamesStarted", _gamesStarted);
    v("_gamesFinished", _gamesFinished);
  }

 private:
  uint32_t _registrationTime = 0;
  uint32_t _lastLoginTime = 0;
  int32_t _gamesStarted = 0;
  int32_t _gamesFinished = 0;
};

}  // namespace ru::tovrik::core::Data::Dynamic::User
