#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// A ring that widens from StartRadius to EndRadius and fades out over Duration real seconds, facing the
// main camera: the mark of a tap that reached a button. Draws through a LineRenderer on its own node
// (added when missing); removes its node when done.
class RippleEffect : public engine::Behaviour {
 public:
  float StartRadius = 0.25f;
  float EndRadius = 0.9f;
  float Duration = 0.45f;
  float Width = 0.07f;
  glm::vec4 Color{1.0f, 1.0f, 1.0f, 0.9f};
  int Segments = 32;

  template <class V>
  void Visit(V& v) {
    v("StartRadius", StartRadius);
    v("EndRadius", EndRadius);
    v("Duration", Duration);
    v("Width", Width);
    v("Color", Color);
    v("Segments", Segments);
  }

  // Fraction of the ripple played, 0 to 1.
  float progress() const { return Duration > 0.0f ? _age / Duration : 1.0f; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Shape();
  float _age = 0.0f;
};

}  // namespace ru::tovrik::game
