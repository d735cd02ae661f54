#pragma once

#include <string>
#include <vector>

namespace Brivant::stlutils
{
/** A copy of text with every occurrence of from (never empty) replaced by to, left to right; inserted text is not searched again. */
std::string replace_all(const std::string& text, const std::string& from, const std::string& to);

/**
    Appends the tokens of text to tokens.

    wholeDelimiter false: every character of delimiters separates; no token is empty.
    wholeDelimiter true: the whole delimiters string is one separator; adjacent separators give empty tokens.
*/
void tokenize(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters, bool wholeDelimiter);
} // namespace Brivant::stlutils
