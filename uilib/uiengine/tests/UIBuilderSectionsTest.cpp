/*
 * Feeds small XML documents to the UI builder and checks the components, constants and connections
 * they produce, or the exact error text. The array expansion tests parse a fragment with Element
 * and call UIBuilderUtils directly, while the fixture tests go through Build and look components
 * up with Find. Errors arrive in two ways: as exceptions, whose text MessageOf shortens, or as a
 * false result from Build plus a line in the "gui" log. Loops that build once per case call
 * TearDown and SetUp first, so titles and constants of one case can't collide with the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine/ParametersAttributes.h"
#include "description/UIBuilderUtils.h"
#include "skin/images/BrivantImageManager.h"
#include "basictools/CException.h"
#include "uiengine/BTopLevelComponent.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::CException;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

namespace
{
/** A parsed element for the expansion and attribute readers. */
struct Element
{
    explicit Element(std::string xml) : text(std::move(xml))
    {
        // The parser takes a writable buffer and, as RapidXml does, works in place: nodes point
        // into text. The string must therefore stay unchanged and alive for as long as node is
        // used.
        document.parse<0>(&text[0]);
        node = document.first_node();
    }
    // Declared before document so that it is destroyed after it.
    std::string text;
    Brivant::xml_tools::XmlDocument document;
    Brivant::xml_tools::XmlNode* node = nullptr;
};

// Runs the action and returns the exception text up to its last '(', which drops the bracketed
// part at the end. Earlier brackets survive: "Attribute (src) required not defined(...)" keeps
// "(src)". A message without such an ending would lose its own last bracket instead. Exceptions
// not derived from std::exception pass through.
std::string MessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        const size_t at = text.rfind('(');
        return at == std::string::npos ? text : text.substr(0, at);
    }
    return "no exception";
}

/** The alias maps of an expansion written as "k=v,k=v;..." per copy. */
std::string Expand(const std::string& xml)
{
    // Must outlive the loop, since the expansion works on nodes that belong to this element's
    // document.
    Element element(xml);
    BuildContext context;
    std::string result;
    for (const NodeAliasMap& copy : UIBuilderUtils::ReplaceNodeGetListOfAliasMap(element.node, context))
    {
        if (!result.empty())
            result += ";";
        std::string entry;
        // Aliases are visited in ascending key order, not in the order of the attributes, which is
        // why "_L_=x" is printed before "_N_=1" even where _N_ is the first source.
        for (const auto& alias : copy.aliases)
            entry += (entry.empty() ? "" : ",") + alias.first + "=" + alias.second;
        // A copy without aliases prints "-". This keeps a plain element, which gives one copy,
        // apart from a range that gives none and prints nothing.
        result += entry.empty() ? "-" : entry;
    }
    return result;
}
} // namespace

