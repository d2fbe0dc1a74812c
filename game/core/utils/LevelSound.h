#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "core/data/Constants.h"
#include "core/managers/Sound/SoundManager.h"

namespace ru::tovrik::game {

using SoundType = ::ru::tovrik::core::Constants::SoundType;

// A level's sound effect, heard from a place in the level; nothing plays when no sound manager is
// registered (development scenes and tests without the game's root object).
inline void PlaySoundAt(const std::string& soundType, const glm::vec3& position, float volume = 1.0f) {
  ::ru::tovrik::core::Managers::Sound::SoundManager::TryPlayAt(soundType, position, volume);
}

}  // namespace ru::tovrik::game
