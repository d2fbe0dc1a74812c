/*
 * Checks how the localization manager finds a text and how parameters reach labels on screen.
 * Terms come from the localization package, with the manager's built-in texts and finally the key
 * itself as fallbacks. Setting a parameter refreshes labels that are already shown, while a direct
 * translation returns the raw text.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/managers/LocalizationManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "packages/localization/Localization.h"
#include "packages/localization/LocalizationParams.h"
#include "packages/localization/Localize.h"

using TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager;

namespace {

class LocalizationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = engine::Node::Create("Root");
    manager = root->AddComponent<LocalizationManager>();
  }
  // As a member it exists before SetUp creates the first node.
  engine::Engine engine;
  engine::Node* root = nullptr;
  LocalizationManager* manager = nullptr;
};

TEST_F(LocalizationManagerTest, FallsBackToBaseTextsThenToTheKey) {
  auto& loc = localization::Localization::Current();
  // Emptying the package leaves only the Completed term added next, so Restored and Failed must
  // come from the base texts.
  loc.ClearTerms();
  loc.AddTermsFromCsv("Key,English,Russian\nTovrikCore/Purchases/Completed,Done!,Готово!\n", "Test");
  EXPECT_EQ(manager->GetTranslation("TovrikCore/Purchases/Completed"), "Done!");  // the package wins
  EXPECT_EQ(manager->GetTranslation("TovrikCore/Purchases/Restored"), "Purchases restored!");
  const std::string failed = manager->GetTranslation("TovrikCore/Purchases/Failed");
  EXPECT_EQ(failed, "Something went wrong...\nTry again.");
  // 23 characters, one real line break and 10 more; a backslash and an n left unconverted would
  // give 35.
  EXPECT_EQ(failed.size(), 34u);
  EXPECT_EQ(manager->GetTranslation("Resources.Unknown.Name"), "Resources.Unknown.Name");
  loc.SetCurrentLanguage("Russian");
  EXPECT_EQ(manager->GetTranslation("TovrikCore/Purchases/Completed"), "Готово!");
}

TEST_F(LocalizationManagerTest, ParameterHolderIsMadeBeforeTheFirstFrameAndSetParameterRelocalizes) {
  engine.RunFrames(1);
  auto* holder = root->GetComponent<localization::LocalizationParams>();
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->IsGlobal);

  std::string shown;
  engine::Node* labelNode = engine::Node::Create("Label");
  auto* label = labelNode->AddComponent<localization::Localize>();
  label->textSetter = [&](const std::string& text) { shown = text; };
  label->SetTerm("UI.Level.Number");  // from the shipped table
  // No term is set again here, so the new text can only come from the refresh that SetParameter
  // triggers.
  manager->SetParameter("current_level", "12");
  EXPECT_EQ(shown, "Level 12");
  // Translations through the manager leave placeholders alone.
  EXPECT_EQ(manager->GetTranslation("UI.Level.Number"), "Level {[current_level]}");
  // SetParameter must reuse the holder found above and not add another.
  EXPECT_EQ(root->GetComponents<localization::LocalizationParams>().size(), 1u);
}

}  // namespace
