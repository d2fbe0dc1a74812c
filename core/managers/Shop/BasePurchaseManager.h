#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core::Data::Static {
class ChestStaticData;
}

namespace ru::tovrik::core::Managers::Shop {

using Data::Static::ChestStaticData;

// A purchase completed (the product).
using OnBuyCompletedEvent = engine::Event<ChestStaticData*>;
// A completion arrived that no purchase of this run asked for (a restored purchase).
using OnRestoredEvent = engine::Event<ChestStaticData*>;
// A purchase failed (the product, or null when unknown; the reason).
using OnBuyFailedEvent = engine::Event<ChestStaticData*, const std::string&>;

// The purchase back-end: keeps the product catalogue, carries out purchases and reports their outcome.
// This base completes every purchase of a catalogue product at once; a back-end for a real payment
// service overrides the virtual operations and reports through BuyComlete and BuyFailed on the main thread.
class BasePurchaseManager : public engine::Behaviour {
 public:
  OnBuyCompletedEvent OnBuyCompleted;
  OnRestoredEvent OnRestored;
  OnBuyFailedEvent OnBuyFailed;

  // Stores the catalogue, InitProduct for each product in order, then InitInternal.
  void Init(std::vector<std::shared_ptr<ChestStaticData>> products);
  // Starts a purchase: marks it under way, then BuyInternal.
  void Buy(ChestStaticData* product);
  // The back-end's completion report: OnBuyCompleted while a purchase is under way, else OnRestored;
  // OnBuyFailed(null, "Product not found") for an identifier outside the catalogue.
  void BuyComlete(const std::string& productId);
  // The back-end's failure report.
  void BuyFailed(const std::string& productId, const std::string& reason);

  virtual void InitInternal() {}
  virtual void InitProduct(ChestStaticData* product) {}
  virtual void Restore() {}
  virtual bool IsRestoreSupported() { return false; }
  // Base: completes at once.
  virtual void BuyInternal(ChestStaticData* product);
  // The price as a whole number, a space and the currency ("2 $").
  virtual std::string GetProductStringPrice(ChestStaticData* product);
  // The first price item's amount (0 for a product without price).
  virtual double GetProductPrice(ChestStaticData* product);
  virtual std::string GetProductCurrency(ChestStaticData* product) { return "$"; }

  bool Processing() const { return _processing; }
  void SetProcessing(bool value) { _processing = value; }
  const std::vector<std::shared_ptr<ChestStaticData>>& Products() const { return _products; }

 private:
  ChestStaticData* FindProduct(const std::string& productId) const;

  std::vector<std::shared_ptr<ChestStaticData>> _products;
  bool _processing = false;
};

}  // namespace ru::tovrik::core::Managers::Shop
