/*
 * Compares XmlNestingWithin, a scan of the raw text, with the tree that RapidXML really builds.
 * ScannedNesting derives a count from the scan's yes or no answers, and ParsedNesting measures the
 * tree, so both can be held against one expected number. A second test checks the limit itself,
 * one level beyond it, and texts far too deep to hand to the parser.
 */
#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

#include "foundation/XmlNesting.h"

using Brivant::XmlNestingWithin;

namespace
{
/** The nesting the scan finds: the smallest limit it accepts. */
int ScannedNesting(const std::string& text)
{
    int limit = 0;
    // Each try scans the text again from the start: "<a>text</a>" fails at 0 and passes at 1, so
    // its nesting is 1. The loop suits small texts, as it makes one scan per level.
    while (!XmlNestingWithin(text.c_str(), limit))
        ++limit;
    return limit;
}

/** The nesting of the elements RapidXML builds from text, or -1 when it refuses the text. */
int ParsedNesting(std::string text)
{
    rapidxml::xml_document<> document;
    try
    {
        // RapidXML parses in place and writes into the buffer, which is why text is taken by
        // value; the nodes point into it and must not outlive it.
        document.parse<0>(&text[0]);
    }
    catch (const rapidxml::parse_error&)
    {
        return -1;
    }
    int deepest = 0;
    // An explicit stack replaces recursion, so the walk itself uses no call stack per level. The
    // document starts at depth 0 and is not counted.
    std::vector<std::pair<const rapidxml::xml_node<>*, int>> pending = {{&document, 0}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // Text and CDATA are child nodes too, so "<a>text</a>" counts as one level while "<a/>"
        // has no child and counts as none.
        for (const rapidxml::xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element && child->first_node() != nullptr)
            {
                deepest = std::max(deepest, depth + 1);
                pending.emplace_back(child, depth + 1);
            }
    }
    return deepest;
}

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}
} // namespace

// The scan counts the levels RapidXML descends into: an element with contents is one level, an
// empty element none. For texts RapidXML takes, the count equals that of the tree it builds.
TEST(XmlNesting, CountsTheLevelsTheParserDescendsInto)
{
    struct Case
    {
        const char* what;
        std::string text;
        int nesting;
        bool parses;
    };
    // Where parses is false, nesting is what the scan alone must find before the text breaks off.
    // The NUL row needs its length of 17 spelled out to keep the bytes after the NUL, which
    // neither the scan nor the parser may reach.
    const Case cases[] = {
        {"no element", "", 0, true},
        {"empty root", "<a/>", 0, true},
        {"text content", "<a>text</a>", 1, true},
        {"nested, leaf empty", "<a><b><c/></b></a>", 2, true},
        {"siblings", "<a><b>x</b><b>y</b><b/></a>", 2, true},
        {"declaration and instruction", "<?xml version='1.0'?><a>x<?pi <b><b> ?></a>", 1, true},
        {"comment holding tags", "<a>x<!-- <b><b><b> --></a>", 1, true},
        {"CDATA holding tags", "<a><![CDATA[<b><b>]]></a>", 1, true},
        {"document type with brackets", "<!DOCTYPE r [<!ELEMENT r ANY> [<b>] ]><r>x</r>", 1, true},
        {"attribute values with < and >", "<a x=\"<b>\" y='</a>'><b z='>'>q</b></a>", 2, true},
        {"closing tags are not matched", "<a><b>t</x></y>", 2, true},
        {"spaces around attributes", "<a  x = 'v'  ><b x='1'\t/></a>", 1, true},
        {"byte order mark", "\xEF\xBB\xBF<a><b>x</b></a>", 2, true},
        {"character references", "<a x='&quot;&#34;&lt;'>&#x3C;b&gt;<b>&amp;</b></a>", 2, true},
        {"unknown declaration skipped to its first >", "<a><!x <b><b>t</b></a>", 2, true},
        {"parsing stops at a NUL byte", std::string("<a><b>x\0<c><c><c>", 17), 2, false},
        {"unclosed comment", "<a><b><!-- <c><c>", 2, false},
        {"element without a name", "<a><b>< c></b></a>", 2, false},
        {"open at the end", "<a><b><c>", 3, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScannedNesting(c.text), c.nesting) << c.what;
        EXPECT_EQ(ParsedNesting(c.text), c.parses ? c.nesting : -1) << c.what;
    }
}

// Deep texts are refused without recursion, whatever hides their tags from a naive scan.
TEST(XmlNesting, RefusesDeepTextsAtTheLimit)
{
    struct Case
    {
        const char* what;
        std::string open;
        std::string close;
    };
    // A scan that took the "</a>" in the comment for a closing tag would drop back to 0 at each
    // repeat and never see more than one level.
    const Case cases[] = {
        {"plain elements", "<a>", "</a>"},
        {"a closing tag in an attribute value", "<a x=\"</\">", "</a>"},
        {"a > in an attribute value", "<a x='>'>", "</a>"},
        {"comments between levels", "<a><!-- </a> -->", "</a>"},
    };
    constexpr int kLimit = Brivant::kMaxXmlNesting;
    for (const Case& c : cases)
    {
        // The "x" gives the innermost element contents; without it that element would be empty and
        // the tree one level short of kLimit.
        const std::string atLimit = Repeat(c.open, kLimit) + "x" + Repeat(c.close, kLimit);
        const std::string beyond = Repeat(c.open, kLimit + 1) + "x" + Repeat(c.close, kLimit + 1);
        EXPECT_TRUE(XmlNestingWithin(atLimit.c_str(), kLimit)) << c.what;
        EXPECT_FALSE(XmlNestingWithin(beyond.c_str(), kLimit)) << c.what;
        // Just the text at the limit goes to RapidXML, which recurses once per level; the deeper
        // ones are shown to the scan alone.
        EXPECT_EQ(ParsedNesting(atLimit), kLimit) << c.what;
        // A million elements, none closed: the scan has to answer from the opening tags, without
        // waiting for an end.
        const std::string hostile = Repeat(c.open, 1000000);
        EXPECT_FALSE(XmlNestingWithin(hostile.c_str(), kLimit)) << c.what;
    }
}
