// The shipped static data record as the game loads it.
#include "game/data/GameStaticDataContainer.h"

#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "tests/support/GameTest.h"

namespace {

using StaticDataContentTest = tests::GameTest;

TEST_F(StaticDataContentTest, EveryShippedRecordHasADisplayName) {
  auto* data = ru::tovrik::core::GameManager::instance->GetManager<ru::tovrik::game::Data::GameStaticDataContainer>();
  // The loops below would pass without checking anything on empty lists, so emptiness is ruled out
  // first.
  ASSERT_FALSE(data->ResourcesStatic.empty());
  ASSERT_FALSE(data->ChestsStatic.empty());
  // A name equal to its key counts as missing display text; the record's Ident is printed to show
  // which entry lacks it.
  for (const auto& resource : data->ResourcesStatic) EXPECT_NE(resource->Name(), resource->NameKey()) << resource->Ident;
  for (const auto& record : data->ChestsStatic) EXPECT_NE(record->Name(), record->NameKey()) << record->Ident;
}

}  // namespace
