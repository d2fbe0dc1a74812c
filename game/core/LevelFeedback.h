#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Prefab;
class ScreenOverlay;
}  // namespace engine

namespace ru::tovrik::game {

class Character;
class LevelButton;

// What the player sees and feels when something happens in a level: a death gets a short slow-motion
// beat, a particle burst at the body and a brief red tint; an explosion (ExplosionCue) a flash and a small
// camera shake; a win confetti over the hero; an accepted button tap a ripple at the button.
//
// Effects only: nothing here touches a figure, a body or a button, and every delay that decides the
// outcome stays on game time. The slow-motion beat scales the game clock (and the physics step with it)
// for SlowMotionSeconds of real time after the first death; the restart that death scheduled is a
// delayed invocation on game time, so it comes after the same game seconds. The camera shake moves the
// camera only while the frame is drawn, so a tap in the same frame is routed through the camera's real
// place. Timers run on real time. Lives in the level scene, so a reload takes every effect with it.
class LevelFeedback : public engine::Behaviour {
 public:
  std::shared_ptr<engine::Prefab> DeathTemplate;  // burst at the fallen figure
  std::shared_ptr<engine::Prefab> WinTemplate;    // confetti above the hero
  std::shared_ptr<engine::Prefab> TapTemplate;    // ripple at a pressed button
  glm::vec4 DeathTint{0.85f, 0.05f, 0.05f, 0.4f};
  float TintSeconds = 0.9f;
  float SlowMotionScale = 0.3f;
  float SlowMotionSeconds = 0.5f;
  glm::vec4 FlashColor{1.0f, 0.9f, 0.6f, 0.55f};
  float FlashSeconds = 0.25f;
  float ShakeAmplitude = 0.18f;  // world units at the start of a shake, easing out
  float ShakeSeconds = 0.4f;
  float EffectSeconds = 2.5f;    // spawned effects are removed after this long

  template <class V>
  void Visit(V& v) {
    v("DeathTemplate", DeathTemplate);
    v("WinTemplate", WinTemplate);
    v("TapTemplate", TapTemplate);
    v("DeathTint", DeathTint);
    v("TintSeconds", TintSeconds);
    v("SlowMotionScale", SlowMotionScale);
    v("SlowMotionSeconds", SlowMotionSeconds);
    v("FlashColor", FlashColor);
    v("FlashSeconds", FlashSeconds);
    v("ShakeAmplitude", ShakeAmplitude);
    v("ShakeSeconds", ShakeSeconds);
    v("EffectSeconds", EffectSeconds);
  }

  // The active feedback of the current scene, or null (a scene without one, or effects switched off).
  static LevelFeedback* Find();

  // Flash and shake for an explosion at a world position.
  void OnExplosion(const glm::vec3& position);
  // A figure of the level died (the hero or the skin bearer).
  void OnFigureDead(Character* figure);
  // A level button took a tap.
  void OnButtonPressed(engine::Node* button);

  bool slowMotionRunning() const { return _slowLeft > 0.0f; }
  float shakeLeft() const { return _shakeLeft; }
  // The overlay colour drawn this frame (tint or flash).
  glm::vec4 overlayColor() const;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Watch();
  void Unwatch();
  void EndSlowMotion();
  void Spawn(const std::shared_ptr<engine::Prefab>& effect, const glm::vec3& position);
  void ApplyShake();
  void RemoveShake();

  struct FigureWatch {
    engine::Ref<Character> figure;
    engine::EventToken token = 0;
  };
  struct ButtonWatch {
    engine::Ref<LevelButton> button;
    engine::EventToken token = 0;
  };
  std::vector<FigureWatch> _figures;
  std::vector<ButtonWatch> _buttons;
  bool _watching = false;
  bool _won = false;
  bool _deathSeen = false;
  engine::Ref<engine::ScreenOverlay> _overlay;
  float _tintLeft = 0.0f;
  float _flashLeft = 0.0f;
  float _slowLeft = 0.0f;
  float _savedTimeScale = 1.0f;
  float _savedFixedDeltaTime = 0.02f;
  float _shakeLeft = 0.0f;
  glm::vec3 _shakeOffset{0.0f};
  engine::Ref<engine::Node> _shakenCamera;
  int _applyPhase = 0;
  int _removePhase = 0;
};

// Put in an explosion effect: tells the scene's LevelFeedback (when there is one) to flash and shake.
class ExplosionCue : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
  void Start() override;
};

}  // namespace ru::tovrik::game
