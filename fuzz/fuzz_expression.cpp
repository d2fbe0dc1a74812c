// Chest formulas from designer data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/expression/ExpressionParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string formula(reinterpret_cast<const char*>(data), size);
  ru::tovrik::core::Utils::ExpressionParser parser;
  try {
    auto expression = parser.EvaluateExpression(formula);
    if (expression) (void)expression->Value();
  } catch (const ru::tovrik::core::Utils::ExpressionParseException&) {
    // A malformed formula is reported, which is the contract.
  }
  return 0;
}
