/*
 * Tests the evaluator through two tables and a few single cases. Each table row names a text, a
 * constants map and the expected value or error text, and a parameterized test builds a fresh
 * evaluator for each row. The single tests cover what does not fit a row: overflow, the limits on
 * nesting and length, reuse of one evaluator, and constant names that can never match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "description/ExpressionEvaluator.h"
#include "basictools/CException.h"

using Brivant::CException;
using Brivant::JuceBrivantLib::DeclarativeUI::ExpressionEvaluator;

namespace
{
const std::map<std::string, double> kNoConstants;
// FILL is -1 so that FILL+1 makes a divisor of zero that only shows up during evaluation.
const std::map<std::string, double> kGeometry{{"PW", 200.0}, {"FILL", -1.0}};
// One name is a prefix of the other, which shows that the shorter one is matched.
const std::map<std::string, double> kPrefixes{{"PX", 1.0}, {"PXB", 2.0}};

struct ValueCase
{
    // Rows point to the maps above, which live as long as the program, so the parameters can be
    // copied freely.
    const char* text;
    const std::map<std::string, double>* constants;
    double expected;
};

struct ErrorCase
{
    const char* text;
    const std::map<std::string, double>* constants;
    std::string expectedWhat; // message followed by "(" file "::Line "
};
// GoogleTest finds this overload by the argument's type and shows the expression instead of the
// raw bytes of the struct.
inline void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

inline void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

} // namespace

class ExpressionValues : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ExpressionValues, Evaluate)
{
    ExpressionEvaluator evaluator(GetParam().text);
    EXPECT_DOUBLE_EQ(evaluator.evaluate(*GetParam().constants), GetParam().expected) << GetParam().text;
}

// The rows cover precedence, grouping from the left, signs, spaces and number forms. "PW/2-5" is
// 200/2 - 5 = 95, and "PX+1" is 1 + 1 = 2.
INSTANTIATE_TEST_SUITE_P(Table, ExpressionValues,
                         ::testing::Values(ValueCase{"2+3*4", &kNoConstants, 14}, ValueCase{"(2+3)*4", &kNoConstants, 20},
                                           ValueCase{"10-4-3", &kNoConstants, 3}, ValueCase{"8/2/2", &kNoConstants, 2},
                                           ValueCase{"-(1+2)", &kNoConstants, -3}, ValueCase{"2*-3", &kNoConstants, -6},
                                           ValueCase{"--2", &kNoConstants, 2}, ValueCase{"1 + 2", &kNoConstants, 3},
                                           ValueCase{"1.25", &kNoConstants, 1.25}, ValueCase{".5", &kNoConstants, 0.5},
                                           ValueCase{"3.", &kNoConstants, 3}, ValueCase{"007", &kNoConstants, 7},
                                           ValueCase{"PW/2-5", &kGeometry, 95}, ValueCase{"FILL", &kGeometry, -1},
                                           ValueCase{"PX+1", &kPrefixes, 2}));

class ExpressionErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(ExpressionErrors, ThrowWithTheFixedText)
{
    ExpressionEvaluator evaluator(GetParam().text);
    try
    {
        evaluator.evaluate(*GetParam().constants);
        FAIL() << "no exception for " << GetParam().text;
    }
    catch (const CException& e)
    {
        // rfind with position 0 can only match at the start, so this is a prefix test and a row
        // may leave off the tail of the message.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().expectedWhat, 0), 0u) << e.what();
    }
}

// The numbers 27, 82, 99 and 107 are literals in the evaluator's throws and must change together
// with them. Division by zero passes __LINE__, so those rows stop before the number. "PXB" fails
// in evaluate because PX matches first and leaves the B unread.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionErrors,
    ::testing::Values(ErrorCase{"1\t+2", &kNoConstants, "Unknown character in expression 1\t+2(evaluate::Line 27)"},
                      ErrorCase{"1.2.3", &kNoConstants, "Unknown character in expression 1.2.3(evaluate::Line 27)"},
                      ErrorCase{"1e3", &kNoConstants, "Unknown character in expression 1e3(evaluate::Line 27)"},
                      ErrorCase{"", &kNoConstants, "Unexpected end of expression (factor::Line 107)"},
                      ErrorCase{"1+", &kNoConstants, "Unexpected end of expression 1+(factor::Line 107)"},
                      ErrorCase{"(1+2", &kNoConstants, "Mismatching parenthesis in expression(1+2(factor::Line 99)"},
                      ErrorCase{"+1", &kNoConstants, "Unknown character in expression +1(constant::Line 82)"},
                      ErrorCase{"pw", &kGeometry, "Unknown character in expression pw(constant::Line 82)"},
                      ErrorCase{"PXB", &kPrefixes, "Unknown character in expression PXB(evaluate::Line 27)"},
                      ErrorCase{"2)", &kNoConstants, "Unknown character in expression 2)(evaluate::Line 27)"},
                      ErrorCase{"2(3)", &kNoConstants, "Unknown character in expression 2(3)(evaluate::Line 27)"},
                      ErrorCase{"1/0", &kNoConstants, "Division by zero in expression 1/0(term::Line "},
                      ErrorCase{"0/0", &kNoConstants, "Division by zero in expression 0/0(term::Line "},
                      ErrorCase{"PW/(FILL+1)", &kGeometry, "Division by zero in expression PW/(FILL+1)(term::Line "}));

TEST(ExpressionEvaluator, NumbersTooLargeAreErrorsNotInfinities)
{
    // 400 nines exceed the largest double, about 1.8e308, so each operand is already infinite, and
    // evaluate() must reject the result.
    const std::string huge(400, '9');
    EXPECT_THROW(ExpressionEvaluator(huge + "*" + huge).evaluate(kNoConstants), CException);
}

TEST(ExpressionEvaluator, NestingAndLengthAreBounded)
{
    // Whichever limit trips first, the text must end in an exception and not in an exhausted
    // stack.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_THROW(ExpressionEvaluator(deep).evaluate(kNoConstants), CException);
    // Each minus adds one level, so this is one level too deep, while kMaxDepth of them still pass
    // below.
    const std::string negations = std::string(ExpressionEvaluator::kMaxDepth + 1, '-') + "1";
    EXPECT_THROW(ExpressionEvaluator(negations).evaluate(kNoConstants), CException);
    const std::string allowed = std::string(ExpressionEvaluator::kMaxDepth, '-') + "1";
    // Every minus flips the sign, so the expected 1.0 also relies on kMaxDepth being even.
    EXPECT_DOUBLE_EQ(ExpressionEvaluator(allowed).evaluate(kNoConstants), 1.0);
}

TEST(ExpressionEvaluator, EvaluatesAgainWithAnotherMap)
{
    // The same object is used three times: a position left over from the previous call would break
    // the second, and a remembered map the third.
    ExpressionEvaluator evaluator("PW*2");
    EXPECT_DOUBLE_EQ(evaluator.evaluate(kGeometry), 400.0);
    EXPECT_DOUBLE_EQ(evaluator.evaluate(kGeometry), 400.0);
    // The temporary map lives until the end of the statement, which is long enough for evaluate().
    EXPECT_DOUBLE_EQ(evaluator.evaluate({{"PW", 3.0}}), 6.0);
}

TEST(ExpressionEvaluator, ConstantsStartingLikeANumberOrContainingSpacesNeverMatch)
{
    // "1A" is read as the number 1 with A left over. In "-B" and "(C" the first character is taken
    // as syntax, and neither B nor C is a constant. "D E" loses its space in the text but not in
    // the map's key, so DE finds nothing.
    const std::map<std::string, double> odd{{"1A", 5.0}, {"-B", 6.0}, {"(C", 7.0}, {"D E", 8.0}};
    EXPECT_THROW(ExpressionEvaluator("1A").evaluate(odd), CException);
    EXPECT_THROW(ExpressionEvaluator("-B").evaluate(odd), CException);
    EXPECT_THROW(ExpressionEvaluator("(C").evaluate(odd), CException);
    EXPECT_THROW(ExpressionEvaluator("D E").evaluate(odd), CException);
}
