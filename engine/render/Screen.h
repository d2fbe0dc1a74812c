#pragma once
#include <memory>

#include <glm/glm.hpp>

namespace engine {

class Texture;

enum class CursorMode { Auto = 0, ForceSoftware = 1 };

// The screen of the current engine: its size in pixels (the window's drawable size; headless: the size
// the run set), its safe area (the part free of cut-outs; the whole screen on the desktop unless set) and
// the mouse cursor.
class Screen {
 public:
  static int width();
  static int height();
  // x, y, width, height in pixels (origin bottom-left).
  static glm::vec4 safeArea();
  // Emulates a device with cut-outs; a zero rectangle restores the whole screen.
  static void SetSafeArea(const glm::vec4& rect);
  static bool fullScreen();
  static void SetFullScreen(bool fullScreen);
  static float dpi();
};

class Cursor {
 public:
  // Sets the pointer's picture (null: the system cursor) with its hot spot in pixels from the top-left.
  static void SetCursor(std::shared_ptr<const Texture> texture, glm::vec2 hotspot, CursorMode mode = CursorMode::Auto);
  static std::shared_ptr<const Texture> current();
  static glm::vec2 currentHotspot();
};

}  // namespace engine
