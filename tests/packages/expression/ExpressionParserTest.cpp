/*
 * Runs formula strings through the parser and checks the numbers or errors that come back.
 * EvaluateExpression turns the text into an expression object, and Value() computes the result
 * anew on each call, so changed Parameters or fresh random draws show up without parsing again.
 * Bad syntax throws at parse time, while a fault found during evaluation comes back as NaN with a
 * reason in lastError().
 */
#include "packages/expression/ExpressionParser.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

using ru::tovrik::core::Utils::ExpressionParseException;
using ru::tovrik::core::Utils::ExpressionParser;

TEST(ExpressionParser, ConstantsFunctionsAndOperators) {
  struct Case {
    const char* formula;
    double value;
  };
  // Comparisons yield 1 or 0. floor(-2.5) goes down to -3 rather than toward zero, and round(2.5)
  // gives 3, so this half does not go to the even neighbour.
  const Case cases[] = {
      {"1", 1.0},
      {"2 + 3 * 4", 14.0},
      {"(2 + 3) * 4", 20.0},
      {"2 ^ 10", 1024.0},
      {"-3 + 1", -2.0},
      {"PI", M_PI},
      {"e", M_E},
      {"sqrt(16)", 4.0},
      {"abs(-2.5)", 2.5},
      {"ln(e)", 1.0},
      {"floor(2.7)", 2.0},
      {"floor(-2.5)", -3.0},
      {"ceiling(2.1)", 3.0},
      {"round(2.5)", 3.0},
      {"sin(0) + cos(0)", 1.0},
      {"tan(0)", 0.0},
      {"asin(1)", M_PI / 2},
      {"acos(1)", 0.0},
      {"atan(1)", M_PI / 4},
      {"atan2(1, 1)", M_PI / 4},
      {"min(3, 1, 2)", 1.0},
      {"max(3, 1, 2)", 3.0},
      {"3 >= 3", 1.0},
      {"2 > 3", 0.0},
      {"1 < 2 && 2 < 3", 1.0},
      {"1 > 2 ? 5 : 7", 7.0},
  };
  ExpressionParser parser;
  for (const auto& c : cases) {
    auto expression = parser.EvaluateExpression(c.formula);
    EXPECT_NEAR(expression->Value(), c.value, 1e-12) << c.formula;
    // A constant such as PI must not be taken for an unknown name, which would be added here as a
    // parameter.
    EXPECT_TRUE(expression->Parameters.empty()) << c.formula;
  }
}

TEST(ExpressionParser, UnknownNamesBecomeParametersStartingAtZero) {
  ExpressionParser parser;
  auto expression = parser.EvaluateExpression("TRIES >= 3 ? 1 : GOODS * 0.5");
  ASSERT_TRUE(expression->HasParameter("TRIES"));
  ASSERT_TRUE(expression->HasParameter("GOODS"));
  EXPECT_EQ(expression->Parameters.size(), 2u);
  // With both at zero, 0 >= 3 fails and the other branch gives 0 * 0.5.
  EXPECT_EQ(expression->Value(), 0.0);
  expression->Parameters["GOODS"].Value = 4;
  EXPECT_EQ(expression->Value(), 2.0);
  expression->Parameters["TRIES"].Value = 3;
  EXPECT_EQ(expression->Value(), 1.0);  // read as often as needed, with the current values
  expression->Parameters["TRIES"].Value = 2;
  EXPECT_EQ(expression->Value(), 2.0);
}

TEST(ExpressionParser, RndDrawsFromTheSharedGeneratorWithinItsRange) {
  ExpressionParser parser;
  auto one = parser.EvaluateExpression("rnd(10)");
  auto two = parser.EvaluateExpression("rnd(5, 6)");
  engine::Random::InitState(42);
  std::vector<double> first;
  for (int i = 0; i < 50; ++i) {
    double a = one->Value(), b = two->Value();
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 10.0);
    EXPECT_GE(b, 5.0);
    EXPECT_LT(b, 6.0);
    first.push_back(a);
  }
  engine::Random::InitState(42);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(one->Value(), first[i]);
    // The value is dropped but the draw is needed: both expressions advance one generator, so
    // without it the second value of `one` would no longer match first[1].
    two->Value();
  }
}

TEST(ExpressionParser, MalformedFormulasFailWithAClearMessage) {
  struct Case {
    const char* formula;
    const char* message;  // expected at the start of the error
  };
  const Case cases[] = {
      {"(1 + 2", "Bracket not closed!"},
      {"sqrt(4", "Bracket not closed!"},
      {"1 +", "Reached unexpected end within the parsing tree"},
      {"2 * (", "Reached unexpected end within the parsing tree"},
      {"", ""},
      {"1 + + * 2", ""},
      {"1 2", ""},
      {"1)", ""},
      {"max()", ""},
      {"$TRIES", ""},
  };
  ExpressionParser parser;
  for (const auto& c : cases) {
    try {
      parser.EvaluateExpression(c.formula);
      ADD_FAILURE() << "no error for \"" << c.formula << "\"";
    } catch (const ExpressionParseException& error) {
      std::string what = error.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(what.rfind(c.message, 0), 0u) << c.formula << " -> " << what;
      EXPECT_NE(what.find(c.formula), std::string::npos) << what;
    }
  }
}

TEST(ExpressionParser, EvaluationErrorsGiveNaNWithAReason) {
  ExpressionParser parser;
  auto expression = parser.EvaluateExpression("rnd(1, 2, 3)");
  // Three arguments pass the parser and fail only here; NaN equals nothing, itself included, hence
  // isnan.
  EXPECT_TRUE(std::isnan(expression->Value()));
  EXPECT_FALSE(expression->lastError().empty());
}

}  // namespace
