#pragma once
#include <string>

#include "core/managers/IBaseManager.h"
#include "core/managers/Shop/BasePurchaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Managers::Shop {

// The framework's purchase manager: creates the back-end and its catalogue (chests priced in the Social
// item type), blocks input while a purchase runs, grants what was bought through the chest manager and
// tells the player the outcome in a warning window.
class ShopManager : public engine::Behaviour, public IBaseManager {
 public:
  // Before the first frame: adds the back-end, builds the catalogue and subscribes to the outcomes.
  void Start() override;

  // The back-end's events (the back-end is set up on first use if Start has not run yet).
  OnBuyCompletedEvent& OnBuyCompleted();
  OnBuyFailedEvent& OnBuyFailed();

  // Opens the input-blocking window (unless open) and starts the purchase on the back-end.
  void Buy(ChestStaticData* product);
  // Outcome handlers (subscribed to the back-end).
  void BuyComplete(ChestStaticData* product);
  void Restore(ChestStaticData* product);
  void BuyFail(ChestStaticData* product, const std::string& reason);

  // Asks the back-end to restore earlier purchases.
  void Restore();
  bool IsRestoreSupported();
  std::string GetProductStringPrice(ChestStaticData* product);
  double GetProductPrice(ChestStaticData* product);
  std::string GetProductCurrency(ChestStaticData* product);

  // The back-end component.
  BasePurchaseManager* Purchase();

  // Input is blocked while a purchase asked for by Buy runs.
  bool Blocking() const;
  // The text of the last outcome message shown to the player.
  const std::string& LastWarningText() const { return _lastWarningText; }

 private:
  void SetUp();
  // Steps 1 and 2 of a completed purchase: credit the price, then open the chest for the user.
  void Grant(ChestStaticData* product);

  void OpenBlockWindow();
  void CloseBlockWindow();
  bool WarningShown() const;
  void ShowWarning(const std::string& text);

  engine::Ref<BasePurchaseManager> _purchase;
  std::string _lastWarningText;
};

}  // namespace ru::tovrik::core::Managers::Shop
