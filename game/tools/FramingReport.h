#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Camera;
class Node;
struct Bounds;
}  // namespace engine

namespace ru::tovrik::game::tools {

// A rectangle on the screen in pixels (origin bottom-left); empty when no point was in front of the camera.
struct ScreenRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  bool empty = true;

  float width() const { return empty ? 0.0f : max.x - min.x; }
  float height() const { return empty ? 0.0f : max.y - min.y; }
  void Add(const glm::vec2& p);
  void Add(const ScreenRect& other);
};

// The on-screen rectangle around world points; points behind the camera are left out.
ScreenRect ProjectPoints(const engine::Camera& camera, const std::vector<glm::vec3>& points);
// The on-screen rectangle of a world box (its eight corners).
ScreenRect ProjectBounds(const engine::Camera& camera, const engine::Bounds& bounds);

// How a level fills the screen of `camera` at this moment.
struct LevelFraming {
  float heroPx = 0.0f;        // on-screen height of the hero (every mesh it draws)
  float buttonPxMin = 0.0f;   // on-screen width of the smallest active level button's tap area
  int buttons = 0;            // active level buttons measured
  float boundsW = 0.0f;       // on-screen extent of the level's "LevelBounds" children, as a fraction of
  float boundsH = 0.0f;       // the screen's width and height
};

// Measures a placed level: `hero` is the hero's node, `level` the level instance.
LevelFraming MeasureFraming(const engine::Camera& camera, engine::Node* level, engine::Node* hero);

}  // namespace ru::tovrik::game::tools
