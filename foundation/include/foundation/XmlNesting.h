#pragma once

namespace Brivant
{
/**
    The deepest element nesting of an XML file that the programs read: far beyond any real file,
    and shallow enough for the recursive XML parser (one level of its recursion per element).
*/
constexpr int kMaxXmlNesting = 256;

/**
    Whether the elements of text, read up to its first NUL byte as RapidXML reads it with its
    default flags, nest at most maxNesting deep. The scan follows RapidXML's grammar (comments,
    CDATA sections, processing instructions, the declaration, document types, attribute values that
    hold '<' or '>'), so it counts exactly the levels the parser would descend into, without
    recursing itself; it stops, answering true, where the parser would report an error.
*/
bool XmlNestingWithin(const char* text, int maxNesting);
} // namespace Brivant