// A further source without its own start counts from 0 in step with the first one. Items inside a
// replace multiply the copies, with the range as the slow index: two numbers and two items give
// a0, b0, a1, b1. A group contributes its copies after those of the replace beside it. In the last
// case src4 has no src3 before it and yields no alias.
TEST(ArrayExpansion, CopiesAndTheirAliases)
{
    struct Case
    {
        const char* xml;
        const char* expected;
    };
    // Ranges include both ends. Letters take their case from the start, so b to D gives b, c, d
    // and B to d gives B, C, D. Numbers are cut to integers first, so 1.9 to 3.2 runs from 1 to 3,
    // and a start above the end gives no copies. An item's dest has the copy's own alias filled
    // in: knob_N_ becomes knob2.
    const Case cases[] = {
        {"<a/>", "-"},
        {R"(<a><replace src="_N_" from="1" to="3"/></a>)", "_N_=1;_N_=2;_N_=3"},
        {R"(<a><replace src="_L_" from="b" to="D"/></a>)", "_L_=b;_L_=c;_L_=d"},
        {R"(<a><replace src="_L_" from="B" to="d"/></a>)", "_L_=B;_L_=C;_L_=D"},
        {R"(<a><replace src="_N_" from="1" to="0"/></a>)", ""},
        {R"(<a><replace src="_N_" from="1.9" to="3.2"/></a>)", "_N_=1;_N_=2;_N_=3"},
        {R"(<a><replace src="_N_" from="1" to="3" src2="_L_" from2="x"/></a>)", "_L_=x,_N_=1;_L_=y,_N_=2;_L_=z,_N_=3"},
        {R"(<a><replace src="_N_" from="1" to="3" src2="_M_"/></a>)", "_M_=0,_N_=1;_M_=1,_N_=2;_M_=2,_N_=3"},
        {R"(<a><replace src="_N_" from="0" to="1"><item src="_C_" dest="a"/><item src="_C_" dest="b"/></replace></a>)",
         "_C_=a,_N_=0;_C_=b,_N_=0;_C_=a,_N_=1;_C_=b,_N_=1"},
        {R"(<a><replace src="_N_" from="2" to="2"><item src="_K_" dest="knob_N_"/></replace></a>)", "_K_=knob2,_N_=2"},
        {R"(<a><replace src="_N_" from="1" to="1"/><group><replace src="_G_" from="5" to="6"/></group></a>)",
         "_N_=1;_G_=5;_G_=6"},
        {R"(<a><replace src="_N_" from="0" to="0" src2="_X_" src4="_Y_"/></a>)", "_N_=0,_X_=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.xml), c.expected) << c.xml;
}

TEST(ArrayExpansion, Failures)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // The letter case needs three copies from y: y, z and one beyond the alphabet, which is
    // refused. The range 0 to 1000000 would make 1000001 copies, over the limit of 10000. An item
    // needs both src and dest, and a src2 on it calls for a dest2.
    const Case cases[] = {
        {R"(<a><group/><replace/></a>)", "Group failed in a: as soon as there is a group, we cant have different children - "
                                         "move it to a group wihtout replace"},
        {R"(<a><replace src="_N_" from="1" to="3" src2="_L_" from2="y"/></a>)",
         "Can't use letters in array node because it would go after Z."},
        {R"(<a><replace src="_N_"><item dest="x"/></replace></a>)", "Attribute (src) required not defined"},
        {R"(<a><replace src="_N_"><item src="x"/></replace></a>)", "Attribute (dest) required not defined"},
        {R"(<a><replace src="_N_"><item src="x" dest="y" src2="z"/></replace></a>)", "Attribute (dest2) required not defined"},
        {R"(<a><replace src="_N_" from="0" to="1000000"/></a>)", "Array a makes more than 10000 copies"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { Expand(c.xml); }), c.message) << c.xml;
}

TEST(ArrayExpansion, ReplaceConstantsSubstitutesMacrosInAliases)
{
    // ReplaceConstants overwrites macros that exist already and throws for others, as _Z_ shows,
    // so _K_ has to be entered beforehand. Its new value "PREFIX_N_" is built from "k" and the old
    // "0"; with _N_ changed first it would have been "k2".
    std::map<std::string, std::string> macros{{"_N_", "0"}, {"PREFIX", "k"}, {"_K_", ""}};
    UIBuilderUtils::ReplaceConstants(NodeAliasMap{{{"_N_", "2"}, {"_K_", "PREFIX_N_"}}, nullptr}, macros);
    EXPECT_EQ(macros["_N_"], "2");
    EXPECT_EQ(macros["_K_"], "k0"); // keys in ascending order: _K_ is replaced before _N_ changes
    EXPECT_EQ(MessageOf([&] { UIBuilderUtils::ReplaceConstants(NodeAliasMap{{{"_Z_", "1"}}, nullptr}, macros); }),
              "Constants _Z_ has not be defined in constants");
}

class NodeAttributes : public BuilderFixture
{
protected:
    /** Builds one child described by attributes inside a 300x200 root; answers the error or "". */
    std::string BuildChild(const std::string& attributes, const std::string& before = "")
    {
        // Capturing starts before the build, because the error text is available only as a log
        // line.
        LogCapture log({"gui"});
        // The attributes land inside the open tag of label c, and the tail adds "/>". A case that
        // needs child nodes therefore closes c itself and ends in the middle of a second label, z,
        // which the tail completes. ON and the style "placed" are there for the cases to refer to.
        const bool ok = Build(R"(<rootnode><constants><double name="ON" value="1"/></constants>
            <predefined-styles><predefined-style title="placed" x="7" y="8" w="9" h="10"/></predefined-styles>
            <components x="0" y="0" w="300" h="200">)" +
                              before + "<label title=\"c\" " + attributes + "/></components></rootnode>");
        if (ok)
            return "";
        // Only the first parse error is returned. A build that fails without one yields "failed",
        // which matches none of the expected messages.
        const auto lines = log.Matching("[XML] Error on parse file ");
        if (lines.empty())
            return "failed";
        const std::string line = lines.front();
        // The message starts after the first " : " that follows the marker; searching from the
        // marker skips separators in the log prefix. The last '(' then ends it, so brackets within
        // the message remain.
        const std::string text = line.substr(line.find(" : ", line.find("Error on parse file")) + 3);
        return text.substr(0, text.rfind('('));
    }
};

