#pragma once
// Offscreen GL rendering for tests: a fresh engine with the GL backend on a small hidden surface. Tests
// skip when no GL 3.3 context can be made on the machine.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine::testing {

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int W = 90;
  static constexpr int H = 160;

  // The fixture's hidden W x H window, without vsync.
  static WindowOptions Options(int msaaSamples = 0) {
    WindowOptions options;
    options.visible = false;
    options.width = W;
    options.height = H;
    options.msaaSamples = msaaSamples;
    options.vsync = false;
    return options;
  }

  void SetUp() override {
    engine = std::make_unique<Engine>();
    std::string error;
    if (!engine->Service<RenderSystem>().StartWindow(Options(), error)) GTEST_SKIP() << "no GL context: " << error;
  }
  void TearDown() override { engine.reset(); }

  RenderSystem& rs() { return engine->Service<RenderSystem>(); }

  // A camera at z = -10 looking along +z at the origin.
  Camera* MakeCamera(glm::vec4 background = {0, 0, 0, 1}, bool orthographic = true) {
    Node* node = Node::Create("Main Camera");
    node->tag = "MainCamera";
    node->SetPosition({0, 0, -10});
    auto* camera = node->AddComponent<Camera>();
    camera->orthographic = orthographic;
    camera->orthographicSize = 5.0f;
    camera->backgroundColor = background;
    return camera;
  }

  MeshRenderer* MakeBox(glm::vec3 position, glm::vec4 color, glm::vec3 scale = glm::vec3(1.0f), const char* mesh = "Cube") {
    Node* node = Node::Create("Box");
    node->SetPosition(position);
    node->SetLocalScale(scale);
    auto* renderer = node->AddComponent<MeshRenderer>();
    renderer->mesh = mesh;
    renderer->material = std::make_shared<Material>(color, "Unlit");
    return renderer;
  }

  // Renders one frame through the engine loop and reads it back.
  void Frame() {
    engine->RunFrames(1);
    ASSERT_TRUE(rs().ReadPixels(pixels, width, height));
  }
  // Pixel at screen coordinates (origin bottom-left).
  glm::ivec4 At(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  glm::ivec4 AtCenter() const { return At(width / 2, height / 2); }
  // Set TOVRIK_RENDER_TEST_OUT to a folder to look at what the tests rendered.
  void SavePng(const std::string& name) const {
    if (const char* dir = std::getenv("TOVRIK_RENDER_TEST_OUT"))
      WritePng(std::string(dir) + "/" + name + ".png", width, height, pixels);
  }

  std::unique_ptr<Engine> engine;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

// Colour channel comparison with a tolerance.
inline ::testing::AssertionResult Near(glm::ivec4 actual, glm::ivec4 expected, int tolerance = 8) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(actual[i] - expected[i]) > tolerance)
      return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                           << ") is not near (" << expected.r << ", " << expected.g << ", "
                                           << expected.b << ", " << expected.a << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
