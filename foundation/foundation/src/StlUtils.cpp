#include "foundation/StlUtils.h"

namespace Brivant::stlutils
{
std::string replace_all(const std::string& text, const std::string& from, const std::string& to)
{
    std::string result = text;
    if (from.empty())
        return result;

    std::string::size_type position = 0;
    while ((position = result.find(from, position)) != std::string::npos)
    {
        result.replace(position, from.size(), to);
        position += to.size();
    }
    return result;
}

void tokenize(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters, bool wholeDelimiter)
{
    if (!wholeDelimiter)
    {
        std::string::size_type start = text.find_first_not_of(delimiters);
        while (start != std::string::npos)
        {
            const std::string::size_type end = text.find_first_of(delimiters, start);
            tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = text.find_first_not_of(delimiters, end);
        }
        return;
    }

    if (delimiters.empty())
    {
        tokens.push_back(text);
        return;
    }

    std::string::size_type start = text.compare(0, delimiters.size(), delimiters) == 0 ? delimiters.size() : 0;
    for (;;)
    {
        const std::string::size_type match = text.find(delimiters, start);
        if (match == std::string::npos)
        {
            tokens.push_back(text.substr(start));
            return;
        }
        tokens.push_back(text.substr(start, match - start));
        start = match + delimiters.size();
    }
}
} // namespace Brivant::stlutils