TEST_F(NodeAttributes, GeometryExamples)
{
    struct Case
    {
        const char* attributes;
        const char* before;
        juce::Rectangle<int> expected;
    };
    // The root is 300x200, so PW-20 is 280 and FILL is what remains after the position: 200 - 20 =
    // 180 high, or 300 - 50 = 250 wide. offset-x counts from the right edge of the previous
    // sibling, 10 + 100 + 5 = 115, and offset-y from its lower edge, 4 + 30 + 2 = 36; values not
    // given are taken from that sibling. Fractions are cut, 10.9 to 10. An explicit attribute wins
    // over the predefined style.
    const Case cases[] = {
        {R"(x="10" y="20" w="PW-20" h="FILL")", "", {10, 20, 280, 180}},
        {R"(x="50" y="0" w="FILL" h="10")", "", {50, 0, 250, 10}},
        {R"(offset-x="5")", R"(<label title="first" x="10" y="4" w="100" h="30"/>)", {115, 4, 100, 30}},
        {R"(offset-y="2" w="20" h="20")", R"(<label title="first" x="10" y="4" w="100" h="30"/>)", {10, 36, 20, 20}},
        {R"(x="-1" y="0" w="10" h="10" check-bounds="0")", "", {-1, 0, 10, 10}},
        {R"(x="0" y="0" w="300" h="200")", "", {0, 0, 300, 200}},
        {R"(x="10.9" y="0" w="1.5" h="1")", "", {10, 0, 1, 1}},
        {R"(predefined-style="placed")", "", {7, 8, 9, 10}},
        {R"(predefined-style="placed" x="1")", "", {1, 8, 9, 10}},
    };
    for (const Case& c : cases)
    {
        // GoogleTest has already run SetUp once, so each round first tears down the existing
        // fixture. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        ASSERT_EQ(BuildChild(c.attributes, c.before), "") << c.attributes;
        EXPECT_EQ(Find("c")->getBounds(), c.expected) << c.attributes;
    }
}

// An offset with no earlier sibling has no width to take over and fails as a null width. A width
// of 0.5 passes the check for positive values but is cut to 0, which the drawable then reports.
// check-bounds="0" lifts the limits set by the parent, not the overall range, so 99999999 is still
// refused.
TEST_F(NodeAttributes, Failures)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // Messages are compared in full, spelling included. The two bounds failures end in a newline
    // because it stands before the '(' at which BuildChild cuts. A child that fills the parent
    // exactly is accepted, so these cases go one past it: 0 + 301 against 300, and 1 + 200 against
    // 200.
    const Case cases[] = {
        {R"(offset-y="0")", "Width is negative or null for component c"},
        {R"(x="-1" y="0" w="10" h="10")", "Position X is negative for component c"},
        {R"(x="0" y="-2" w="10" h="10")", "Position Y is negative for component c"},
        {R"(x="0" y="0" w="301" h="10")",
         "Horizontal Bounds Failure: c (x:0.000000,w:301.000000) Parent : MAIN_PANEL (w:300)\n"},
        {R"(x="0" y="1" w="10" h="200")", "Vertical Bounds Failure: c (y:1.000000,h:200.000000) Parent : MAIN_PANEL (h:200)\n"},
        {R"(y="0" w="1" h="1")", "Attribute (x) required not defined"},
        {R"(x="0" y="0" w="0" h="1")", "Width is negative or null for component c"},
        {R"(x="0" y="0" w="0.5" h="1")", "Parent Component WIDTH of drawable c is null"},
        {R"(x="0" y="0" w="1" h="-1")", "Height is negative or null for component c"},
        {R"(x="0" y="0" w="1" h="1" bg-image="missing_SKIN.png")", "Can't find background image missing_SKIN.png for component c"},
        {R"(x="0" y="0" w="1" h="1" hide="true")", "Invalid argument for attribute hide in node label: required 0 or 1"},
        {R"(x="0" y="0" w="1" h="1" x1="0"><graphics><rect title="r"/></graphics></label><label title="z" x="0" y="0" w="1" h="1")",
         "Unknown drawable type : rect for drawable r"},
        {R"(x="0" y="0" w="1" h="1"><graphics><line/></graphics></label><label title="z" x="0" y="0" w="1" h="1")",
         "Attribute (title) required not defined"},
        {R"(x="0" y="0" w="1e9*1e9" h="1")", "Unknown character in expression 1e9*1e9"},
        {R"(x="0" y="0" w="99999999" h="1" check-bounds="0")", "Bounds out of range for component c"},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        EXPECT_EQ(BuildChild(c.attributes), c.message) << c.attributes;
    }
}

