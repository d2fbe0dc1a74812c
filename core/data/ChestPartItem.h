#pragma once
#include <memory>
#include <string>

#include "core/data/ItemData.h"

namespace ru::tovrik::core::Utils {
class Expression;
}

namespace ru::tovrik::core::Data::Static {

// One possible reward of a chest. WeightFormula "0" (or "") makes it a guaranteed reward, "1" a draw
// with weight 1; any other formula is evaluated with the parameters TRIES and GOODS.
class ChestPartItem : public ItemData {
 public:
  std::string WeightFormula = "0";

  bool IsConstantReward() const { return WeightFormula == "0" || WeightFormula.empty(); }
  bool IsConstantWeight() const { return WeightFormula == "1"; }
  // "2" when MinAmount equals MaxAmount, else "1-3".
  std::string StringAmount() const;
  // The parsed formula, made on first read and kept; null (logged once) when it does not parse.
  std::shared_ptr<Utils::Expression> Expression() const;
  // Why the formula does not parse ("" when it does or was not parsed yet).
  const std::string& formulaError() const { return _formulaError; }

  template <class V>
  void Visit(V& v) {
    ItemData::Visit(v);
    v("WeightFormula", WeightFormula);
  }

 private:
  mutable std::shared_ptr<Utils::Expression> _expression;
  mutable bool _parsed = false;
  mutable std::string _formulaError;
};

}  // namespace ru::tovrik::core::Data::Static
