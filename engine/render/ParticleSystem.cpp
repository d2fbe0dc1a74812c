/*
 * Simulates particles on the CPU in one flat list. Update passes the frame's time to Simulate,
 * which first emits what is due and then ages, moves and removes particles, so new ones take part
 * in the same step. Play resets the clock and emits the burst; Stop only ends emission. ColorOf,
 * SizeOf and bounds() read the state this leaves behind.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::Start() {
  // A Play() called before Start is not repeated, which would emit the burst twice.
  if (playOnAwake && !_started) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
  _started = true;
  _rng.seed(randomSeed ? randomSeed : std::random_device{}());
  _playing = true;
  _time = 0.0f;
  _emitAccumulator = 0.0f;
  Emit(burst);
}

void ParticleSystem::Stop() { _playing = false; }

float ParticleSystem::Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(_rng); }

void ParticleSystem::Emit(int count) {
  if (!node()) return;
  glm::vec3 origin = node()->position();
  glm::vec3 up = node()->up();
  glm::vec3 right = node()->right();
  glm::vec3 forward = glm::cross(right, up);
  float maxAngle = glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f));
  for (int i = 0; i < count && int(_particles.size()) < maxParticles; ++i) {
    // Uniform direction inside the cone around `up`.
    float cosTheta = 1.0f - Random01() * (1.0f - std::cos(maxAngle));
    // Rounding can push the difference just below 0, where the square root would be NaN.
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = Random01() * glm::two_pi<float>();
    glm::vec3 dir = up * cosTheta + (right * std::cos(phi) + forward * std::sin(phi)) * sinTheta;
    Particle p;
    p.position = origin + dir * (shapeRadius * Random01());
    p.velocity = dir * startSpeed * (1.0f + speedRandomness * (Random01() * 2.0f - 1.0f));
    p.lifetime = std::max(0.01f, startLifetime * (1.0f + lifetimeRandomness * (Random01() * 2.0f - 1.0f)));
    _particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.0f) return;
  if (_playing) {
    _time += dt;
    if (rateOverTime > 0.0f) {
      _emitAccumulator += dt * rateOverTime;
      // The fraction is carried over: at 0.32 particles a step, the fourth step reaches 1.28,
      // emits 1 and keeps 0.28.
      int n = int(_emitAccumulator);
      _emitAccumulator -= float(n);
      Emit(n);
    }
    if (_time >= duration) {
      if (looping) {
        // Keeps the overrun, so 1.02 s of a 1 s loop continues at 0.02. The lower limit avoids a
        // division by 0.
        _time = std::fmod(_time, std::max(0.001f, duration));
        Emit(burst);
      } else {
        _playing = false;
      }
    }
  }
  glm::vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
  // Stops at 0, since a large drag * dt would otherwise reverse the velocity.
  float damping = std::max(0.0f, 1.0f - drag * dt);
  for (auto& p : _particles) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * damping;
    p.position += p.velocity * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  // Without a material the particle colours stand as they are.
  return glm::mix(startColor, endColor, t) * (material ? material->finalColor() : glm::vec4(1.0f));
}

float ParticleSystem::SizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return glm::mix(startSize, endSize, t);
}

Bounds ParticleSystem::bounds() const {
  if (_particles.empty()) return Bounds(node()->position(), glm::vec3(0.0f));
  Bounds b(_particles[0].position, glm::vec3(0.0f));
  for (auto& p : _particles) b.Encapsulate(p.position);
  // The box so far holds only centres; the larger size makes room for the dots themselves.
  b.Expand(std::max(startSize, endSize));
  return b;
}

ENGINE_REGISTER_COMPONENT(ParticleSystem, "ParticleSystem");

}  // namespace engine
