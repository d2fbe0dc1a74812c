/*
 * Renders a reward's amount range as text, and parses its weight formula on first request, keeping
 * the result for later calls.
 */
#include "core/data/ChestPartItem.h"

#include "engine/core/Log.h"
#include "packages/expression/ExpressionParser.h"

namespace ru::tovrik::core::Data::Static {

std::string ChestPartItem::StringAmount() const {
  if (MinAmount == MaxAmount) return std::to_string(MinAmount);
  return std::to_string(MinAmount) + "-" + std::to_string(MaxAmount);
}

std::shared_ptr<Utils::Expression> ChestPartItem::Expression() const {
  if (_parsed) return _expression;
  // Set before parsing, so a formula that throws is not parsed or logged again; later calls return
  // the null left in _expression.
  _parsed = true;
  try {
    static Utils::ExpressionParser parser;
    _expression = parser.EvaluateExpression(WeightFormula);
  } catch (const Utils::ExpressionParseException& error) {
    _formulaError = error.what();
    engine::Log::Error("Chest item " + ToString(Type) + " " + Ident + ": weight formula error: " + _formulaError +
                       "; the item is left out of draws");
  }
  return _expression;
}

}  // namespace ru::tovrik::core::Data::Static
