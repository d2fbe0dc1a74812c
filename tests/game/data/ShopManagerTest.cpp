// The skin collection over the shipped catalogue, after a real start-up.
#include "game/ShopManager.h"

#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "tests/support/GameTest.h"

namespace {

using namespace ru::tovrik;
using game::Data::SkinType;

// Works on the managers of a started game. The user pointer refers to the record inside the
// dynamic data container and is not owned here.
class ShopManagerTest : public tests::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    root = core::GameManager::instance;
    shop = root->GetManager<game::ShopManager>();
    data = root->GetManager<game::Data::GameStaticDataContainer>();
    user = &root->GetManager<game::Data::GameDynamicDataContainer>()->God();
    // Subscribed after start-up, so the counter leaves out the changes made while the default skin
    // was granted and put on.
    user->UserDataChangedEvent.Add([this] { ++changes; });
  }
  std::shared_ptr<core::Data::Static::ResourceStaticData> Skin(const std::string& ident) {
    return data->GetResourceByIdent(ident);
  }
  core::GameManager* root = nullptr;
  game::ShopManager* shop = nullptr;
  game::Data::GameStaticDataContainer* data = nullptr;
  game::Data::GameUserData* user = nullptr;
  int changes = 0;
};

TEST_F(ShopManagerTest, TheCatalogueShipsEnoughDistinctSkins) {
  const auto* skins = data->Shop->GetSkins(SkinType::Skin);
  ASSERT_NE(skins, nullptr);
  ASSERT_GE(skins->size(), 8u);
  for (const auto& skin : *skins) {
    EXPECT_EQ(skin->Type, "Skin");
    EXPECT_EQ(skin, Skin(skin->Ident));  // the catalogue and the resource list share the records
  }
  EXPECT_EQ(data->Shop->GetDefaultSkin(SkinType::Skin), "Skin.Default");
  // A value for which the catalogue has no skin list gives null, not an empty list.
  EXPECT_EQ(data->Shop->GetSkins(static_cast<SkinType>(1)), nullptr);
}

TEST_F(ShopManagerTest, ANewPlayerWearsAndOwnsTheDefaultSkinAndIsOfferedTheNext) {
  EXPECT_TRUE(shop->IsActiveSkin(*Skin("Skin.Default")));
  EXPECT_TRUE(user->HasItem(*Skin("Skin.Default"), 1));
  EXPECT_EQ(shop->GetNextSkin(SkinType::Skin), Skin("Skin.Red"));
  // Grants the offered skin and puts it on in one call, so the next offer moves on from red to
  // blue.
  shop->AddNextSkin(SkinType::Skin);
  EXPECT_EQ(changes, 2);  // the amount, then the worn skin
  EXPECT_TRUE(shop->IsActiveSkin(*Skin("Skin.Red")));
  EXPECT_EQ(user->GetResourceAmount("Skin.Red"), 1);
  EXPECT_EQ(shop->GetNextSkin(SkinType::Skin), Skin("Skin.Blue"));
}

TEST_F(ShopManagerTest, ActivatingChangesOnlyForListedSkinsAndOnlyOnAChange) {
  shop->ActivateSkin(*Skin("Skin.Default"));
  EXPECT_EQ(changes, 0);
  shop->ActivateSkin(*Skin("Coins"));  // in no skin list
  EXPECT_TRUE(shop->IsActiveSkin(*Skin("Skin.Default")));
  // Skins are matched by record, not by ident: this one is refused although its ident is in the
  // catalogue, and it does not count as worn even when the real gold skin is.
  core::Data::Static::ResourceStaticData lookalike;  // same ident, another record
  lookalike.Ident = "Skin.Gold";
  shop->ActivateSkin(lookalike);
  EXPECT_EQ(changes, 0);
  shop->ActivateSkin(*Skin("Skin.Gold"));  // ownership is the caller's check
  EXPECT_TRUE(shop->IsActiveSkin(*Skin("Skin.Gold")));
  EXPECT_FALSE(shop->IsActiveSkin(lookalike));
}

TEST_F(ShopManagerTest, EverySkinOwnedLeavesNothingToOffer) {
  for (const auto& skin : *data->Shop->GetSkins(SkinType::Skin)) shop->AddSkin(*skin);
  EXPECT_EQ(shop->GetNextSkin(SkinType::Skin), nullptr);
  // Adding the skins has raised notifications of its own; counting restarts so that only the call
  // below is measured.
  changes = 0;
  shop->AddNextSkin(SkinType::Skin);
  // With nothing left to offer, the call neither fails nor notifies.
  EXPECT_EQ(changes, 0);
}

TEST_F(ShopManagerTest, TheAndroidListWinsWhenItHasEntries) {
  // The list belongs to the manager's static data, not to the test, so it is kept and put back at
  // the end.
  auto saved = data->Shop->AndroidPlayerSkins;
  // While this list has entries it replaces the common one for the next offer, the default and the
  // check on activation. Black is offered because it comes first and is not owned yet.
  data->Shop->AndroidPlayerSkins = {Skin("Skin.Black"), Skin("Skin.Default")};
  EXPECT_EQ(shop->GetNextSkin(SkinType::Skin), Skin("Skin.Black"));
  EXPECT_EQ(data->Shop->GetDefaultSkin(SkinType::Skin), "Skin.Black");
  shop->ActivateSkin(*Skin("Skin.Red"));  // only in the common list now
  EXPECT_TRUE(shop->IsActiveSkin(*Skin("Skin.Default")));
  data->Shop->AndroidPlayerSkins = saved;
}

}  // namespace
