// Levels change theme every few levels: the palette swap maps the scene's authored palette onto the
// level's own palette (ground, platforms, hazards) and the camera clears to the palette's sky, whichever
// way the scene was reached (first level, next level, a restart after a death).
#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/SampleSceneManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/data/RateUsShowTimeConstants.h"
#include "game/tools/LevelRunner.h"
#include "tests/support/GameTest.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::core::Utils::SceneObjectUtils;
using ru::tovrik::game::SampleSceneManager;
using ru::tovrik::game::Data::ColorPreset;
using ru::tovrik::game::Data::GameParamsStaticData;
using ru::tovrik::game::Data::GameDynamicDataContainer;
using ru::tovrik::game::Data::GameStaticDataContainer;
using ru::tovrik::game::Data::RateUsShowTimeConstants;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;

// Works on bare static data without the engine. The presets are all blank, so they are told apart
// by address alone.
TEST(ColorPresetForLevel, CyclesThePalettesAfterTheAuthoredOne) {
  GameParamsStaticData params;
  for (int i = 0; i < 4; ++i) params.ColorPresets.push_back(std::make_shared<ColorPreset>());
  const auto& p = params.ColorPresets;
  // Has to come before LevelsPerColorPreset is set, as it covers the default value.
  EXPECT_EQ(params.ColorPresetForLevel(7), p[1]) << "no theme length: palette 1 throughout";
  params.LevelsPerColorPreset = 2;
  // With two levels to a palette and palette 0 kept out of the cycle, the expected number is 1 +
  // (level / 2) % 3. Level 5 gives 1 + 2 % 3 = 3, level 6 wraps round to 1 + 3 % 3 = 1, and the
  // negative index -1 gets palette 1.
  struct Case {
    int level;
    int palette;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 3}, {6, 1}, {13, 1}, {-1, 1}};
  for (const auto& c : cases) EXPECT_EQ(params.ColorPresetForLevel(c.level), p[size_t(c.palette)]) << "level " << c.level;
  // This empties p too, since it is a reference to the same list, so p must not be indexed from
  // here on.
  params.ColorPresets.clear();
  EXPECT_EQ(params.ColorPresetForLevel(3), nullptr);
}

class LevelThemeTest : public tests::GameTest {
 protected:
  SampleSceneManager& Controller() { return *GameManager::instance->GetManager<SampleSceneManager>(); }

  // Needs a level in place. An ASSERT that fails in here leaves only this helper, and the calling
  // test carries on.
  void ExpectWears(int index) {
    SCOPED_TRACE("level " + std::to_string(index + 1));
    const auto& params = GameStaticDataContainer::Current()->GameParams;
    auto theme = params.ColorPresetForLevel(index);
    ASSERT_TRUE(theme);
    engine::Node* ground = SceneObjectUtils::FindDescendentByPathOnRoot("Ground");
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->GetComponent<engine::Renderer>()->sharedMaterial(), theme->GroundMaterial);
    int platforms = 0;
    for (auto* renderer : Controller().level()->GetComponentsInChildren<engine::Renderer>()) {
      platforms += renderer->sharedMaterial() == theme->PlatformMaterial;
      // The list includes the authored preset, so a renderer the swap missed, still in its
      // authored platform or spikes material, fails here.
      for (const auto& other : params.ColorPresets) {
        if (other == theme) continue;
        EXPECT_NE(renderer->sharedMaterial(), other->PlatformMaterial) << renderer->node()->name;
        EXPECT_NE(renderer->sharedMaterial(), other->Spikes) << renderer->node()->name;
      }
    }
    // The loop's checks would all pass on a level without renderers, so at least one platform must
    // wear the theme.
    EXPECT_GT(platforms, 0);
    auto* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->backgroundColor, theme->SkyColor);
  }
};

TEST_F(LevelThemeTest, EachLevelWearsItsThemeAfterANextLevelAndARestart) {
  const auto& params = GameStaticDataContainer::Current()->GameParams;
  ASSERT_GE(params.ColorPresets.size(), 5u) << "at least four themes";
  ASSERT_GT(params.LevelsPerColorPreset, 0);
  LevelRunner runner(E());
  int step = params.LevelsPerColorPreset;
  // With a step of 2 these are the levels 0, 2, 4, 5 and 0, wearing palettes 1, 2, 3, 3 and 1:
  // three themes, a second level within one theme, and a return to the first.
  for (int index : {0, step, 2 * step, 2 * step + 1, 0}) {
    LevelRunOptions options;
    options.levelIndex = index;
    ASSERT_TRUE(runner.Begin(options)) << runner.result().error;
    ExpectWears(index);
    runner.Finish();
  }
  // A death restarts the same level in the same theme (no rate-us prompt in between).
  GameManager::instance->GetManager<GameDynamicDataContainer>()->God().SetRateUsShowTime(
      RateUsShowTimeConstants::DO_NOT_SHOW);
  // No taps are scripted, so this relies on the level at index step killing a hero left to
  // himself.
  LevelRunOptions options;
  options.levelIndex = step;
  options.afterWinSeconds = 0.0;
  auto result = runner.Run(options);
  ASSERT_EQ(result.outcome, "death");
  auto* attempt = Controller().level();
  // The 4 seconds must cover both the restart delay and the reload.
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != attempt; }, 4.0));
  E().RunFrames(2);
  ExpectWears(step);
}

}  // namespace
