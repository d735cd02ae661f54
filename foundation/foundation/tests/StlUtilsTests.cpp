/*
 * Runs tables of inputs through replace_all and through both modes of tokenize, which its last
 * argument selects: false treats the delimiters as a set of characters, true as one whole
 * separator. Since tokenize appends to the vector it is given, each table case starts with a fresh
 * one.
 */
#include <gtest/gtest.h>

#include "foundation/StlUtils.h"

using Brivant::stlutils::replace_all;
using Brivant::stlutils::tokenize;

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanningInsertedText)
{
    struct Case
    {
        std::string text, from, to, expected;
    };
    // In the first case the match at index 1 consumes "/./" and the search resumes at "./b", so
    // the inserted "/" cannot form a second match; rescanning would give "a/b". The "xx" case
    // would never end if inserted text were searched again.
    const Case cases[] = {
        {"a/././b", "/./", "/", "a/./b"},
        {"abc", "x", "y", "abc"},
        {"abcx", "x", "yy", "abcyy"},
        {"aaaa", "aa", "a", "aa"},
        {"a b c", " ", "", "abc"},
        {"", "x", "y", ""},
        {"xx", "x", "xx", "xxxx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_all(c.text, c.from, c.to), c.expected) << c.text;
}

TEST(Tokenize, CharacterSetModeYieldsMaximalNonEmptyRuns)
{
    struct Case
    {
        std::string text, delimiters;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"1.2.3", ".", {"1", "2", "3"}},
        {"..1..2.", ".", {"1", "2"}},
        {"", ".", {}},
        {"....", ".", {}},
        {"a \tb", " \t", {"a", "b"}},
        {"word", "", {"word"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> tokens;
        tokenize(c.text, tokens, c.delimiters, false);
        EXPECT_EQ(tokens, c.expected) << c.text;
    }
}

TEST(Tokenize, WholeDelimiterModeKeepsEmptyTokens)
{
    struct Case
    {
        std::string text, separator;
        std::vector<std::string> expected;
    };
    // The ends differ: a leading separator yields no token, a trailing one yields a final empty
    // token, and empty text yields one empty token.
    const Case cases[] = {
        {",a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {"a::b", "::", {"a", "b"}},
        {"::a", "::", {"a"}},
        {"a", ",", {"a"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> tokens;
        tokenize(c.text, tokens, c.separator, true);
        EXPECT_EQ(tokens, c.expected) << c.text;
    }
}

TEST(Tokenize, AppendsToExistingTokens)
{
    std::vector<std::string> tokens;
    tokenize("a.b", tokens, ".", false);
    tokenize("c", tokens, ".", false);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}
