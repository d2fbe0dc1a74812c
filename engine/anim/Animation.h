#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"

namespace engine {

class Node;

enum class WrapMode { Once = 0, Loop = 1, PingPong = 2, ClampForever = 3 };

struct Keyframe {
  float time = 0.0f;
  glm::vec3 value{0.0f};
  template <class V>
  void Visit(V& v) {
    v("Time", time);
    v("Value", value);
  }
};

// A keyframed property of one node, linearly interpolated (rotations as Euler degrees, blended through
// quaternions). Property: "localPosition", "localEulerAngles" (or "localRotation"), "localScale", or
// "active" (x > 0.5). With Relative the values are offsets from the node's pose when the clip started, so a
// clip can move a platform one step from wherever it stands.
struct AnimationCurve {
  std::string path;      // node path below the Animation's node ("" = the node itself)
  std::string property = "localPosition";
  bool relative = false;
  std::vector<Keyframe> keys;  // sorted by time
  template <class V>
  void Visit(V& v) {
    v("Path", path);
    v("Property", property);
    v("Relative", relative);
    v("Keys", keys);
  }
};

// A clip: named curves over `length` seconds (0: the last key's time). Authored inline in an Animation's
// Clips list or as a {"type": "AnimationClip", ...} file.
class AnimationClip : public Asset {
 public:
  std::string name;
  float length = 0.0f;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<AnimationCurve> curves;

  float Length() const;
  template <class V>
  void Visit(V& v) {
    v("Name", name);
    v("Length", length);
    v("WrapMode", wrapMode);
    v("Curves", curves);
  }
};

// The playing state of one clip in an Animation.
struct AnimationState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float time = 0.0f;
  float speed = 1.0f;
  float weight = 1.0f;
  bool enabled = false;  // playing
  WrapMode wrapMode = WrapMode::Once;
  float length() const { return clip ? clip->Length() : 0.0f; }
  float normalizedTime() const { float l = length(); return l > 0.0f ? time / l : 0.0f; }
};

// Clip player with named states. With PlayAutomatically the default clip (DefaultClip, else the first)
// starts from its beginning every time the component becomes enabled on an active node, so deactivating
// and activating a feedback object restarts its animation. Clips advance in the engine's animation phase
// on game time (unscaled with UnscaledTime). Once and ClampForever clips hold their last pose; Once
// stops playing there, ClampForever keeps playing at the end.
// Template fields: Clips, DefaultClip, PlayAutomatically, UnscaledTime.
class Animation : public Behaviour {
 public:
  std::vector<std::shared_ptr<AnimationClip>> Clips;
  std::string DefaultClip;
  bool PlayAutomatically = true;
  bool UnscaledTime = false;

  // Plays the named clip (the default clip for "") from its start, stopping the others; false when the
  // clip is unknown.
  bool Play(const std::string& name = "");
  // Stops every state (or the named one); poses stay where they are.
  void Stop();
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name) const;
  bool isPlaying() const;
  // States in clip order.
  std::vector<AnimationState*> states();
  AnimationState* GetState(const std::string& name);
  int GetClipCount() const { return int(_states.size()); }
  void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
  // Applies the playing states at their current time (the animation phase calls it after advancing).
  void Sample();
  // Advances the playing states by dt seconds and samples them.
  void Advance(float dt);

  template <class V>
  void Visit(V& v) {
    v("Clips", Clips);
    v("DefaultClip", DefaultClip);
    v("PlayAutomatically", PlayAutomatically);
    v("UnscaledTime", UnscaledTime);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Base {
    glm::vec3 position, euler, scale;
  };
  void BuildStates();
  void CaptureBase(AnimationState& state);
  std::vector<std::unique_ptr<AnimationState>> _states;
  std::vector<std::vector<std::pair<Node*, Base>>> _bases;  // per state, per curve target
  bool _built = false;
  bool _registered = false;
};

}  // namespace engine
