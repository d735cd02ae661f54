#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Brivant
{
/** The deepest nesting of elements in an XML text from outside: far beyond any real file, shallow enough for recursion.
 */
constexpr int kMaxXmlDepth = 256;
/**
    The most nodes (elements, attributes and texts) of an XML text from outside: a hundred thousand
    elements of ten attributes each. Each costs its parser about a hundred bytes.
*/
constexpr std::size_t kMaxXmlNodes = std::size_t{1} << 20;
/** The most bytes of an XML text from outside, where its reader sets no bound of its own. */
constexpr std::size_t kMaxXmlBytes = std::size_t{64} << 20;

/** What an XML text from outside may hold before a parser sees it. */
struct XmlBounds
{
    std::size_t maxBytes = kMaxXmlBytes;
    int maxDepth = kMaxXmlDepth;
    /** Elements, attributes, texts with more than white space, and character data sections, counted together. */
    std::size_t maxNodes = kMaxXmlNodes;
    /** When not 0, at most one node per so many bytes of the text as well. */
    std::size_t bytesPerNode = 0;
    /** Whether elements may follow the first top-level one (RapidXML reads them all, descriptions hold some). */
    bool severalTopLevelElements = false;
};

/**
    Why text is not an XML text that the programs' parsers (RapidXML's and JUCE's) may be handed; empty
    when it is one. The text is read by a strict parser (expat) as UTF-8, or as Latin-1 when it is not
    UTF-8, whatever its declaration says, so that the check sees the bytes as the programs' parsers do;
    so are control characters, which XML refuses and the programs' writers write (JUCE's as "&#1;"), and
    element names that begin with a digit (the descriptions' "3dwavedisplay").
    Besides what is not well-formed, it refuses: more bytes, a deeper nesting or more nodes than bounds
    allow; a document type with declarations of its own (entities that the parsers would expand), one
    whose file name holds '<' or '>', and a reference to an entity that is not declared; a processing
    instruction inside an element. JUCE's parser never ends on some of these, or misreads where the
    document type ends. The reason names where in the text it lies ("at line 3, column 14").
*/
std::string FindXmlProblem(std::string_view text, const XmlBounds& bounds = XmlBounds());
} // namespace Brivant
