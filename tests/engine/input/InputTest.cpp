/*
 * Drives the input service with queued key events and stick values and reads back the named axes.
 * Keys take effect when a frame runs, so the helper queues them and runs one frame before a test
 * reads an axis.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using engine::Input;
using engine::KeyCode;

class InputTest : public tests::EngineTest {
 protected:
  Input& In() { return E().Service<Input>(); }
  void Keys(std::initializer_list<KeyCode> keys, bool down) {
    for (KeyCode key : keys) In().QueueKey(key, down);
    Frames(1);
  }
};

TEST_F(InputTest, ArrowKeysAndWasdDriveTheMoveAxes) {
  struct Case {
    std::initializer_list<KeyCode> held;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {{KeyCode::RightArrow}, 1, 0},
      {{KeyCode::A}, -1, 0},
      {{KeyCode::UpArrow, KeyCode::D}, 1, 1},
      {{KeyCode::S, KeyCode::LeftArrow}, -1, -1},
      {{KeyCode::W, KeyCode::UpArrow}, 0, 1},             // two keys of one direction: still 1
      {{KeyCode::LeftArrow, KeyCode::D}, 0, 0},           // opposite keys cancel
      {{KeyCode::Space}, 0, 0},
  };
  for (const Case& c : cases) {
    Keys(c.held, true);
    EXPECT_EQ(In().GetAxis("Horizontal"), c.horizontal);
    EXPECT_EQ(In().GetAxis("Vertical"), c.vertical);
    EXPECT_EQ(In().GetAxis("Other"), 0.0f);
    // Releasing the same keys brings both axes back to 0, so no case leaks into the next.
    Keys(c.held, false);
    EXPECT_EQ(In().GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(In().GetAxis("Vertical"), 0.0f);
  }
}

// Stick and keys are summed, then limited: -1 + 1 gives 0, and 0.5 + 1 gives 1.5, cut to 1.
TEST_F(InputTest, AStickValueAddsToTheKeysWithinTheRange) {
  In().SetAxis("Horizontal", Input::StickAxisValue(-32768));
  EXPECT_EQ(In().GetAxis("Horizontal"), -1.0f);
  Keys({KeyCode::RightArrow}, true);
  EXPECT_EQ(In().GetAxis("Horizontal"), 0.0f);
  In().SetAxis("Horizontal", 0.5f);
  EXPECT_EQ(In().GetAxis("Horizontal"), 1.0f);  // clamped
  // The dead zone round the rest position, then a ramp to full tilt.
  EXPECT_EQ(Input::StickAxisValue(3000), 0.0f);
  EXPECT_EQ(Input::StickAxisValue(-6000), 0.0f);
  EXPECT_GT(Input::StickAxisValue(8000), 0.0f);
  // The ramp starts from 0 at the edge of the dead zone; plain division, 8000 / 32767, would give
  // about 0.24.
  EXPECT_LT(Input::StickAxisValue(8000), 0.1f);
  EXPECT_FLOAT_EQ(Input::StickAxisValue(32767), 1.0f);
  EXPECT_LT(Input::StickAxisValue(-20000), -0.5f);
}

}  // namespace
