/*
 * Keeps the product list and turns the outcome of a purchase into one of three events. Init must
 * come first, since completions and failures are matched by Ident against that list. Buy sets
 * _processing, which decides whether a completion is a purchase or a restore; here BuyInternal
 * completes at once, without contacting a store.
 */
#include "core/managers/Shop/BasePurchaseManager.h"

#include <cmath>

#include "core/data/ChestStaticData.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"

namespace ru::tovrik::core::Managers::Shop {

void BasePurchaseManager::Init(std::vector<std::shared_ptr<ChestStaticData>> products) {
  _products = std::move(products);
  for (auto& product : _products) InitProduct(product.get());
  InitInternal();
}

void BasePurchaseManager::Buy(ChestStaticData* product) {
  _processing = true;
  BuyInternal(product);
}

void BasePurchaseManager::BuyInternal(ChestStaticData* product) {
  if (!product) {
    BuyFailed("", "Product not found");
    return;
  }
  BuyComlete(product->Ident);
}

ChestStaticData* BasePurchaseManager::FindProduct(const std::string& productId) const {
  for (auto& product : _products)
    if (product && product->Ident == productId) return product.get();
  return nullptr;
}

void BasePurchaseManager::BuyComlete(const std::string& productId) {
  ChestStaticData* product = FindProduct(productId);
  if (!product) {
    engine::Log::Warning("BasePurchaseManager: completion for unknown product \"" + productId + "\"");
    OnBuyFailed.Raise(nullptr, "Product not found");
  } else if (_processing) {
    OnBuyCompleted.Raise(product);
  } else {
    // No purchase is under way, so a completion that Buy did not start is reported as restored.
    OnRestored.Raise(product);
  }
  _processing = false;
}

void BasePurchaseManager::BuyFailed(const std::string& productId, const std::string& reason) {
  ChestStaticData* product = FindProduct(productId);
  // The product is null when the id matches nothing, so listeners must accept null.
  OnBuyFailed.Raise(product, reason);
  _processing = false;
}

double BasePurchaseManager::GetProductPrice(ChestStaticData* product) {
  // A missing product or an empty price list counts as 0; otherwise only the first price is used.
  if (!product || product->Price.empty()) return 0.0;
  return double(product->Price.front().Amount);
}

std::string BasePurchaseManager::GetProductStringPrice(ChestStaticData* product) {
  // Rounds to a whole number: 4.6 gives "5" before the currency.
  return std::to_string(int64_t(std::llround(GetProductPrice(product)))) + " " + GetProductCurrency(product);
}

}  // namespace ru::tovrik::core::Managers::Shop

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Shop::BasePurchaseManager, "BasePurchaseManager");
