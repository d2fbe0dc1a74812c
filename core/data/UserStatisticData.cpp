/*
 * Stores the login time and game counters, then announces changes through one shared event;
 * setting a counter to its current value raises nothing.
 */
#include "core/data/UserStatisticData.h"

namespace ru::tovrik::core::Data::Dynamic::User {

void UserStatisticData::SetLastLoginTime(uint32_t value) {
  _lastLoginTime = value;
  // Zero counts as unset, so the first nonzero login time stays as the registration time.
  if (_registrationTime == 0) _registrationTime = value;
  DataChangedEvent.Raise();
}

void UserStatisticData::SetGamesStarted(int32_t value) {
  if (_gamesStarted == value) return;
  _gamesStarted = value;
  DataChangedEvent.Raise();
}

void UserStatisticData::SetGamesFinished(int32_t value) {
  if (_gamesFinished == value) return;
  _gamesFinished = value;
  DataChangedEvent.Raise();
}

}  // namespace ru::tovrik::core::Data::Dynamic::User
