#pragma once
#include <string>

namespace ru::tovrik::core::Constants {

// Music loops by kind; the sound manager plays "Audio/Music/<kind>", "Main" for the empty kind.
struct MusicType {
  static inline const std::string Main = "";
  static inline const std::string Shop = "Shop";
};

// Sound effects by kind; the sound manager plays "Audio/Sounds/<kind>".
struct SoundType {
  // The sound a window button asks for.
  static inline const std::string ButtonClick = "ButtonClick";
  static inline const std::string LevelButton = "LevelButton";
  static inline const std::string MechanismStart = "MechanismStart";
  static inline const std::string Trampoline = "Trampoline";
  static inline const std::string ArrowShot = "ArrowShot";
  static inline const std::string ArrowHit = "ArrowHit";
  static inline const std::string Death = "Death";
  static inline const std::string Win = "Win";
  static inline const std::string SkinRescued = "SkinRescued";
  static inline const std::string ChestOpen = "ChestOpen";
  static inline const std::string ShopSelect = "ShopSelect";
};

}  // namespace ru::tovrik::core::Constants
