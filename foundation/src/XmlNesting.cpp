#include "foundation/XmlNesting.h"

#include <cstring>

namespace Brivant
{
namespace
{
// The character classes of RapidXML's lookup tables.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameCharacter(char c)
{
    return c != '\0' && !IsSpace(c) && c != '/' && c != '>' && c != '?';
}

bool IsAttributeNameCharacter(char c)
{
    return IsNameCharacter(c) && c != '!' && c != '<' && c != '=';
}

void SkipSpaces(const char*& p)
{
    while (IsSpace(*p))
        ++p;
}

/** Moves p past the first occurrence of end; false at the end of the text (an unclosed construct). */
bool SkipPast(const char*& p, const char* end)
{
    const char* found = std::strstr(p, end);
    if (found == nullptr)
        return false;
    p = found + std::strlen(end);
    return true;
}

bool StartsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

/** A document type, after "<!DOCTYPE ": up to its '>', bracketed parts skipped whole. */
bool SkipDoctype(const char*& p)
{
    while (*p != '>')
    {
        if (*p == '\0')
            return false;
        if (*p == '[')
        {
            ++p;
            int brackets = 1;
            while (brackets > 0)
            {
                if (*p == '\0')
                    return false;
                if (*p == '[')
                    ++brackets;
                else if (*p == ']')
                    --brackets;
                ++p;
            }
        }
        else
            ++p;
    }
    ++p;
    return true;
}

enum class Node
{
    kNone,         // a construct that holds no element: comment, CDATA, instruction, document type
    kEmptyElement, // <name .../>
    kOpenElement,  // <name ...>: its contents follow
    kError         // where the parser stops
};

/** Reads the node after its '<', as RapidXML's parse_node does. */
Node ReadNode(const char*& p)
{
    if (*p == '?')
        return SkipPast(++p, "?>") ? Node::kNone : Node::kError;
    if (*p == '!')
    {
        if (StartsWith(p, "!--"))
            return SkipPast(p += 3, "-->") ? Node::kNone : Node::kError;
        if (StartsWith(p, "![CDATA["))
            return SkipPast(p += 8, "]]>") ? Node::kNone : Node::kError;
        if (StartsWith(p, "!DOCTYPE") && IsSpace(p[8]))
            return SkipDoctype(p += 9) ? Node::kNone : Node::kError;
        return SkipPast(++p, ">") ? Node::kNone : Node::kError;
    }

    const char* name = p;
    while (IsNameCharacter(*p))
        ++p;
    if (p == name)
        return Node::kError;
    SkipSpaces(p);
    while (IsAttributeNameCharacter(*p))
    {
        while (IsAttributeNameCharacter(*p))
            ++p;
        SkipSpaces(p);
        if (*p != '=')
            return Node::kError;
        ++p;
        SkipSpaces(p);
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return Node::kError;
        // Character references never hold a quote: the value ends at the next one.
        const char* close = std::strchr(p + 1, quote);
        if (close == nullptr)
            return Node::kError;
        p = close + 1;
        SkipSpaces(p);
    }
    if (*p == '>')
    {
        ++p;
        return Node::kOpenElement;
    }
    if (p[0] == '/' && p[1] == '>')
    {
        p += 2;
        return Node::kEmptyElement;
    }
    return Node::kError;
}
} // namespace

bool XmlNestingWithin(const char* text, int maxNesting)
{
    const char* p = text;
    if (StartsWith(p, "\xEF\xBB\xBF"))
        p += 3;
    int depth = 0;
    for (;;)
    {
        SkipSpaces(p);
        if (depth == 0)
        {
            if (*p != '<')
                return true; // the end of the document, or the parser's "expected <"
            ++p;
        }
        else
        {
            // Character data runs to the next '<'; a reference never swallows one.
            while (*p != '<' && *p != '\0')
                ++p;
            if (*p == '\0')
                return true; // "unexpected end of data"
            if (p[1] == '/')
            {
                p += 2;
                while (IsNameCharacter(*p))
                    ++p;
                SkipSpaces(p);
                if (*p != '>')
                    return true; // "expected >"
                ++p;
                --depth;
                continue;
            }
            ++p;
        }
        switch (ReadNode(p))
        {
        case Node::kError:
            return true;
        case Node::kOpenElement:
            if (++depth > maxNesting)
                return false;
            break;
        case Node::kNone:
        case Node::kEmptyElement:
            break;
        }
    }
}
} // namespace Brivant
