#pragma once

#include <string>

#include "catalogue/Database.h"

namespace Brivant::JuceBrivantLib
{
/** An SQL text with the values bound to its "?" placeholders, in their order. */
struct SqlCondition
{
    std::string text;
    SqlValues values;

    /** True when the text is empty. */
    bool empty() const { return text.empty(); }
    /** Appends another condition's text and values. */
    SqlCondition& operator+=(const SqlCondition& other)
    {
        text += other.text;
        values.insert(values.end(), other.values.begin(), other.values.end());
        return *this;
    }
    /** Appends a fixed text. */
    SqlCondition& operator+=(const std::string& fixed)
    {
        text += fixed;
        return *this;
    }
};

/** Appends c to stream: " WHERE " when nothing was written yet, " AND " otherwise; nothing for an empty c. */
inline void appendWhereOrAnd(SqlCondition& stream, const SqlCondition& condition)
{
    if (condition.empty())
        return;
    stream += stream.text.empty() ? " WHERE " : " AND ";
    stream += condition;
}

/** A condition without values. */
inline SqlCondition FixedCondition(const std::string& text)
{
    return SqlCondition{text, {}};
}
} // namespace Brivant::JuceBrivantLib
