/*
 * Plays keyframe clips on a node and its descendants. AnimationSystem ticks once per frame in the
 * Animation phase and calls Advance on each registered, active component; Advance moves the time
 * of the enabled states and Sample writes the curve values to the target nodes. Components
 * register in OnEnable and leave in OnDisable or OnDestroy. _states and _bases are parallel
 * vectors: the entry at one index belongs to the same clip, and Play must capture the bases before
 * Sample can move anything.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace engine {

// An explicit length wins; otherwise the latest last key does. This reads only the last key of
// each curve, so keys must be sorted by time.
float AnimationClip::Length() const {
  if (length > 0.0f) return length;
  float end = 0.0f;
  for (const auto& c : curves)
    if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
  return end;
}

namespace {

glm::vec3 SampleCurve(const AnimationCurve& c, float t) {
  if (c.keys.empty()) return glm::vec3(0.0f);
  if (t <= c.keys.front().time) return c.keys.front().value;
  if (t >= c.keys.back().time) return c.keys.back().value;
  // The checks above leave t strictly between the first and last key, so both `it` and `it - 1`
  // exist. With keys 10 at time 0 and 20 at time 2, t = 0.5 gives f = 0.25 and the value 12.5.
  auto it = std::upper_bound(c.keys.begin(), c.keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  return glm::mix(a.value, b.value, f);
}

bool IsRotation(const std::string& p) { return p == "localEulerAngles" || p == "localRotation" || p == "rotation"; }

}  // namespace

AnimationSystem::AnimationSystem(Engine& engine) : _engine(engine) {
  _phaseId = engine.AddPhaseCallback(FramePhase::Animation, 0, [this] { Tick(); });
}
// The callback captures `this`, so it must not outlive the system.
AnimationSystem::~AnimationSystem() { _engine.RemovePhaseCallback(_phaseId); }
void AnimationSystem::Add(Animation* a) {
  if (std::find(_animations.begin(), _animations.end(), a) == _animations.end()) _animations.push_back(a);
}
void AnimationSystem::Remove(Animation* a) { std::erase(_animations, a); }
void AnimationSystem::Tick() {
  // Advancing can switch nodes on or off and so change _animations. The loop runs over a copy, and
  // looks each pointer up again before using it, because a removed component may be gone.
  std::vector<Animation*> snapshot = _animations;
  for (Animation* a : snapshot) {
    if (std::find(_animations.begin(), _animations.end(), a) == _animations.end()) continue;
    if (!a->IsAlive() || !a->isActiveAndEnabled()) continue;
    float dt = a->UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    a->Advance(dt);
  }
}

void Animation::Awake() { BuildStates(); }

void Animation::BuildStates() {
  // Clips may be added to the list after creation: every clip of the list has a state.
  for (const auto& clip : Clips) {
    if (!clip) continue;
    bool known = false;
    for (auto& s : _states) known |= s->clip == clip;
    if (!known) AddClip(clip, clip->name);
  }
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
  if (!clip) return;
  for (auto& s : _states)
    if (s->name == name) {
      // A known name gets the new clip, but its time and enabled flag stay as they were.
      s->clip = clip;
      s->wrapMode = clip->wrapMode;
      return;
    }
  auto state = std::make_unique<AnimationState>();
  state->name = name;
  state->clip = clip;
  state->wrapMode = clip->wrapMode;
  // States are held by pointer, so an AnimationState* handed out earlier stays valid when the
  // vector grows. _bases must grow in the same step.
  _states.push_back(std::move(state));
  _bases.emplace_back();
}

void Animation::OnEnable() {
  BuildStates();
  if (!_registered) {
    Engine::Current().Service<AnimationSystem>().Add(this);
    _registered = true;
  }
  if (PlayAutomatically && !_states.empty()) Play();
}

void Animation::OnDisable() {
  // Playback does not resume by itself on re-enabling; OnEnable starts over only if
  // PlayAutomatically is set.
  Stop();
  if (_registered) {
    if (Engine* e = Engine::TryCurrent())
      if (auto* s = e->TryService<AnimationSystem>()) s->Remove(this);
    _registered = false;
  }
}

void Animation::OnDestroy() {
  if (_registered) {
    if (Engine* e = Engine::TryCurrent())
      if (auto* s = e->TryService<AnimationSystem>()) s->Remove(this);
    _registered = false;
  }
}

// Records the pose that relative curves build on. It is taken anew at each Play, so a relative
// move of +2 from x = 1 ends at 3, and playing it again ends at 5.
void Animation::CaptureBase(AnimationState& state) {
  size_t index = 0;
  for (; index < _states.size(); ++index)
    if (_states[index].get() == &state) break;
  auto& bases = _bases[index];
  bases.clear();
  for (const auto& curve : state.clip->curves) {
    Node* target = curve.path.empty() ? node() : node()->Find(curve.path);
    if (!target) {
      // Keeps the bases aligned with the curves by index when a path finds no node.
      bases.push_back({nullptr, {}});
      continue;
    }
    bases.push_back({target, {target->localPosition(), target->localEulerAngles(), target->localScale()}});
  }
}

bool Animation::Play(const std::string& name) {
  BuildStates();
  AnimationState* chosen = nullptr;
  if (name.empty()) {
    chosen = DefaultClip.empty() ? (_states.empty() ? nullptr : _states[0].get()) : GetState(DefaultClip);
  } else {
    chosen = GetState(name);
  }
  if (!chosen) {
    if (!name.empty()) Log::Warning("Animation on \"" + node()->name + "\": no clip named \"" + name + "\"");
    return false;
  }
  // Play leaves a single state enabled and restarts it from 0, even if it was already playing.
  for (auto& s : _states) s->enabled = false;
  chosen->enabled = true;
  chosen->time = 0.0f;
  CaptureBase(*chosen);
  // Applies the first pose at once instead of waiting for the next tick. A Once clip of zero
  // length also finishes here, so Play can return true with nothing left playing.
  Sample();
  return true;
}

void Animation::Stop() {
  for (auto& s : _states) s->enabled = false;
}
void Animation::Stop(const std::string& name) {
  if (auto* s = GetState(name)) s->enabled = false;
}
bool Animation::IsPlaying(const std::string& name) const {
  for (auto& s : _states)
    if (s->name == name) return s->enabled;
  return false;
}
bool Animation::isPlaying() const {
  for (auto& s : _states)
    if (s->enabled) return true;
  return false;
}
std::vector<AnimationState*> Animation::states() {
  BuildStates();
  std::vector<AnimationState*> out;
  for (auto& s : _states) out.push_back(s.get());
  return out;
}
AnimationState* Animation::GetState(const std::string& name) {
  BuildStates();
  for (auto& s : _states)
    if (s->name == name) return s.get();
  return nullptr;
}

void Animation::Advance(float dt) {
  bool any = false;
  for (auto& s : _states) {
    if (!s->enabled) continue;
    any = true;
    s->time += dt * s->speed;
  }
  if (any) Sample();
}

void Animation::Sample() {
  for (size_t i = 0; i < _states.size(); ++i) {
    AnimationState& s = *_states[i];
    if (!s.enabled || !s.clip) continue;
    float length = s.length();
    float t = s.time;
    bool finished = false;
    switch (s.wrapMode) {
      case WrapMode::Once:
        if (t >= length) t = length, finished = true;
        break;
      case WrapMode::ClampForever: t = std::min(t, length); break;
      // With length 2, time 5 samples at 1; the zero check avoids fmod by zero.
      case WrapMode::Loop: t = length > 0.0f ? std::fmod(t, length) : 0.0f; break;
      case WrapMode::PingPong: {
        if (length <= 0.0f) {
          t = 0.0f;
          break;
        }
        // One cycle runs there and back: with length 2, time 3 samples at 1 on the way back.
        float cycle = std::fmod(t, 2.0f * length);
        t = cycle > length ? 2.0f * length - cycle : cycle;
        break;
      }
    }
    auto& bases = _bases[i];
    // A state enabled from outside without Play may have no bases yet; it then writes nothing.
    for (size_t k = 0; k < s.clip->curves.size() && k < bases.size(); ++k) {
      const AnimationCurve& curve = s.clip->curves[k];
      Node* target = bases[k].first;
      if (!target || !target->IsAlive() || curve.keys.empty()) continue;
      glm::vec3 v = SampleCurve(curve, t);
      const auto& base = bases[k].second;
      if (curve.property == "localPosition" || curve.property == "position") {
        target->SetLocalPosition(curve.relative ? base.position + v : v);
      } else if (IsRotation(curve.property)) {
        // The angles were interpolated one by one before this conversion, so keys 0 and 350 pass
        // through 175 and don't take the short way round.
        glm::quat q = EulerToQuat(v);
        target->SetLocalRotation(curve.relative ? EulerToQuat(base.euler) * q : q);
      } else if (curve.property == "localScale" || curve.property == "scale") {
        target->SetLocalScale(curve.relative ? base.scale * v : v);
      } else if (curve.property == "active") {
        // The component's own node is skipped: once inactive it would no longer be ticked and
        // could not switch itself back on.
        if (target != node()) target->SetActive(v.x > 0.5f);
      }
    }
    // Disabled only after the curves are written, so a Once clip leaves its nodes in the final
    // pose.
    if (finished) s.enabled = false;
  }
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Animation, "Animation");
ENGINE_REGISTER_ASSET(engine::AnimationClip, "AnimationClip");
