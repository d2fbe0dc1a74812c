#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

// How a root canvas maps its units to screen pixels.
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// A drawing layer of UI elements in screen-space overlay, drawn above the 3D scene. Canvases draw in
// ascending sortingOrder (equal orders: the one enabled later on top); inside a canvas, elements draw in
// hierarchy pre-order (later on top).
//
// A root canvas (no canvas above it) covers the screen. With ScaleWithScreenSize its unit size follows the
// reference resolution: the scale is the weighted geometric mean of the width and height ratios, weight
// matchWidthOrHeight (0 = follow width, 1 = follow height). A nested canvas belongs to its parent's
// drawing unless overrideSorting gives it its own sortingOrder.
class Canvas final : public Behaviour {
 public:
  // The camera of a screen-space-camera canvas (set by designers or by CanvasScreenSpaceCameraAutoCamera);
  // overlay canvases draw without it.
  Ref<Camera> worldCamera;
  int sortingOrder = 0;
  bool overrideSorting = false;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{720.0f, 1280.0f};
  float matchWidthOrHeight = 0.5f;
  float scaleFactorConstant = 1.0f;  // ConstantPixelSize: canvas units per screen pixel inverse

  template <class V>
  void Visit(V& v) {
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
    v("scaleMode", scaleMode);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("scaleFactorConstant", scaleFactorConstant);
    RectTransform::LayoutChanged();  // the canvas area follows these settings
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // No enabled canvas on any ancestor.
  bool isRootCanvas() const;
  // The root canvas above (or this one).
  Canvas* rootCanvas() const;
  // Draws and receives taps as a canvas of its own (root or overrideSorting).
  bool isSortingRoot() const;
  // The sorting root this canvas's elements belong to.
  Canvas* sortingCanvas() const;
  // The order used for drawing and tap priority.
  int renderOrder() const;
  // Screen pixels per canvas unit (the root canvas's).
  float scaleFactor() const;
  // The root canvas area in canvas units.
  glm::vec2 canvasSize() const;
  // Sequence number of the last enable (ties between equal sorting orders).
  uint64_t enableSequence() const { return _enableSequence; }

  // Screen size in pixels (the input service's; 720 x 1280 until the platform sets it).
  static glm::vec2 screenSize();
  // Runs pending layout (layout groups) of every canvas now.
  static void ForceUpdateCanvases();
  // Scale factor for a screen and settings (pure; exposed for tests).
  static float ComputeScaleFactor(CanvasScaleMode mode, glm::vec2 screen, glm::vec2 reference, float match,
                                  float constant);

 private:
  struct ScaleInputs {
    CanvasScaleMode mode;
    glm::vec2 screen, reference;
    float match, constant;
    bool operator==(const ScaleInputs&) const = default;
  };
  uint64_t _enableSequence = 0;
  mutable ScaleInputs _scaleInputs{};
  mutable float _scale = 1.0f;
  mutable bool _scaleKnown = false;
};

}  // namespace engine
