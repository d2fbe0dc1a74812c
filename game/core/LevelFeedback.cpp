/*
 * Turns level events into spawned effects, an overlay colour, a camera shake and slow motion.
 * Watch subscribes to figures and buttons once the level is in its container, while ExplosionCue
 * reaches the active instance through Find. The handlers spawn templates, start timers or slow the
 * clock. Update counts the timers down in unscaled time and writes the overlay, and two render
 * callbacks apply and remove the shake. Slow motion changes the global clock, so disabling or
 * destroying the component has to restore it.
 */
#include "game/core/LevelFeedback.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "core/managers/GameManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/scene/Scene.h"
#include "game/core/Character.h"
#include "game/core/LevelButton.h"
#include "game/data/GameDynamicDataContainer.h"

namespace ru::tovrik::game {

namespace {

// Where a figure's body is now: the mean of its ragdoll parts (the controller stays put when it falls).
glm::vec3 BodyCentre(Character* figure) {
  auto bodies = figure->node()->GetComponentsInChildren<engine::Rigidbody>();
  // Without rigid bodies the mean would divide by zero, so the figure's own position stands in.
  if (bodies.empty()) return figure->node()->position();
  glm::vec3 sum(0.0f);
  for (auto* body : bodies) sum += body->node()->position();
  return sum / float(bodies.size());
}

bool LevelWon() {
  auto* root = ::ru::tovrik::core::GameManager::instance;
  // A missing manager or data container counts as not won.
  if (!root) return false;
  auto* data = root->GetManager<Data::GameDynamicDataContainer>();
  return data && data->Temp.CurrentLevelCompleted;
}

}  // namespace

LevelFeedback* LevelFeedback::Find() {
  if (!engine::Engine::TryCurrent()) return nullptr;
  for (engine::Node* root : engine::Engine::Current().activeScene().GetRootGameObjects()) {
    if (auto* feedback = root->GetComponentInChildren<LevelFeedback>(); feedback && feedback->isActiveAndEnabled())
      return feedback;
  }
  return nullptr;
}

void LevelFeedback::Start() {
  _overlay = GetComponent<engine::ScreenOverlay>();
  if (!_overlay) {
    _overlay = node()->AddComponent<engine::ScreenOverlay>();
    // Over the level, under the level UI and every window.
    _overlay->sortingOrder = -1;
  }
  _overlay->color.a = 0.0f;
  auto& engine = engine::Engine::Current();
  // The two priorities bracket the draw, so the camera is displaced just before it and put back
  // just after.
  _applyPhase = engine.AddPhaseCallback(engine::FramePhase::Render, engine::RenderSystem::DRAW_PRIORITY - 1,
                                        [this] { ApplyShake(); });
  _removePhase = engine.AddPhaseCallback(engine::FramePhase::Render, engine::RenderSystem::DRAW_PRIORITY + 1,
                                         [this] { RemoveShake(); });
}

void LevelFeedback::Watch() {
  // The level controller places the level when the scene loads; the figures are there from its first frame.
  engine::Node* container = nullptr;
  for (engine::Node* root : node()->scene()->GetRootGameObjects())
    if (root->name == "LevelContainer") container = root;
  // _watching stays false until the container has a child, so Update tries again next frame.
  if (!container || container->childCount() == 0) return;
  _watching = true;
  for (auto* figure : container->GetComponentsInChildren<Character>()) {
    if (figure->IsEnemy) continue;
    engine::Ref<Character> ref(figure);
    auto token = figure->OnDead.Add([this, ref] { if (ref) OnFigureDead(ref.Get()); }, this);
    _figures.push_back({ref, token});
  }
  for (auto* button : container->GetComponentsInChildren<LevelButton>()) {
    engine::Ref<LevelButton> ref(button);
    auto token = button->OnClick.Add([this, ref] { if (ref) OnButtonPressed(ref->node()); }, this);
    _buttons.push_back({ref, token});
  }
}

// The callbacks capture this, so they must be removed before this object goes. Each Ref is checked
// because its figure or button may already be gone.
void LevelFeedback::Unwatch() {
  for (auto& watch : _figures)
    if (auto* figure = watch.figure.Get()) figure->OnDead.Remove(watch.token);
  for (auto& watch : _buttons)
    if (auto* button = watch.button.Get()) button->OnClick.Remove(watch.token);
  _figures.clear();
  _buttons.clear();
  _watching = false;
}

void LevelFeedback::Update() {
  if (!_watching) Watch();
  // _won latches, so the confetti spawns once per win.
  if (!_won && LevelWon()) {
    _won = true;
    for (auto& watch : _figures) {
      Character* figure = watch.figure.Get();
      if (figure && !figure->IsSkin && figure->head()) Spawn(WinTemplate, figure->head()->position() + glm::vec3(0, 1.2f, 0));
    }
  }
  float dt = engine::Time::unscaledDeltaTime();
  _tintLeft = std::max(0.0f, _tintLeft - dt);
  _flashLeft = std::max(0.0f, _flashLeft - dt);
  _shakeLeft = std::max(0.0f, _shakeLeft - dt);
  // This timer is not clamped like the others: the frame in which it crosses zero must restore the
  // clock.
  if (_slowLeft > 0.0f) {
    _slowLeft -= dt;
    if (_slowLeft <= 0.0f) EndSlowMotion();
  }
  if (_overlay) _overlay->color = overlayColor();
}

glm::vec4 LevelFeedback::overlayColor() const {
  // The tint rises fast and fades out; a flash is a short bright blink that fades at once.
  if (_flashLeft > 0.0f && FlashSeconds > 0.0f) {
    glm::vec4 c = FlashColor;
    // A flash takes precedence over the tint. With 0.1 of 0.25 seconds left, alpha 0.55 is scaled
    // by 0.4 to 0.22.
    c.a *= _flashLeft / FlashSeconds;
    return c;
  }
  if (_tintLeft > 0.0f && TintSeconds > 0.0f) {
    float t = 1.0f - _tintLeft / TintSeconds;  // 0 → 1 over the tint
    // With TintSeconds at 0.9 the peak comes after 0.135 seconds; at t = 0.575 the envelope is
    // back down to 0.5.
    float envelope = t < 0.15f ? t / 0.15f : 1.0f - (t - 0.15f) / 0.85f;
    glm::vec4 c = DeathTint;
    c.a *= std::clamp(envelope, 0.0f, 1.0f);
    return c;
  }
  return glm::vec4(0.0f);
}

void LevelFeedback::OnFigureDead(Character* figure) {
  if (_won || LevelWon()) return;  // a fall after the win is no failure
  Spawn(DeathTemplate, BodyCentre(figure));
  // Later deaths still get a burst. Stopping here also keeps an already slowed clock from being
  // saved as the normal one.
  if (_deathSeen) return;
  _deathSeen = true;
  _tintLeft = TintSeconds;
  if (SlowMotionSeconds > 0.0f && SlowMotionScale > 0.0f && SlowMotionScale < 1.0f) {
    _savedTimeScale = engine::Time::timeScale();
    _savedFixedDeltaTime = engine::Time::fixedDeltaTime();
    engine::Time::SetTimeScale(_savedTimeScale * SlowMotionScale);
    // Scaling both by the same factor keeps the physics rate per real second: a step of 0.02 at
    // scale 1 becomes 0.006 at 0.3, still 50 steps.
    engine::Time::SetFixedDeltaTime(_savedFixedDeltaTime * SlowMotionScale);
    _slowLeft = SlowMotionSeconds;
  }
}

void LevelFeedback::EndSlowMotion() {
  // Zeroing the timer keeps OnDestroy from restoring the clock a second time after OnDisable.
  _slowLeft = 0.0f;
  engine::Time::SetTimeScale(_savedTimeScale);
  engine::Time::SetFixedDeltaTime(_savedFixedDeltaTime);
}

void LevelFeedback::OnExplosion(const glm::vec3&) {
  // A further explosion sets both timers back to full length instead of adding to them.
  _flashLeft = FlashSeconds;
  _shakeLeft = ShakeSeconds;
}

void LevelFeedback::OnButtonPressed(engine::Node* button) {
  if (!button) return;
  // A little in front of the button, so its cap does not hide half the ring.
  glm::vec3 toward(0.0f, 0.0f, -1.0f);
  // Without a main camera the offset falls back to negative z.
  if (auto* camera = engine::Camera::main()) toward = -camera->node()->forward();
  Spawn(TapTemplate, button->position() + toward * 0.4f);
}

void LevelFeedback::Spawn(const std::shared_ptr<engine::Prefab>& effect, const glm::vec3& position) {
  if (!effect) return;
  if (engine::Node* made = engine::Instantiate(*effect, position, glm::quat(1, 0, 0, 0)))
    engine::Destroy(made, EffectSeconds);
}

void LevelFeedback::ApplyShake() {
  if (_shakeLeft <= 0.0f || ShakeSeconds <= 0.0f) return;
  auto* camera = engine::Camera::main();
  if (!camera) return;
  // A few wobbles a second that ease out; a function of the time left, so the same run shakes alike.
  float k = _shakeLeft / ShakeSeconds;
  float phase = (ShakeSeconds - _shakeLeft) * 60.0f;
  glm::vec3 local(std::sin(phase * 1.7f), std::sin(phase * 2.3f + 1.0f), 0.0f);
  // The offset has no depth part in camera space, so the view shifts sideways and up or down.
  // Squaring k eases it out: at half time the default 0.18 is down to 0.045.
  _shakeOffset = camera->node()->TransformDirection(local) * (ShakeAmplitude * k * k);
  // The node and offset are kept so that RemoveShake undoes exactly this move, even if the main
  // camera changes in between.
  _shakenCamera = camera->node();
  _shakenCamera->SetPosition(_shakenCamera->position() + _shakeOffset);
}

void LevelFeedback::RemoveShake() {
  // If no shake was applied this frame, the Ref is empty and nothing moves.
  if (auto* camera = _shakenCamera.Get()) camera->SetPosition(camera->position() - _shakeOffset);
  _shakenCamera.Reset();
  _shakeOffset = glm::vec3(0.0f);
}

void LevelFeedback::OnDisable() {
  if (_slowLeft > 0.0f) EndSlowMotion();
  // The render callbacks stay registered until OnDestroy; with _shakeLeft at zero ApplyShake
  // returns at once.
  _tintLeft = _flashLeft = _shakeLeft = 0.0f;
  if (_overlay) _overlay->color.a = 0.0f;
}

void LevelFeedback::OnDestroy() {
  if (_slowLeft > 0.0f) EndSlowMotion();
  Unwatch();
  // The phase callbacks capture this too, so they are removed while the engine still exists.
  if (engine::Engine::TryCurrent()) {
    auto& engine = engine::Engine::Current();
    if (_applyPhase) engine.RemovePhaseCallback(_applyPhase);
    if (_removePhase) engine.RemovePhaseCallback(_removePhase);
  }
}

void ExplosionCue::Start() {
  // The lookup happens when the effect starts, so an explosion prefab needs no reference to a
  // scene object.
  if (auto* feedback = LevelFeedback::Find()) feedback->OnExplosion(node()->position());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::LevelFeedback, "LevelFeedback");
ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ExplosionCue, "ExplosionCue");