TEST_F(NodeAttributes, FlagsColoursAndVisibility)
{
    // hide="ON" works because ON is a constant with value 1; a literal "true" is refused in the
    // failure cases. The threshold "0.5x" is read up to the first character that isn't part of a
    // number, giving 0.5.
    ASSERT_EQ(BuildChild(R"(x="0" y="0" w="10" h="10" hide="ON" tooltip="tip" url="http://localhost/"
        intercept-mouse="0" hover-color="ff00ff00" disable="1" alpha-hit-test-threshold="0.5x" should-save-bounds="0">
        <graphics><drawable title="d" x="1" y="1" w="2" h="2" bg-color="red"/><line title="l" x1="0" y1="0" x2="10" y2="10"/></graphics>
        </label><label title="z" x="0" y="0" w="1" h="1" hide-if-hosted="maybe")"),
              "");
    SmartComponent* c = Find("c");
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->mTooltip, "tip");
    EXPECT_EQ(c->mUrl, "http://localhost/");
    // Both flags start as true, so the false values below can only have been written by the call.
    // intercept-mouse="0" switches off clicks for the component and for its children.
    bool self = true;
    bool children = true;
    c->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_EQ(c->mHoverColour, juce::Colour(0xff00ff00u));
    EXPECT_FALSE(c->isEnabled());
    EXPECT_FLOAT_EQ(c->mAlphaHitTestThreshold, 0.5f);
    EXPECT_FALSE(c->GetShouldSaveBounds());
    // Drawables and lines share one list, in document order, so the line takes the second place.
    ASSERT_EQ(c->mDrawables.size(), 2u);
    EXPECT_EQ(c->mDrawables[0]->GetName(), "d");
    EXPECT_TRUE(Find("z")->isVisible()); // not hosted: hide-if-hosted is not even parsed
}

class ParameterAttributesRead : public BuilderFixture
{
};

TEST_F(ParameterAttributesRead, DefaultResolverReadsDecimalIds)
{
    // Supplies just the controller factory and keeps the builder's default parameter resolver,
    // which is what the test calls.
    struct PlainBuilder : UIBuilder
    {
        using UIBuilder::UIBuilder;
        IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override { return nullptr; }
    };
    PlainBuilder builder(nullptr, nullptr, mRoot.get(), 0);
    bool internal = false;
    EXPECT_EQ(builder.GetBuildContext().mParameterResolver("c", "12", internal), 12u);
    // The default resolver accepts numbers only: "12" gives 12, while a name such as "cutoff"
    // throws.
    EXPECT_THROW(builder.GetBuildContext().mParameterResolver("c", "cutoff", internal), std::invalid_argument);
    // The copied context has its own constants, so setting PW to 5 in it leaves the builder's
    // value at -1, which is what PW holds before anything is built.
    BuildContext copy = builder.GetBuildContext();
    copy.mNumericConstants["PW"] = 5;
    EXPECT_EQ(builder.GetBuildContext().mNumericConstants.at("PW"), -1.0);
}

