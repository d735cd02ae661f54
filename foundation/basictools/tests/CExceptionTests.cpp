/*
 * Pins the text that CException::what() returns: the message, then in parentheses the place,
 * "::Line " and the line number, with nothing added in between. An empty message, a zero line and
 * a negative line get no special treatment. The text must also survive a throw caught as
 * std::exception and a copy of the object.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"

TEST(CExceptionText, IsMessageThenWhereAndLine)
{
    struct Case
    {
        std::string message;
        const char* where;
        int line;
        std::string expected;
    };
    const Case cases[] = {
        {"m", "f", 12, "m(f::Line 12)"},
        {"x", "evaluate", 27, "x(evaluate::Line 27)"},
        {"", "f", 1, "(f::Line 1)"},
        {"value ", "/src/a.cpp", 0, "value (/src/a.cpp::Line 0)"},
        {"neg", "g", -3, "neg(g::Line -3)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Brivant::CException(c.message, c.where, c.line).what(), c.expected.c_str());
}

TEST(CExceptionText, SameTextThroughTheStandardBase)
{
    try
    {
        throw Brivant::CException("boom", "Create", 5);
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), "boom(Create::Line 5)");
    }
    const Brivant::CException original("copy", "here", 9);
    const Brivant::CException copy = original;
    EXPECT_STREQ(copy.what(), original.what());
}

// A source file is named by its path in the tree, not by where the tree was built; other texts stay.
TEST(CExceptionText, NamesASourceFileByItsPathInTheTree)
{
    int line = 0;
    try
    {
        // The throw must stay on the very next line: the expected text is built from __LINE__ + 1,
        // so a line inserted between the two makes the test fail.
        line = __LINE__ + 1;
        BRIVANT_THROW("thrown");
    }
    catch (const Brivant::CException& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "thrown(foundation/basictools/tests/CExceptionTests.cpp::Line " + std::to_string(line) + ")");
    }
    EXPECT_STREQ(Brivant::CException("m", "uilib/src/a.cpp", 3).what(), "m(uilib/src/a.cpp::Line 3)");
}
