/*
 * Opens reward chests: checks price and waiting time, draws the contents and books the exchange.
 * AddChestToUser is the path that changes the user's items; it relies on Expand, which collects
 * the constant rewards, draws at most one random part by weight and replaces nested chests by
 * their contents through recursion. Counters kept in ChestsDataContainer feed back into the weight
 * formulas. Expanding a chest already advances the counter of the drawn part, whether or not the
 * rewards are then given to the user.
 */
#include "core/managers/ChestsManager.h"

#include <algorithm>
#include <cmath>

#include "core/data/ChestStaticData.h"
#include "core/data/Constants.h"
#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/data/TextLookup.h"
#include "core/data/TimeUtils.h"
#include "core/data/UserData.h"
#include "core/managers/GameManager.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/ui/UiManager.h"
#include "core/ui/WarningWindow.h"
#include "engine/core/Node.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "packages/expression/ExpressionParser.h"

namespace ru::tovrik::core::Managers {

namespace {
// Chests inside chests deeper than this are a designer loop (a chest containing itself); they are cut
// off with an error instead of recursing forever.
constexpr int kMaxNesting = 16;
}  // namespace

Data::Dynamic::ChestsDataContainer& ChestsManager::Chests() {
  return GameManager::instance->GetManager<Data::Dynamic::DynamicDataContainer>()->Chests;
}

const Data::Static::StaticDataContainer* ChestsManager::StaticData() { return Data::Static::StaticDataContainer::Current(); }

bool ChestsManager::GetChestWasOpen(const ChestStaticData& chest) { return Chests().GetChestCounts(chest) > 0; }

double ChestsManager::GetChestRemainTime(const ChestStaticData& chest) {
  uint32_t last = Chests().GetChestLastUpdateTime(chest);
  // No recorded time means there is nothing to wait for.
  if (last == 0) return 0.0;
  // Example: last update 1000 and period 300 leave 50 at time 1250 and 0 from 1300 on. Doubles let
  // the difference go below zero, where unsigned arithmetic would wrap, and the clamp then makes
  // it 0.
  double remain = double(last) + double(chest.PeriodForCollect) - Utils::TimeUtils::EpochNowDouble();
  return std::max(0.0, remain);
}

bool ChestsManager::CanOpenChest(const ChestStaticData& chest, const UserData& user) {
  if (!user.HasItems(chest.Price)) return false;
  // Comparing with exactly 0.0 works because GetChestRemainTime clamps an elapsed wait to that
  // value.
  return chest.PeriodForCollect == 0.0f || GetChestRemainTime(chest) == 0.0;
}

std::vector<ChestsManager::UserItemData> ChestsManager::NeedToOpenChest(const ChestStaticData& chest,
                                                                        const UserData& user) {
  return user.NeedItems(chest.Price);
}

std::optional<std::vector<ChestsManager::UserItemData>> ChestsManager::AddChestToUser(ChestStaticData& chest,
                                                                                     UserData& user) {
  // An empty optional means the price cannot be paid, while an empty list means the chest gave
  // nothing. The waiting period is not looked at here; CanOpenChest covers it.
  if (!user.HasItems(chest.Price)) return std::nullopt;
  std::vector<UserItemData> result = ExpandChest(chest, user);
  // The draw runs before payment, so when a chest that has items yields nothing, the user keeps
  // the price. A chest defined without items is still charged and counted.
  if (result.empty() && !chest.Items.empty()) {
    ShowMaintenanceWarning();
  } else {
    user.RemoveItems(chest.Price);
    user.AddItems(result);
    Chests().IncreaseChest(chest);
    Sound::SoundManager::TryPlay(::ru::tovrik::core::Constants::SoundType::ChestOpen);
  }
  // Raised after a failed draw as well as after a successful one, but not when the price could not
  // be paid.
  onUpdated.Raise();
  return result;
}

std::vector<ChestsManager::UserItemData> ChestsManager::ExpandChest(ChestStaticData& chest, UserData& user) {
  return Expand(chest, user, 0);
}

std::vector<ChestsManager::UserItemData> ChestsManager::ExpandChestFull(ChestStaticData& chest, UserData& user) {
  return Expand(chest, user, 0);
}

// The returned list holds no entries of type Chest: each is erased and either replaced by its
// contents or dropped.
std::vector<ChestsManager::UserItemData> ChestsManager::Expand(ChestStaticData& chest, UserData& user, int depth) {
  std::vector<UserItemData> results;
  for (ChestPartItem* item : chest.ConstantReward()) AddChestPartItemToResuts(results, *item);

  struct Candidate {
    ChestPartItem* item;
    bool constantWeight;
  };
  std::vector<Candidate> forced, general;
  double generalTotal = 0.0;
  auto& chests = Chests();
  for (ChestPartItem* item : chest.RandomReward()) {
    // Nested chests that cannot lead to a reward leave here, before weights are summed, so they
    // take no share of the total.
    if (!CanOpenChestPart(*item, user)) continue;
    if (item->IsConstantWeight()) {
      // A constant weight counts as 1 among the general candidates and never forces the part,
      // unlike a formula that gives exactly 1.
      general.push_back({item, true});
      generalTotal += 1.0;
      continue;
    }
    auto expression = item->Expression();
    if (!expression) continue;  // a formula that does not parse was logged and never draws
    // Only parameters the formula mentions are filled: TRIES is read per chest, GOODS per part of
    // that chest.
    if (expression->HasParameter("TRIES")) expression->Parameters["TRIES"].Value = chests.GetChestTries(chest);
    if (expression->HasParameter("GOODS"))
      expression->Parameters["GOODS"].Value = chests.GetChestPartCounts(chest, *item);
    double value = expression->Value();
    if (std::isnan(value)) {
      // Once per chest and item, not at every draw.
      if (_reportedWeights.insert(chest.Ident + "\n" + item->Ident).second) {
        std::string reason = expression->lastError().empty() ? "it gives no number" : expression->lastError();
        engine::Log::Error("Chest " + chest.Ident + ": the weight of " + item->Ident + " (\"" + item->WeightFormula +
                           "\") cannot be evaluated: " + reason + "; left out of the draw");
      }
      continue;
    }
    // Exactly 1 makes a part forced, and a single forced part shuts out the whole general pool.
    // Example: formulas giving 1, 1 and 0.5 leave the first two to draw from, with a total of 2.
    if (value == 1.0) {
      forced.push_back({item, false});
    } else {
      general.push_back({item, false});
      // A negative weight adds nothing to the total and, in the loop below, takes nothing from r.
      if (value >= 0.0) generalTotal += value;
    }
  }

  const bool useForced = !forced.empty();
  const auto& pool = useForced ? forced : general;
  const double total = useForced ? double(forced.size()) : generalTotal;
  if (!pool.empty()) {
    // Example: weights 0.5, 2 and 1.5 total 4. A roll of 1.0 drops to 0.5 after the first part and
    // to -1.5 after the second, so the second is drawn.
    double r = engine::Random::Range(0.0f, float(total));
    for (const Candidate& candidate : pool) {
      double value = 1.0;
      if (!candidate.constantWeight) {
        value = candidate.item->Expression()->Value();  // re-read: a formula may draw (rnd)
        // Subtracting NaN would turn r into NaN, and r <= 0.0 would then fail for every later
        // candidate; -1 makes the loop leave r alone.
        if (std::isnan(value)) value = -1.0;
      }
      if (value >= 0.0) r -= value;
      // If formulas give smaller values on this second reading than when they were summed, r can
      // stay above zero and no part is drawn.
      if (r <= 0.0) {
        chests.IncreaseChestPartCount(chest, *candidate.item);
        engine::Log::Info("Выдано " + chest.Ident + " " + candidate.item->Ident);
        AddChestPartItemToResuts(results, *candidate.item);
        break;
      }
    }
  }

  // Nested chests: replaced by their own rewards, drawn anew for each unit of the amount.
  for (size_t i = 0; i < results.size();) {
    if (results[i].Type != Data::Static::ChestPartItemType::Chest) {
      ++i;
      continue;
    }
    // Copied, because the erase below shifts the list and a reference would then name a different
    // entry. The index stays put for the same reason: the next entry slides into this place.
    UserItemData entry = results[i];
    results.erase(results.begin() + std::ptrdiff_t(i));
    const auto* data = StaticData();
    auto nested = data ? data->GetChestByIdent(entry.Ident) : nullptr;
    if (!nested) {
      engine::Log::Error("Chest " + chest.Ident + ": the nested chest \"" + entry.Ident + "\" does not exist; skipped");
      continue;
    }
    // The outermost chest has depth 0, so chests at depths 0 to 16 are expanded and one found
    // inside depth 16 is dropped.
    if (depth >= kMaxNesting) {
      engine::Log::Error("Chest " + chest.Ident + ": chests nested deeper than " + std::to_string(kMaxNesting) +
                         " (a chest inside itself?); \"" + entry.Ident + "\" skipped");
      continue;
    }
    for (int32_t n = 0; n < entry.Amount; ++n) {
      auto more = Expand(*nested, user, depth + 1);
      // The appended rewards are already free of chests, so the loop only steps over them and
      // comes to an end.
      results.insert(results.end(), more.begin(), more.end());
    }
  }
  return results;
}

bool ChestsManager::CanOpenChestPart(const ChestPartItem& item, const UserData& user) { return CanOpenPart(item, 0); }

// Tells whether a part can lead to a reward: anything but a chest can, and a chest can if at least
// one of its parts can. Weights are not evaluated, so true does not promise that a draw will
// succeed. A chest holding only itself recurses to the nesting limit and gives false.
bool ChestsManager::CanOpenPart(const ChestPartItem& item, int depth) {
  if (item.Type != Data::Static::ChestPartItemType::Chest) return true;
  if (depth >= kMaxNesting) return false;
  const auto* data = StaticData();
  auto nested = data ? data->GetChestByIdent(item.Ident) : nullptr;
  if (!nested) return false;
  for (ChestPartItem* part : nested->ConstantReward())
    if (CanOpenPart(*part, depth + 1)) return true;
  for (ChestPartItem* part : nested->RandomReward())
    if (CanOpenPart(*part, depth + 1)) return true;
  return false;
}

void ChestsManager::AddChestPartItemToResuts(std::vector<UserItemData>& results, const ChestPartItem& item) {
  // Equal bounds give the amount directly, without using up a random number.
  int32_t amount = item.MinAmount == item.MaxAmount ? item.MinAmount
                                                    : engine::Random::Range(item.MinAmount, item.MaxAmount);
  results.emplace_back(item.Type, item.Ident, amount);
}

void ChestsManager::ShowMaintenanceWarning() {
  std::string text = Data::TranslateOrKey("TovrikCore.Chests.Maintenance");
  engine::Log::Warning("ChestsManager: " + text);
  auto* root = GameManager::instance;
  // The window is optional: without a UI manager the log line above is the only notice.
  if (!root || !root->HasManager<UI::UiManager>()) return;
  auto* ui = root->GetManager<UI::UiManager>();
  // One window per class: a warning already on screen takes the new text instead.
  engine::Node* window = ui->HasWindow<UI::Windows::WarningWindow>() ? ui->GetWindowNode(typeid(UI::Windows::WarningWindow))
                                                                       : ui->OpenWindow<UI::Windows::WarningWindow>(-1);
  if (!window) return;
  if (auto* info = window->GetComponent<UI::Windows::BaseInfoWindow>()) info->SetDescriptionText(text);
}

}  // namespace ru::tovrik::core::Managers

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::ChestsManager, "ChestsManager");