class Sections : public BuilderFixture
{
};

TEST_F(Sections, ConstantsAndMacros)
{
    // Numeric constants are read as far as they look like a number, so "12abc" is 12 and "abc" is
    // 0. String constants are substituted inside longer text as well: T turns the title T_label
    // into hello_label. __SKIN__ is taken out into mSkinName and doesn't become a macro.
    ASSERT_TRUE(Build(R"(<rootnode><constants><double name="SIZEA" value="12abc"/><double name="OFFS" value="abc"/>
        <string name="T" value="hello"/><string name="__SKIN__" value="night"/></constants>
        <components x="0" y="0" w="SIZEA" h="10"><label title="T_label" x="OFFS" y="0" w="1" h="1" text="T"/></components></rootnode>)"));
    EXPECT_EQ(mRoot->getWidth(), 12);
    EXPECT_EQ(Find("hello_label")->getX(), 0);
    EXPECT_EQ(Find("hello_label")->mText, "hello");
    EXPECT_EQ(mBuilder->GetBuildContext().mSkinName, "night");
    EXPECT_EQ(mBuilder->GetBuildContext().mMacros.count("__SKIN__"), 0u);

    struct Case
    {
        const char* constants;
        const char* message;
    };
    // Names may not contain one another in either direction, since substitution works on parts of
    // text. PWM collides with the built-in PW, and X with the XY declared before it.
    const Case cases[] = {
        {R"(<double name="PWM" value="1"/>)", "Constants already existing in map (substring or extrastring) : PWM"},
        {R"(<string name="XY" value="1"/><string name="X" value="1"/>)",
         "Constants already existing in map (substring or extrastring) : X"},
        {R"(<double name="1A" value="1"/>)", "Constants can't begin with a '-' or a number: 1A"},
        {R"(<double name="" value="1"/>)", "Constants can't begin with a '-' or a number: "},
        {R"(<double value="1"/>)", "Attribute (name) required not defined"},
        {R"(<string name="S"/>)", "Attribute (value) required not defined"},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(std::string("<rootnode><constants>") + c.constants +
                           "</constants><components x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></rootnode>"));
        // The " : " in front and the "(" behind pin the whole message, so a longer one that merely
        // begins the same way doesn't match.
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message + "(")) << c.constants;
    }
}

