/*
 * Checks that gamepad haptics stay inert in a headless engine or with no engine at all, and that
 * the shared service can be swapped and falls back to the gamepad one.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "packages/haptics/GamepadHaptics.h"
#include "packages/haptics/HapticsService.h"

namespace {

// Claims support, unlike the headless gamepad, and does nothing else; the test needs only its
// identity.
struct NullService final : haptics::IHapticsService {
  bool IsSupported() override { return true; }
  void Notification(haptics::NotificationFeedback) override {}
  void Impact(haptics::ImpactFeedback) override {}
  void SelectionChanged() override {}
};

TEST(GamepadHaptics, HeadlessReportsNoSupportAndEveryFeedbackIsANoOp) {
  engine::Engine eng;  // headless by default
  haptics::GamepadHaptics pad;
  EXPECT_FALSE(pad.IsSupported());
  EXPECT_FALSE(pad.Rumble(0xFFFF, 0xFFFF, 100));
  pad.Notification(haptics::NotificationFeedback::Error);
  pad.Impact(haptics::ImpactFeedback::Heavy);
  pad.SelectionChanged();
}

TEST(GamepadHaptics, WithoutAnEngineNothingIsTouched) {
  haptics::GamepadHaptics pad;
  EXPECT_FALSE(pad.IsSupported());
}

TEST(Haptics, InstalledServiceReplacesTheDefaultUntilReset) {
  auto installed = std::make_shared<NullService>();
  haptics::Haptics::SetService(installed);
  EXPECT_EQ(haptics::Haptics::Service(), installed);
  // Null is the reset: the next Service call must hand out a usable gamepad service, not null.
  haptics::Haptics::SetService(nullptr);
  auto fallback = haptics::Haptics::Service();
  ASSERT_NE(fallback, nullptr);
  EXPECT_NE(fallback, installed);
  EXPECT_NE(dynamic_cast<haptics::GamepadHaptics*>(fallback.get()), nullptr);
}

}  // namespace
