#include "packages/expression/ExpressionParser.h"

#include <cmath>

#include <muParser.h>

#include "engine/core/Random.h"

namespace ru::tovrik::core::Utils {

namespace {

double Floor(double v) { return std::floor(v); }
double Ceiling(double v) { return std::ceil(v); }
double Round(double v) { return std::round(v); }
double Atan2(double y, double x) { return std::atan2(y, x); }

double Rnd(const double* args, int count) {
  if (count > 2) throw mu::ParserError("rnd takes one or two arguments");
  double low = count == 2 ? args[0] : 0.0;
  double high = count == 2 ? args[1] : args[0];
  if (!(high > low)) return low;
  // Uniform in [low, high): the shared generator's [0, 1] draw, with 1 folded back to low.
  double t = engine::Random::value();
  if (t >= 1.0) t = 0.0;
  return low + (high - low) * t;
}

std::string Message(const mu::ParserError& error) {
  switch (error.GetCode()) {
    case mu::ecMISSING_PARENS:
      return "Bracket not closed!";
    case mu::ecUNEXPECTED_EOF:
      return "Reached unexpected end within the parsing tree";
    default:
      return error.GetMsg();
  }
}

}  // namespace

struct Expression::Impl {
  mu::Parser parser;
};

Expression::Expression() : _impl(std::make_unique<Impl>()) {}
Expression::~Expression() = default;

double Expression::Value() {
  try {
    _lastError.clear();
    return _impl->parser.Eval();
  } catch (const mu::ParserError& error) {
    _lastError = Message(error);
    return std::nan("");
  }
}

std::shared_ptr<Expression> ExpressionParser::EvaluateExpression(const std::string& formula) {
  std::shared_ptr<Expression> expression(new Expression());
  expression->_formula = formula;
  mu::Parser& parser = expression->_impl->parser;
  try {
    parser.ClearConst();
    parser.DefineConst("PI", M_PI);
    parser.DefineConst("e", M_E);
    parser.DefineFun("floor", Floor);
    parser.DefineFun("ceiling", Ceiling);
    parser.DefineFun("round", Round);
    parser.DefineFun("atan2", Atan2);
    parser.DefineFun("rnd", Rnd, false);  // never folded into a constant
    parser.SetExpr(formula);
    // Parses without evaluating (rnd must not draw here); unknown names come back as used variables.
    mu::varmap_type used = parser.GetUsedVar();
    for (const auto& [name, unused] : used) {
      auto& parameter = expression->Parameters[name];
      parameter.Value = 0.0;
      parser.DefineVar(name, &parameter.Value);
    }
    // Checks the whole formula once with every name bound (GetUsedVar stops at nothing else).
    parser.SetExpr(formula);
    parser.GetUsedVar();
  } catch (const mu::ParserError& error) {
    throw ExpressionParseException(Message(error) + " in formula \"" + formula + "\"");
  }
  return expression;
}

}  // namespace ru::tovrik::core::Utils