// The unknown kind ends the reading of constants: A, which comes before it, is stored and resolves
// x="A", while C after it is never entered. The components are still created, so a false result
// from Build doesn't mean that the tree is empty.
TEST_F(Sections, AConstantsChildOfAnotherKindFailsTheBuildAfterBuildingEverything)
{
    LogCapture log({"gui"});
    EXPECT_FALSE(Build(R"(<rootnode><constants><double name="A" value="1"/><int name="I" value="2"/><double name="C" value="3"/>
        </constants><components x="0" y="0" w="10" h="10"><label title="l" x="A" y="0" w="1" h="1"/></components></rootnode>)"));
    EXPECT_TRUE(log.Contains("[XML] Constants Node not existing int title = I"));
    ASSERT_NE(Find("l"), nullptr);
    EXPECT_EQ(mBuilder->GetBuildContext().mNumericConstants.count("C"), 0u);
}

TEST_F(Sections, ResolutionsAndTheSizeParameter)
{
    // The value names are in the same order as the resolution nodes of the first build; the second
    // build breaks that order.
    Register(5, "Size", 0.0f, {"S", "M", "L"});
    ASSERT_TRUE(Build(R"(<rootnode><constants><string name="__SIZE__" param="Size"/></constants>
        <resolutions><r name="S" w="100" h="50"/><r name="M" path="medium" w="200" h="100"/><r name="L" w="PW*2" h="10"/></resolutions>
        <components x="0" y="0" w="100" h="50"/></rootnode>)"));
    const auto resolutions = mBuilder->GetResolutions();
    ASSERT_EQ(resolutions.size(), 3u);
    EXPECT_EQ(resolutions[1].path, "medium");
    // PW still has its starting value of -1 when the resolutions are read, so PW*2 gives -2 and
    // not twice the root's width.
    EXPECT_EQ(resolutions[2].width, -2);
    EXPECT_EQ(Brivant::JuceBrivantLib::BrivantImageManager::GetInstance()->GetSize(), "L");

    mBuilder->SetEmbedded(true);
    mBuilder->SetCurrentResolution("M");
    // M is the second of three values, so its normalized position is 1 / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ(Value(5), 0.5f);
    EXPECT_EQ(mBuilder->GetCurrentResolution(), "M");
    LogCapture log({"gui"});
    mBuilder->SetCurrentResolution("XL");
    mBuilder->SetCurrentResolution("XL");
    // Asking twice for the same unknown name logs it once.
    EXPECT_EQ(log.Count("Resolution XL not found in UIBuilder"), 1);
    Brivant::JuceBrivantLib::BrivantImageManager::GetInstance()->SetSize("");

    TearDown();
    SetUp();
    Register(5, "Size", 0.0f, {"S", "M", "L"});
    LogCapture failure({"gui"});
    // Resolution names are compared with the parameter's values position by position. S agrees,
    // then the parameter has M where the node list has L, and the build fails on that pair.
    EXPECT_FALSE(Build(R"(<rootnode><constants><string name="__SIZE__" param="Size"/></constants>
        <resolutions><r name="S" w="1" h="1"/><r name="L" w="1" h="1"/><r name="M" w="1" h="1"/></resolutions>
        <components x="0" y="0" w="100" h="50"/></rootnode>)"));
    EXPECT_TRUE(failure.Contains(
        "The resolutions node doesn't match the size parameter: Got \"M\" in param, \"L\" in resolution node."));
    // The size is stored in a process-wide singleton, which TearDown isn't relied on to reset.
    Brivant::JuceBrivantLib::BrivantImageManager::GetInstance()->SetSize("");
}

TEST_F(Sections, WithoutResolutionsOneUnnamedTakesTheRootSize)
{
    // When several components nodes are present, the first sets the size: the 1x1 node after it
    // leaves the resolution at 120x80.
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="120" h="80"/><components x="0" y="0" w="1" h="1"/></rootnode>)"));
    const auto resolutions = mBuilder->GetResolutions();
    ASSERT_EQ(resolutions.size(), 1u);
    EXPECT_EQ(resolutions[0].name, "");
    EXPECT_EQ(resolutions[0].width, 120);
    EXPECT_EQ(resolutions[0].height, 80);
}

TEST_F(Sections, StylesAndSharedComponents)
{
    LogCapture log({"gui"});
    // Both sections put their styles into one set of titles, so the same title fails even when it
    // is used once in each.
    EXPECT_FALSE(Build(R"(<rootnode><predefined-styles><predefined-style title="s"/></predefined-styles>
        <sharedcomponents><predefined-style title="s"/></sharedcomponents><components x="0" y="0" w="1" h="1"/></rootnode>)"));
    EXPECT_TRUE(log.Contains("Style\ts already found\tin predefined styles("));

    TearDown();
    SetUp();
    LogCapture unknown({"gui"});
    // The error names gadget, so the debugtoolbar before it was accepted.
    EXPECT_FALSE(Build(R"(<rootnode><sharedcomponents><debugtoolbar/><gadget/></sharedcomponents>
        <components x="0" y="0" w="1" h="1"/></rootnode>)"));
    EXPECT_TRUE(unknown.Contains("sharedcomponent - Node not existing gadget("));

    TearDown();
    SetUp();
    LogCapture bad({"gui"});
    // Here the tag name has to be predefined-style; a shorter form is an error and isn't skipped.
    EXPECT_FALSE(Build(R"(<rootnode><predefined-styles><style title="s"/></predefined-styles>
        <components x="0" y="0" w="1" h="1"/></rootnode>)"));
    EXPECT_TRUE(bad.Contains("predefined-styles\t- Node not existing\tstyle("));
}

class Connections : public BuilderFixture
{
protected:
    /** Root with components Knob, Knob2, MainKnob, knob and Other, then the given actions. */
    bool BuildWith(const std::string& actions)
    {
        // The titles cover the ways a name can match "Knob": exactly, with more text behind or in
        // front, and differing only in case. Other serves as the source and matches none of them.
        return Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
            <label title="Knob" x="0" y="0" w="1" h="1"/><label title="Knob2" x="0" y="0" w="1" h="1"/>
            <label title="MainKnob" x="0" y="0" w="1" h="1"/><label title="knob" x="0" y="0" w="1" h="1"/>
            <label title="Other" x="0" y="0" w="1" h="1"/></components><actions>)" +
                     actions + "</actions></rootnode>");
    }
    /** Presses Other and answers the names of the components whose text it set. */
    std::vector<std::string> TextsSetByOther()
    {
        SmartComponent* other = Find("Other");
        // MouseDown carries the name of the pressed component, and SetText stores it. A text of
        // "Other" therefore marks each component that the connection reached.
        other->mouseDown(MakeMouseEvent(other));
        std::vector<std::string> names;
        // Entries come in key order with capitals before small letters, which is why the expected
        // lists end with knob. Entries may be null and are passed over.
        for (const auto& entry : mBuilder->GetComponents())
            if (entry.second != nullptr && entry.second->mText == "Other")
                names.push_back(entry.first);
        return names;
    }
};

TEST_F(Connections, MatchingDestinations)
{
    struct Case
    {
        const char* attributes;
        std::vector<std::string> expected;
    };
    // subname="1" turns dest into a case-sensitive search within names, so Knob2 and MainKnob
    // match and knob doesn't. Values other than 1, such as "x", leave the exact comparison in
    // place. With "*" the source itself is connected too, along with "View Component", which isn't
    // one of the labels in BuildWith.
    const Case cases[] = {
        {R"(dest="Knob" subname="1")", {"Knob", "Knob2", "MainKnob"}},
        {R"(dest="Knob" subname="0")", {"Knob"}},
        {R"(dest="Knob" subname="x")", {"Knob"}},
        {R"(dest="" subname="1")", {"Knob", "Knob2", "MainKnob", "Other", "View Component", "knob"}},
        {R"(dest="*")", {"Knob", "Knob2", "MainKnob", "Other", "View Component", "knob"}},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        ASSERT_TRUE(BuildWith(std::string(R"(<connect title="c" src="Other" signal="MouseDown" slot="SetText" )") +
                              c.attributes + "/>"))
            << c.attributes;
        EXPECT_EQ(TextsSetByOther(), c.expected) << c.attributes;
    }
}

TEST_F(Connections, Failures)
{
    struct Case
    {
        const char* actions;
        const char* message;
    };
    // The title of an earlier connect can't serve as a source in a later one. Repeating a signal,
    // slot and component pair is an error even under a new title. Connect titles must differ from
    // one another and from component names. In multi_connect the child tags have to be src and
    // dest, so source is rejected, and its messages carry the [multi_connect] prefix.
    const Case cases[] = {
        {R"(<connect title="c" src="Nobody"/>)", "Connector src (Nobody) not found on component or listener"},
        {R"(<connect title="c1" src="Other" signal="MouseDown" dest="Knob" slot="SetText"/><connect title="c2" src="c1"/>)",
         "Connector src (c1) not found on component or listener"},
        {R"(<connect title="c" src="Other" signal="MouseDown" dest="Nobody" slot="SetText"/>)",
         "Component dest (Nobody) not found on component or listener"},
        {R"(<connect title="c" src="Other" signal="MouseDown" slot="SetText"/>)", "Attribute (dest) required not defined"},
        {R"(<connect title="c1" src="Other" signal="MouseDown" dest="Knob" slot="SetText"/>
            <connect title="c2" src="Other" signal="MouseDown" dest="Knob" slot="SetText"/>)",
         "Cannot connect signal MouseDown from component  (Other) to slot SetText for component (Knob)"},
        {R"(<connect title="c" src="Other" signal="MouseDown" dest="*" slot="SetSkin"/><connect title="c" src="Other" signal="MouseUpVoid" dest="Knob" slot="OpenComponentVoid"/>)",
         "ComponentListener c already found."},
        {R"(<connect title="Knob" src="Other" signal="MouseDown" dest="Knob2" slot="SetText"/>)",
         "Name already used for component Knob."},
        {R"(<multi_connect title="m" signal="MouseDown" slot="SetText"><source name="Other"/><dest name="Knob"/></multi_connect>)",
         "[multi_connect] Unknown node source, or missing name attribute"},
        {R"(<multi_connect title="m" signal="MouseDown" slot="SetText"><src name="Nobody"/><dest name="Knob"/></multi_connect>)",
         "[multi_connect] Connector src (Nobody) not found on component or listener"},
        {R"(<multi_connect title="m" signal="MouseDown" slot="Int"><src name="Other"/><dest name="Knob"/></multi_connect>)",
         "[multi_connect] Cannot connect signal MouseDown from component  (Other) to slot Int for component (Knob)"},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(BuildWith(c.actions)) << c.actions;
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message + "(")) << c.actions;
    }
}

