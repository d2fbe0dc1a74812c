#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// Simple CPU particles: round camera-facing dots that fly out of the node (a cone around its up axis, or
// every direction when shapeAngle is 180), fall with gravity, fade from startColor to endColor over their
// life and shrink from startSize to endSize. `burst` particles come out at once when it plays, then
// `rateOverTime` per second for `duration` seconds (again and again when looping). Game time drives it
// (slow motion slows it); particles live in world space.
class ParticleSystem final : public Renderer {
 public:
  float duration = 1.0f;
  bool looping = false;
  bool playOnAwake = true;
  float startLifetime = 1.0f;
  float lifetimeRandomness = 0.3f;  // ± fraction of the lifetime
  float startSpeed = 3.0f;
  float speedRandomness = 0.5f;     // ± fraction of the speed
  float startSize = 0.1f;
  float endSize = 0.05f;
  float gravityModifier = 1.0f;     // × 9.81 m/s² downward
  float drag = 0.0f;                // per second
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float rateOverTime = 0.0f;
  int burst = 20;
  float shapeAngle = 35.0f;         // half-angle of the emission cone, degrees
  float shapeRadius = 0.05f;        // particles start within this distance of the node
  int maxParticles = 1000;
  uint32_t randomSeed = 0;          // 0: a different seed each play

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startLifetime", startLifetime);
    v("lifetimeRandomness", lifetimeRandomness);
    v("startSpeed", startSpeed);
    v("speedRandomness", speedRandomness);
    v("startSize", startSize);
    v("endSize", endSize);
    v("gravityModifier", gravityModifier);
    v("drag", drag);
    v("startColor", startColor);
    v("endColor", endColor);
    v("rateOverTime", rateOverTime);
    v("burst", burst);
    v("shapeAngle", shapeAngle);
    v("shapeRadius", shapeRadius);
    v("maxParticles", maxParticles);
    v("randomSeed", randomSeed);
  }

  struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
  };

  void Start() override;
  void Update() override;

  // Starts emitting (the burst at once); restarts when already playing.
  void Play();
  // Stops emitting; living particles finish their life.
  void Stop();
  // Emits count particles now.
  void Emit(int count);
  void Clear() { _particles.clear(); }
  bool isPlaying() const { return _playing; }
  // Playing, or particles still alive.
  bool IsAlive() const { return _playing || !_particles.empty(); }
  int particleCount() const { return int(_particles.size()); }
  const std::vector<Particle>& particles() const { return _particles; }
  // Colour and size of a particle at its age.
  glm::vec4 ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  // Advances the simulation by dt seconds (Update calls it with the frame's game time).
  void Simulate(float dt);
  Bounds bounds() const override;

 private:
  float Random01();
  std::vector<Particle> _particles;
  std::mt19937 _rng{12345};
  bool _playing = false;
  bool _started = false;
  float _time = 0.0f;
  float _emitAccumulator = 0.0f;
};

}  // namespace engine
