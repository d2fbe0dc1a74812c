/*
 * Carries a purchase from the request to the granted chest. Buy puts up the blocking window and
 * hands the product to the back-end, whose events come back to BuyComplete, Restore or BuyFail;
 * these grant the goods where due and choose the message to show. The back-end component is
 * created on first use, so the calls made from outside reach it through Purchase(). It may report
 * before its own Buy returns, which is why the window opens first.
 */
#include "core/managers/Shop/ShopManager.h"

#include "core/data/ChestPartItemType.h"
#include "core/data/DynamicDataContainer.h"
#include "core/data/ChestStaticData.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"
#include "core/ui/BlockWindow.h"
#include "core/ui/UiManager.h"
#include "core/ui/WarningWindow.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Managers::Shop {

namespace {
constexpr const char* kCompleted = "TovrikCore/Purchases/Completed";
constexpr const char* kFailed = "TovrikCore/Purchases/Failed";
constexpr const char* kRestored = "TovrikCore/Purchases/Restored";

std::string Translate(const std::string& key) {
  return GameManager::instance->GetManager<TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager>()->GetTranslation(key);
}

UI::UiManager& Ui() { return *GameManager::instance->GetManager<UI::UiManager>(); }

}  // namespace

void ShopManager::Start() { SetUp(); }

void ShopManager::SetUp() {
  // Start and Purchase() both come here, in either order. Without this test a second pass would
  // add another back-end and subscribe the handlers again.
  if (_purchase) return;
  _purchase = node()->AddComponent<BasePurchaseManager>();
  std::vector<std::shared_ptr<ChestStaticData>> products;
  auto* statics = GameManager::instance->GetManager<Data::Static::StaticDataContainer>();
  for (auto& chest : statics->ChestsStatic) {
    // Only the first price item decides: a chest priced Social plus another type is in the
    // catalogue, one with Social in second place is not. The empty test must come before front(),
    // which is undefined on an empty vector.
    if (chest && !chest->Price.empty() && chest->Price.front().Type == Data::Static::ChestPartItemType::Social)
      products.push_back(chest);
  }
  // Subscribed before Init, so an outcome reported while the products are being set up already
  // finds its handler.
  _purchase->OnBuyCompleted.Add(this, &ShopManager::BuyComplete);
  // The cast picks the overload that takes a product; Restore() without arguments shares the name.
  _purchase->OnRestored.Add(this, static_cast<void (ShopManager::*)(ChestStaticData*)>(&ShopManager::Restore));
  _purchase->OnBuyFailed.Add(this, &ShopManager::BuyFail);
  _purchase->Init(std::move(products));
}

BasePurchaseManager* ShopManager::Purchase() {
  SetUp();
  return _purchase.Get();
}

OnBuyCompletedEvent& ShopManager::OnBuyCompleted() { return Purchase()->OnBuyCompleted; }
OnBuyFailedEvent& ShopManager::OnBuyFailed() { return Purchase()->OnBuyFailed; }

void ShopManager::Buy(ChestStaticData* product) {
  auto* purchase = Purchase();
  OpenBlockWindow();
  purchase->Buy(product);
}

void ShopManager::Grant(ChestStaticData* product) {
  auto& user = GameManager::instance->GetManager<Data::Dynamic::DynamicDataContainer>()->God();
  // The credit stands even when the chest then yields nothing, as no step here takes it back. The
  // product must not be null.
  user.AddItems(product->Price);
  GameManager::instance->GetManager<ChestsManager>()->AddChestToUser(*product, user);
}

void ShopManager::BuyComplete(ChestStaticData* product) {
  // Sampled before Grant, which may open the notice itself. False before and true after means the
  // grant raised it; true before means it is an older notice, which the success text may replace.
  bool noticeBefore = WarningShown();
  Grant(product);
  CloseBlockWindow();
  // A chest that yielded nothing has just put up the maintenance notice (the price stays credited);
  // "Success!" over it would tell the player the opposite.
  if (!noticeBefore && WarningShown()) return;
  ShowWarning(Translate(kCompleted));
}

void ShopManager::Restore(ChestStaticData* product) {
  // A chest already opened is skipped, so restoring again does not credit its price a second time.
  if (GameManager::instance->GetManager<ChestsManager>()->GetChestWasOpen(*product)) return;
  Grant(product);
  // Several restored products show one message.
  if (!WarningShown()) ShowWarning(Translate(kRestored));
}

// The product is null when the identifier was unknown, so it is not touched here.
void ShopManager::BuyFail(ChestStaticData* product, const std::string& reason) {
  CloseBlockWindow();
  std::string text = Translate(kFailed);
#ifdef TOVRIK_DEV_BUILD
  text += " " + reason;
#endif
  ShowWarning(text);
}

void ShopManager::OpenBlockWindow() {
  if (!Ui().HasWindow<UI::Windows::BlockWindow>()) Ui().OpenWindow<UI::Windows::BlockWindow>(-1);
}

void ShopManager::CloseBlockWindow() { Ui().CloseWindow<UI::Windows::BlockWindow>(); }

bool ShopManager::Blocking() const { return Ui().HasWindow<UI::Windows::BlockWindow>(); }

bool ShopManager::WarningShown() const { return Ui().HasWindow<UI::Windows::WarningWindow>(); }

void ShopManager::ShowWarning(const std::string& text) {
  _lastWarningText = text;
  engine::Log::Info("ShopManager: " + text);
  // One window per class: a notice still on screen shows the newest outcome instead of a second window.
  auto* window = Ui().GetWindow<UI::Windows::WarningWindow>();
  if (!window) {
    engine::Node* node = Ui().OpenWindow<UI::Windows::WarningWindow>(-1);
    window = node ? node->GetComponent<UI::Windows::WarningWindow>() : nullptr;
  }
  // If the window could not be opened, the text still reaches the log and LastWarningText.
  if (window) window->SetDescriptionText(text);
}

void ShopManager::Restore() { Purchase()->Restore(); }
bool ShopManager::IsRestoreSupported() { return Purchase()->IsRestoreSupported(); }
std::string ShopManager::GetProductStringPrice(ChestStaticData* product) {
  return Purchase()->GetProductStringPrice(product);
}
double ShopManager::GetProductPrice(ChestStaticData* product) { return Purchase()->GetProductPrice(product); }
std::string ShopManager::GetProductCurrency(ChestStaticData* product) {
  return Purchase()->GetProductCurrency(product);
}

}  // namespace ru::tovrik::core::Managers::Shop

// Registered under its full name: the game has a skin ShopManager of its own.
ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Shop::ShopManager, "ru.tovrik.core.Managers.Shop.ShopManager");