TEST_F(Connections, SignalNamesTakeMacros)
{
    // SIG is replaced by MouseDown before the signal is looked up; without that step the
    // connection would fail, as there is no signal of that name.
    ASSERT_TRUE(Build(R"(<rootnode><constants><string name="SIG" value="MouseDown"/></constants>
        <components x="0" y="0" w="10" h="10"><label title="a" x="0" y="0" w="1" h="1"/><label title="b" x="0" y="0" w="1" h="1"/>
        </components><actions><connect title="c" src="a" signal="SIG" dest="b" slot="SetText"/></actions></rootnode>)"));
    Find("a")->mouseDown(MakeMouseEvent(Find("a")));
    EXPECT_EQ(Find("b")->mText, "a");
}

TEST_F(Connections, ArraysOfActionsChangeMacrosOnly)
{
    // _N_ is declared up front because the expansion only changes macros that exist. The two
    // copies connect src to t1 and t2, and their titles also contain _N_, since two connects with
    // the same title would be refused.
    ASSERT_TRUE(Build(R"(<rootnode><constants><string name="_N_" value="0"/></constants>
        <components x="0" y="0" w="10" h="10"><label title="src" x="0" y="0" w="1" h="1"/>
        <label title="t1" x="0" y="0" w="1" h="1"/><label title="t2" x="0" y="0" w="1" h="1"/></components>
        <actions><array><replace src="_N_" from="1" to="2"/><actions>
          <connect title="c_N_" src="src" signal="MouseDown" dest="t_N_" slot="SetText"/></actions></array></actions></rootnode>)"));
    Find("src")->mouseDown(MakeMouseEvent(Find("src")));
    EXPECT_EQ(Find("t1")->mText, "src");
    EXPECT_EQ(Find("t2")->mText, "src");
    // The macro keeps the value of the last copy and isn't set back to 0, so actions placed after
    // the array would see 2.
    EXPECT_EQ(mBuilder->GetBuildContext().mMacros.at("_N_"), "2");
    EXPECT_EQ(mBuilder->GetBuildContext().mNumericConstants.count("_N_"), 0u);
}

TEST_F(Sections, TagsRegisteredWhereTheirClassesLiveAreKnown)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <toplevel title="overlay" x="0" y="0" w="40" h="40" close-on-click="1" darkening-parent="1"/></components></rootnode>)"));
    // Find returns the base type. The cast gives null if the tag created some other class, hence
    // the check before it is used.
    auto* overlay = dynamic_cast<Brivant::JuceBrivantLib::BTopLevelComponent*>(Find("overlay"));
    ASSERT_NE(overlay, nullptr);
    // darkening-parent="1" shows up as a half-transparent black background on the panel that
    // belongs to the overlay.
    EXPECT_EQ(overlay->GetTransparentPanel().mBackgroundColour, juce::Colours::black.withAlpha(0.5f));
    overlay->OpenComponent("");
    // Opening centres the overlay in its parent, (100 - 40) / 2 = 30 on both axes, in place of the
    // 0,0 from the XML.
    EXPECT_EQ(overlay->getPosition(), juce::Point<int>(30, 30));
    // The press goes to the panel and not to the overlay itself; close-on-click="1" makes it close
    // the overlay.
    overlay->GetTransparentPanel().mouseDown(MakeMouseEvent(&overlay->GetTransparentPanel()));
    EXPECT_FALSE(overlay->isVisible());
}
