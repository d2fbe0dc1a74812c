#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace ru::tovrik::core::Utils {

// A malformed formula: the message says what is wrong ("Bracket not closed!", ...).
class ExpressionParseException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named value inside a formula; set Value before reading Expression::Value.
struct ExpressionParameter {
  double Value = 0.0;
};

// A parsed formula. Every identifier that is not a known constant or function is a parameter (created
// at parse time, initially 0). Not copyable: the evaluator points at the parameters.
class Expression {
 public:
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // The formula's parameters by name. Only the entries made by parsing are read by the formula.
  std::map<std::string, ExpressionParameter> Parameters;

  // The formula evaluated with the current parameter values; NaN when the evaluation fails (the reason
  // is in lastError()).
  double Value();
  bool HasParameter(const std::string& name) const { return Parameters.count(name) > 0; }
  const std::string& formula() const { return _formula; }
  const std::string& lastError() const { return _lastError; }

 private:
  friend class ExpressionParser;
  Expression();
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::string _formula;
  std::string _lastError;
};

// Parses arithmetic formulas: numbers, + - * / ^, comparisons (giving 1 or 0), && ||, ?:, brackets; the
// constants PI and e; the functions sqrt, abs, ln, floor, ceiling, round, sin, cos, tan, asin, acos,
// atan, atan2, min, max and rnd (rnd(max): uniform in [0, max); rnd(min, max): uniform in [min, max);
// drawn from the shared generator).
class ExpressionParser {
 public:
  // Parses formula; throws ExpressionParseException with a clear message when it is malformed
  // ("Bracket not closed!", "Reached unexpected end within the parsing tree", or the position and token
  // at fault).
  std::shared_ptr<Expression> EvaluateExpression(const std::string& formula);
};

}  // namespace ru::tovrik::core::Utils
