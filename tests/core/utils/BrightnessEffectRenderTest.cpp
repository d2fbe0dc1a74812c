// The brightness image effect on a real (offscreen) camera image.
#include "core/utils/BrightnessEffect.h"
#include "engine/assets/Resources.h"
#include "engine/render/Shader.h"
#include "tests/engine/render/RenderFixture.h"

using namespace ru::tovrik::core::Utils;

namespace engine::testing {
namespace {

class BrightnessEffectTest : public RenderFixture {};

TEST_F(BrightnessEffectTest, DarkensDesaturatesAndSwitchesOff) {
  // The background is the test image: 0.8, 0.4 and 0.2 of 255 give 204, 102 and 51.
  Camera* camera = MakeCamera({0.8f, 0.4f, 0.2f, 1});
  auto* effect = camera->node()->AddComponent<BrightnessEffect>();
  effect->shader = engine->resources().Load<Shader>("Shaders/BrightnessEffect");
  ASSERT_TRUE(effect->shader);
  Frame();
  ASSERT_TRUE(effect->enabled());
  EXPECT_TRUE(Near(AtCenter(), {204, 102, 51, 255}, 3));  // all 1: unchanged
  effect->Brightness = 0.5f;
  Frame();
  // Brightness scales each channel: half of 204, 102 and 51 is 102, 51 and 25.5, and the tolerance
  // of 3 absorbs the rounding.
  EXPECT_TRUE(Near(AtCenter(), {102, 51, 25, 255}, 3));
  effect->Brightness = 1.0f;
  effect->Saturation = 0.0f;
  Frame();
  glm::ivec4 grey = AtCenter();
  // Only equality of the channels is tested, so the check does not depend on how the grey level is
  // weighted.
  EXPECT_NEAR(grey.r, grey.g, 2);
  EXPECT_NEAR(grey.g, grey.b, 2);
  effect->SetEnabled(false);
  Frame();
  EXPECT_TRUE(Near(AtCenter(), {204, 102, 51, 255}, 3));
  // Switching off releases the material too, not just the drawing.
  EXPECT_FALSE(effect->hasMaterial());
}

TEST_F(BrightnessEffectTest, MissingOrBrokenShaderSwitchesTheEffectOff) {
  Camera* camera = MakeCamera({0.8f, 0.4f, 0.2f, 1});
  auto* missing = camera->node()->AddComponent<BrightnessEffect>();
  auto* broken = camera->node()->AddComponent<BrightnessEffect>();
  // This shader exists but cannot compile, while the other effect has none at all; both must end
  // up disabled.
  broken->shader = std::make_shared<Shader>();
  broken->shader->fragment = {"void main() { this is not GLSL }"};
  // The shader error is expected, so the console is silenced for this one frame.
  Log::SetConsoleEnabled(false);
  Frame();
  Log::SetConsoleEnabled(true);
  EXPECT_FALSE(missing->enabled());
  EXPECT_FALSE(broken->enabled());
  // With both effects off the camera image passes through unchanged.
  EXPECT_TRUE(Near(AtCenter(), {204, 102, 51, 255}, 3));
}

}  // namespace
}  // namespace engine::testing
