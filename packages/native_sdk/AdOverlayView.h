#pragma once
#include "engine/core/Behaviour.h"

namespace native_sdk {

class DesktopNativeSdk;

// Draws the emulated SDK's screen in the immediate-mode pass: a full-screen advertisement with its
// countdown and close button, and the current toast near the bottom edge.
class AdOverlayView final : public engine::Behaviour {
 public:
  DesktopNativeSdk* sdk = nullptr;
  void OnGUI() override;
};

}  // namespace native_sdk
