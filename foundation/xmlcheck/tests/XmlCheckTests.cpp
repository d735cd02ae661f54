#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

#include "xmlcheck/XmlCheck.h"

using Brivant::FindXmlProblem;
using Brivant::XmlBounds;

namespace
{
XmlBounds Several()
{
    XmlBounds bounds;
    bounds.severalTopLevelElements = true;
    return bounds;
}

XmlBounds WithNodes(std::size_t maxNodes, bool several = false)
{
    XmlBounds bounds;
    bounds.maxNodes = maxNodes;
    bounds.severalTopLevelElements = several;
    return bounds;
}

/** The nodes the check counts in text: the smallest bound it accepts the text within; -1 when it refuses the text. */
long CheckedNodes(const std::string& text)
{
    if (!FindXmlProblem(text, Several()).empty())
        return -1;
    std::size_t bound = 0;
    while (!FindXmlProblem(text, WithNodes(bound, true)).empty())
        ++bound;
    return static_cast<long>(bound);
}

/** The nodes RapidXML builds of text, parsed as the programs do: elements, attributes, texts and data sections. */
long ParsedNodes(std::string text)
{
    rapidxml::xml_document<> document;
    document.parse<0>(&text[0]);
    long count = 0;
    std::vector<const rapidxml::xml_node<>*> pending = {&document};
    while (!pending.empty())
    {
        const rapidxml::xml_node<>* node = pending.back();
        pending.pop_back();
        for (const rapidxml::xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            ++count;
            for (const rapidxml::xml_attribute<>* a = child->first_attribute(); a != nullptr; a = a->next_attribute())
                ++count;
            pending.push_back(child);
        }
    }
    return count;
}

std::string Repeated(const std::string& part, std::size_t times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}
} // namespace

TEST(XmlCheck, AcceptsWellFormedTextsInEveryFormTheFilesTake)
{
    const char* const texts[] = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n<rootnode>\n  <a b=\"1\" "
        "c='2'/>\n</rootnode>\n",
        "\xEF\xBB\xBF<a/>",
        "<a>x &amp; &lt;y&gt; &#x41;&#66; &quot;&apos;</a>",
        "<a><![CDATA[<b><c>&#x]]></a>",
        "<?xml-stylesheet href=\"s.css\"?><a/><?after the element?>",
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg/>",
        "<a name=\"caf\xC3\xA9\"/>",
        "<a name=\"caf\xE9\"/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xE9</a>",
        "<a>\r\n<b/>\r\n</a>",
        // Control characters as the writers write them: JUCE's references, RapidXML's own bytes.
        "<a name=\"x&#1;y&#27;\">&#x1f;&#0031;\x02\x1b</a>",
        // A description's tag that begins with a digit.
        "<components><3dwavedisplay title=\"w\"></3dwavedisplay></components>",
    };
    for (const char* text : texts)
        EXPECT_EQ(FindXmlProblem(text), "") << text;
}

TEST(XmlCheck, RefusesWhatIsNotWellFormedOrWhatTheParsersMishandleSayingWhere)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        // JUCE's parser never ends on these; the first is a Talvex multi file's whole XML part.
        {"<TalvexMulti><b><?c?>f", "a processing instruction inside an element at line 1, column 17"},
        {"<a><?c?>f</a>", "a processing instruction inside an element at line 1, column 4"},
        {"<a>x\n  <?c?>y</a>", "a processing instruction inside an element at line 2, column 3"},
        // JUCE's parser reads past the end of these.
        {"<TalvexMulti>&#x", "unclosed token at line 1, column 14"},
        {"<svg>&#x", "unclosed token at line 1, column 6"},
        {"", "no element found at line 1, column 1"},
        {"  \n ", "no element found at line 2, column 2"},
        {"<a></b>", "mismatched tag at line 1, column 6"},
        {"<3d></4d>", "mismatched tag at line 1, column 7"},
        {"<a b=\"1\"c=\"2\"/>", "not well-formed (invalid token) at line 1, column 9"},
        {"<a/><b/>", "junk after document element at line 1, column 5"},
        {"<a>&unknown;</a>", "undefined entity at line 1, column 4"},
        {"<a>&#0;</a>", "reference to invalid character number at line 1, column 4"},
        {std::string("<a>x\0y</a>", 10), "a NUL byte at line 1, column 5"},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), "a NUL byte at line 1, column 4"},
        {"<!DOCTYPE a [<!ENTITY e \"<x>&e;</x>\">]><a>&e;</a>",
         "a document type with declarations of its own at line 1, column 13"},
        {"<!DOCTYPE a [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;\">]><a>&l1;</a>",
         "a document type with declarations of its own at line 1, column 13"},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a>&outside;</a>",
         "a reference to the undeclared entity outside at line 1, column 31"},
        // JUCE's parser counts the '<' of the file name: the document type ends in the comment for it,
        // and it never ends on what follows there.
        {"<!DOCTYPE a SYSTEM \"<\"><!-- >><c><?p?>f</c> --><a/>",
         "a document type whose file name holds '<' or '>' at line 1, column 23"},
        // Read as Latin-1, the text is wrong further on than where it stops being UTF-8.
        {"<a>caf\xE9\n<b></a>", "mismatched tag at line 2, column 6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindXmlProblem(c.text), c.reason) << c.text;
}

