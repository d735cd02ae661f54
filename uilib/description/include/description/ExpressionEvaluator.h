#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    Evaluates an arithmetic attribute text (+ - * /, unary minus, parentheses, decimal numbers and
    named constants) to a double. Spaces are removed at construction. Errors throw CException.
*/
class ExpressionEvaluator
{
public:
    /** Longest expression text accepted. */
    static constexpr size_t kMaxLength = 4096;
    /** Deepest nesting of parentheses and unary minus accepted. */
    static constexpr int kMaxDepth = 200;

    explicit ExpressionEvaluator(const std::string& text);

    /** The value of the whole text with the given constants; throws when the text is not an expression. */
    double evaluate(const std::map<std::string, double>& constants);

    /** The text as stored, spaces removed. */
    const std::string& GetExpression() const { return mExpression; }

private:
    double expression();
    double term();
    double factor();
    double number();
    double constant();
    char current() const;

    const char mEnd = '$';
    std::string mExpression;
    int32_t mPosition = 0;
    int mDepth = 0;
    const std::map<std::string, double>* mConstants = nullptr;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
