/*
 * Evaluates an arithmetic text by recursive descent. evaluate() resets the position and depth,
 * then calls expression(), which handles sums of term() products, whose operands come from
 * factor(); a parenthesis leads back to expression(). They all advance the shared mPosition, and
 * each leaves it just behind what it has read. Text that nobody consumed is therefore found at the
 * end, in evaluate().
 */
#include "description/ExpressionEvaluator.h"

#include <cmath>

#include "basictools/CException.h"
#include "foundation/StlUtils.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
// Spaces are dropped here once, so the parser never meets one: "1 + 2" is read as "1+2", and "1 2"
// as 12.
ExpressionEvaluator::ExpressionEvaluator(const std::string& text)
    : mExpression(stlutils::replace_all(text, " ", ""))
{
}

char ExpressionEvaluator::current() const
{
    return mPosition < static_cast<int32_t>(mExpression.size()) ? mExpression[static_cast<size_t>(mPosition)] : mEnd;
}

double ExpressionEvaluator::evaluate(const std::map<std::string, double>& constants)
{
    if (mExpression.size() > kMaxLength)
        throw CException("Expression too long " + mExpression.substr(0, 64), "evaluate", __LINE__);
    // The map is held by pointer, so it must live until evaluate() returns.
    mConstants = &constants;
    mPosition = 0;
    // A throw inside factor() leaves mDepth raised, hence the reset for each evaluation.
    mDepth = 0;
    const double value = expression();
    if (mPosition < static_cast<int32_t>(mExpression.size()))
        throw CException("Unknown character in expression " + mExpression, "evaluate", 27);
    if (!std::isfinite(value))
        throw CException("Value out of range in expression " + mExpression, "evaluate", __LINE__);
    return value;
}

double ExpressionEvaluator::expression()
{
    double value = term();
    // Folding in a loop makes the operators group from the left: 10-4-3 is (10-4)-3 = 3.
    for (char c = current(); c == '+' || c == '-'; c = current())
    {
        ++mPosition;
        const double right = term();
        value = c == '+' ? value + right : value - right;
    }
    return value;
}

double ExpressionEvaluator::term()
{
    double value = factor();
    for (char c = current(); c == '*' || c == '/'; c = current())
    {
        ++mPosition;
        const double right = factor();
        // Tested before dividing, so that 0/0 and 1/0 report the division and not a value out of
        // range.
        if (c == '/' && right == 0.0)
            throw CException("Division by zero in expression " + mExpression, "term", __LINE__);
        value = c == '*' ? value * right : value / right;
    }
    return value;
}

double ExpressionEvaluator::factor()
{
    // The end is judged by position, so a character in the text that equals mEnd is not taken for
    // it.
    const bool atEnd = mPosition >= static_cast<int32_t>(mExpression.size());
    const char c = current();
    // Only '-' and '(' recurse, so only they count; the limit bounds the use of the stack.
    if (!atEnd && (c == '-' || c == '(') && ++mDepth > kMaxDepth)
        throw CException("Expression nested too deeply " + mExpression.substr(0, 64), "factor", __LINE__);
    if (!atEnd && c == '-')
    {
        ++mPosition;
        // The minus takes just the next factor: -2*3 is (-2)*3.
        const double value = -factor();
        --mDepth;
        return value;
    }
    if (!atEnd && (c == '.' || (c >= '0' && c <= '9')))
        return number();
    if (!atEnd && c == '(')
    {
        ++mPosition;
        const double value = expression();
        if (current() != ')')
            throw CException("Mismatching parenthesis in expression" + mExpression, "factor", 99);
        ++mPosition;
        --mDepth;
        return value;
    }
    if (!atEnd)
        return constant();
    throw CException("Unexpected end of expression " + mExpression, "factor", 107);
}

// Reads digits with an optional fraction: 1.25 is 1 + 0.1*2 + 0.01*5. Exponents are not known:
// "1e3" stops behind the 1.
double ExpressionEvaluator::number()
{
    double value = 0.0;
    const auto size = static_cast<int32_t>(mExpression.size());
    while (mPosition < size && mExpression[static_cast<size_t>(mPosition)] >= '0' &&
           mExpression[static_cast<size_t>(mPosition)] <= '9')
    {
        value = value * 10.0 + (mExpression[static_cast<size_t>(mPosition)] - '0');
        ++mPosition;
    }
    if (mPosition < size && mExpression[static_cast<size_t>(mPosition)] == '.')
    {
        ++mPosition;
        double weight = 0.1;
        while (mPosition < size && mExpression[static_cast<size_t>(mPosition)] >= '0' &&
               mExpression[static_cast<size_t>(mPosition)] <= '9')
        {
            value += weight * (mExpression[static_cast<size_t>(mPosition)] - '0');
            weight *= 0.1;
            ++mPosition;
        }
    }
    return value;
}

double ExpressionEvaluator::constant()
{
    // Names that are prefixes of the rest are prefixes of one another, so the first match in the
    // map's order is the shortest; only names starting with the current character can match.
    const size_t position = static_cast<size_t>(mPosition);
    // factor() calls this only before the end of the text, so the position is a valid index.
    const size_t rest = mExpression.size() - position;
    for (auto it = mConstants->lower_bound(std::string(1, mExpression[position]));
         it != mConstants->end() && !it->first.empty() && it->first[0] == mExpression[position]; ++it)
    {
        const std::string& name = it->first;
        if (name.size() <= rest && mExpression.compare(position, name.size(), name) == 0)
        {
            mPosition += static_cast<int32_t>(name.size());
            return it->second;
        }
    }
    throw CException("Unknown character in expression " + mExpression, "constant", 82);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