TEST(XmlCheck, SeveralTopLevelElementsOnlyWhereTheBoundsAllowThem)
{
    EXPECT_EQ(FindXmlProblem("<other/>\n<rootnode><b/></rootnode>", Several()), "");
    EXPECT_EQ(FindXmlProblem("<?xml version=\"1.0\"?><a/><!-- c --><b/> <c/>\n", Several()), "");
    EXPECT_NE(FindXmlProblem("<a/>text<b/>", Several()), "");
    EXPECT_EQ(FindXmlProblem("<a/><b></c>", Several()), "mismatched tag at line 1, column 10");
    EXPECT_EQ(FindXmlProblem("<a/>\n<b><?p?>x</b>", Several()),
              "a processing instruction inside an element at line 2, column 4");
    EXPECT_EQ(FindXmlProblem("<a/><?xml version=\"1.0\"?><b/>", Several()),
              "an XML declaration after the first element at line 1, column 5");
    EXPECT_EQ(FindXmlProblem("<a/><!DOCTYPE b SYSTEM \"b.dtd\"><b/>", Several()),
              "a document type after the first element at line 1, column 31");
}

TEST(XmlCheck, DepthNodesAndBytesAreBoundedAtTheirLimits)
{
    const auto nested = [](int depth) { return Repeated("<a>", depth) + Repeated("</a>", depth); };
    XmlBounds shallow;
    shallow.maxDepth = 5;
    EXPECT_EQ(FindXmlProblem(nested(5), shallow), "");
    EXPECT_EQ(FindXmlProblem(nested(6), shallow), "elements nested deeper than 5 levels at line 1, column 16");
    EXPECT_EQ(FindXmlProblem(nested(Brivant::kMaxXmlDepth)), "");
    EXPECT_NE(FindXmlProblem(nested(Brivant::kMaxXmlDepth + 1)), "");
    // Siblings at one level never add to the depth, even past many top-level elements.
    XmlBounds several = Several();
    several.maxDepth = 2;
    EXPECT_EQ(FindXmlProblem(Repeated("<a><b/></a>", 1000), several), "");

    const std::string siblings = "<r>" + Repeated("<a/>", 9) + "</r>";
    EXPECT_EQ(FindXmlProblem(siblings, WithNodes(10)), "");
    EXPECT_EQ(FindXmlProblem(siblings, WithNodes(9)),
              "more than 9 elements, attributes and texts at line 1, column 36");
    // Counted across the top-level elements together.
    EXPECT_NE(FindXmlProblem(Repeated("<a/>", 11), WithNodes(10, true)), "");
    EXPECT_EQ(FindXmlProblem(Repeated("<a/>", 10), WithNodes(10, true)), "");

    // One node per so many bytes: 43 bytes hold 5 nodes at 8 bytes a node.
    XmlBounds dense;
    dense.bytesPerNode = 8;
    EXPECT_EQ(FindXmlProblem("<r><a x='1'/><a x='2'/>                </r>", dense), "");
    EXPECT_EQ(FindXmlProblem("<r><a x='1'/><a x='2'/>                </r>", WithNodes(4)),
              "more than 4 elements, attributes and texts at line 1, column 14");
    EXPECT_EQ(FindXmlProblem("<r><a x='1'/><a x='2'/><a/>            </r>", dense),
              "more than 5 elements, attributes and texts (one per 8 bytes) at line 1, column 24");

    XmlBounds small;
    small.maxBytes = 8;
    EXPECT_EQ(FindXmlProblem("<a></a> ", small), "");
    EXPECT_EQ(FindXmlProblem("<a></a>  ", small), "9 bytes, more than the 8 an XML text may hold");
}

TEST(XmlCheck, CountsEveryNodeRapidXmlBuilds)
{
    const char* const texts[] = {
        "<a/>",
        "<a b=\"1\" c=\"2\"><d e=\"3\"/></a>",
        "<a>\n  <b/>\n  <c/>\n</a>",
        "<a>x<b/>y<c/>z</a>",
        "<a>x&amp;y&#65;z</a>",
        "<a>x<!-- c -->y</a>",
        "<a><![CDATA[]]><![CDATA[x]]>y</a>",
        "<a><b/>&#32;<c/>&#9;</a>",
        "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"a.dtd\"><!-- c --><a/>",
        "<x/><y z=\"1\">t</y>",
        "<a><b/>\x01<c/>&#1;</a>",
    };
    for (const char* text : texts)
        EXPECT_EQ(CheckedNodes(text), ParsedNodes(text)) << text;
}

TEST(XmlCheck, SiblingsPastTheDefaultBoundOfNodesAreRefused)
{
    // At the bound the text is read; one element more is refused, whatever follows it.
    const std::string atBound = "<r>" + Repeated("<a/>", Brivant::kMaxXmlNodes - 1) + "</r>";
    EXPECT_EQ(FindXmlProblem(atBound), "");
    const std::string beyond = "<r>" + Repeated("<a/>", Brivant::kMaxXmlNodes) + "</r>";
    EXPECT_EQ(FindXmlProblem(beyond).rfind("more than 1048576 elements, attributes and texts at line 1", 0), 0u);
}
