#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <ostream>
#include <regex>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "testmain/HostileFiles.h"
#include "guitest/GuiTestEnvironment.h"
#include "CpuMeter.h"
#include "uiengine/ParametersAttributes.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

namespace
{
/** A custom element of the test program: a panel bound to a parameter that counts its notifications. */
class ProbeView : public SmartComponent, public IViewControlled
{
public:
    ProbeView(const std::string& name, IParameterControllerGenerator* generator, uint32_t id)
        : SmartComponent(name), IViewControlled(generator, id, this)
    {
    }
    void OnParameterChanged(uint32_t id) override { notifications.push_back(id); }
    std::vector<uint32_t> notifications;
};

class TestProgramBuilder : public Brivant::Testing::TestUIBuilder
{
public:
    using TestUIBuilder::TestUIBuilder;
    SmartComponent* CreateCustomComponent(const Brivant::xml_tools::XmlNode* node, const std::string& name) override
    {
        if (std::string(node->name()) != "probe")
            return nullptr;
        return new ProbeView(name, this, ReadParametersAttributes(node, name, GetBuildContext()).id);
    }
};

using Probe = Brivant::Testing::SlotProbe;

const char* kIncludedPart = R"(<rootnode>
  <constants><double name="INC_H" value="30"/></constants>
  <components x="0" y="200" w="PW/2" h="INC_H">
    <label title="inc_label" x="0" y="0" w="FILL" h="PH" text="included"/>
  </components>
  <actions>
    <connect title="inc_connect" src="inc_label" signal="MouseDown" dest="PANEL_B" slot="SetText"/>
  </actions>
</rootnode>)";

const char* kMainDescription = R"(<rootnode>
  <components x="0" y="0" w="400" h="300" bg-color="ff000000">
    <smartcomponent title="PANEL_A" x="MARGIN" y="MARGIN" w="PW/2-MARGIN" h="80" predefined-style="dark"/>
    <smartcomponent title="PANEL_B" offset-x="MARGIN" w="FILL-MARGIN">
      <label title="B_inner" x="0" y="0" w="PW" h="PH/2" text="PREFIX inner"/>
    </smartcomponent>
    <array title="rows">
      <replace src="_N_" from="1" to="3"/>
      <components>
        <label title="row_N_" x="0" y="100+_N_*20" w="PW" h="20"/>
      </components>
    </array>
    <xmlfile_component title="included" filename="part.xml"/>
    <probe title="probe" param="Level" x="300" y="250" w="50" h="20"/>
  </components>
  <constants>
    <double name="MARGIN" value="10"/>
    <string name="_N_" value="0"/>
    <string name="PREFIX" value="panel"/>
  </constants>
  <predefined-styles>
    <predefined-style title="dark" bg-color="ff202020"/>
  </predefined-styles>
  <actions>
    <connect title="hideB" src="PANEL_A" signal="MouseUpVoid" dest="PANEL_B" slot="CloseComponentVoid"/>
    <multi_connect title="fanout" signal="MouseDown" slot="SetText">
      <src name="PANEL_A"/><src name="PANEL_B"/>
      <dest name="row1"/><dest name="row2"/><dest name="row3"/>
    </multi_connect>
  </actions>
</rootnode>)";
} // namespace

class UIBuilderEndToEnd : public BuilderFixture
{
};

TEST_F(UIBuilderEndToEnd, BuildsTheFixtureIntoAWindowAndWiresIt)
{
    Register(12, "Level", 0.2f);
    Write("part.xml", kIncludedPart);
    mBuilder = std::make_unique<TestProgramBuilder>(mRoot.get());
    LogCapture log({"gui", "timing"});
    ASSERT_TRUE(Build(kMainDescription));

    juce::DocumentWindow window("fixture", juce::Colours::black, 0);
    window.setContentNonOwned(mRoot.get(), true);
    window.setVisible(true);
    Brivant::Testing::PumpMessageLoop(20);

    // Geometry from constants, styles, size keywords, offsets and the array's aliases.
    EXPECT_EQ(mRoot->getLocalBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    SmartComponent* a = Find("PANEL_A");
    SmartComponent* b = Find("PANEL_B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getBounds(), juce::Rectangle<int>(10, 10, 190, 80));
    EXPECT_EQ(a->mBackgroundColour, juce::Colour(0xff202020u));
    EXPECT_EQ(b->getBounds(), juce::Rectangle<int>(210, 10, 180, 80));
    EXPECT_EQ(Find("B_inner")->getBounds(), juce::Rectangle<int>(0, 0, 180, 40));
    EXPECT_EQ(Find("B_inner")->mText, "panel inner");
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Find("row" + std::to_string(n))->getBounds(), juce::Rectangle<int>(0, 100 + n * 20, 400, 20)) << n;
    SmartComponent* included = Find("included");
    ASSERT_NE(included, nullptr);
    EXPECT_EQ(included->getBounds(), juce::Rectangle<int>(0, 200, 200, 30));
    EXPECT_EQ(Find("inc_label")->getParentComponent(), included);
    EXPECT_NE(mBuilder->FindComponentListener("inc_connect"), reinterpret_cast<ISmartComponentListener*>(1));
    EXPECT_EQ(Find("View Component"), mRoot.get());

    // Press and release panel A: panel B hides and says so; the multi_connect fans out.
    Probe probe;
    ASSERT_TRUE(SignalConnector(b, &probe).Connect("IsNotVisible", "Void"));
    EXPECT_TRUE(b->isVisible());
    a->mouseDown(MakeMouseEvent(a));
    a->mouseUp(MakeMouseEvent(a));
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"void"}));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Find("row" + std::to_string(n))->mText, "PANEL_A");
    Find("inc_label")->mouseDown(MakeMouseEvent(Find("inc_label")));
    EXPECT_EQ(b->mText, "inc_label");

    // A parameter write with notification reaches the bound element once.
    auto* view = dynamic_cast<ProbeView*>(Find("probe"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParameterController().GetName(), "Level");
    view->notifications.clear();
    Descriptors::getInstance()->SetParameterValue(12, 0.9f, true);
    EXPECT_EQ(view->notifications, (std::vector<uint32_t>{12}));

    // View Component, PANEL_A, PANEL_B, B_inner, row1-3, included, inc_label, probe.
    EXPECT_EQ(log.Count("[XML] Parse file OK. (10 Components)"), 1);
    EXPECT_EQ(log.Count("[XML] (0) Add node 0:smartcomponent, attribute = PANEL_A"), 1);
    EXPECT_EQ(log.Count("[XML]     (1) Add node 0:label, attribute = B_inner"), 1);
    EXPECT_EQ(log.Count("[XML] Array - Duplicate node 3 times."), 1);
    window.setContentNonOwned(nullptr, false);
}

TEST_F(UIBuilderEndToEnd, ARegisteredBoundElementTakesItsDescriptor)
{
    Register(12, "Level", 0.55f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <cpumeter title="cpu" param="Level" x="0" y="0" w="63" h="20"/>
        <cpumeter title="byId" param="12" x="0" y="20" w="63" h="20"/>
      </components></rootnode>)"));
    auto* meter = dynamic_cast<Brivant::JuceBrivantLib::CpuMeter*>(Find("cpu"));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetParamIdFromIndex(0), 12u);
    EXPECT_EQ(dynamic_cast<Brivant::JuceBrivantLib::CpuMeter*>(Find("byId"))->GetParamIdFromIndex(0), 12u);
    Descriptors::getInstance()->SetParameterValue(12, 1.0f, true);
    EXPECT_EQ(meter->GetLevel(), 10);
}

struct FaultyDescription
{
    const char* what;
    const char* description;
    const char* expectedMessage; // the start of the exception text in the log line
};

inline void PrintTo(const FaultyDescription& c, std::ostream* os)
{
    *os << c.what;
}

class UIBuilderFaults : public BuilderFixture, public ::testing::WithParamInterface<FaultyDescription>
{
};

TEST_P(UIBuilderFaults, FailTheBuildWithTheirMessage)
{
    LogCapture log({"gui"});
    EXPECT_FALSE(Build(GetParam().description)) << GetParam().what;
    const std::string expected = std::string("[XML] Error on parse file ") + mFolder.Path().string() + "/main.xml : " +
                                 GetParam().expectedMessage;
    EXPECT_EQ(log.Count(expected), 1) << GetParam().what << "\nexpected: " << expected;
    // Nothing half-built stays attached to the root.
    EXPECT_EQ(mRoot->GetNumChildSmartComponents(), 0) << GetParam().what;
    EXPECT_EQ(mRoot->getNumChildComponents(), 0) << GetParam().what;
    EXPECT_EQ(mBuilder->GetComponents().size(), 1u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UIBuilderFaults,
    ::testing::Values(
        FaultyDescription{"missing components section", "<rootnode><constants/></rootnode>",
                          "Node (components) required not defined ("},
        FaultyDescription{"unknown tag",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><panel x="0">
                             </panel><label title="ok" x="0" y="0" w="1" h="1"><gizmo title="g"/></label></components></rootnode>)",
                          "Attribute (title) required not defined("},
        FaultyDescription{"unknown nested tag",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="ok" x="0" y="0" w="1" h="1">
                             <gizmo title="g"/></label></components></rootnode>)",
                          "[XML]     (1) Node not existing gizmo title = g(BuildComponentsNode::Line 1200)"},
        FaultyDescription{"duplicate title",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="twice" x="0" y="0" w="1" h="1"/>
                             <label title="twice" x="0" y="0" w="1" h="1"/></components></rootnode>)",
                          "Component twice already found.("},
        FaultyDescription{"overlapping constants",
                          R"(<rootnode><constants><double name="WIDTH" value="1"/><double name="W" value="2"/></constants>
                             <components x="0" y="0" w="10" h="10"/></rootnode>)",
                          "Constants already existing in map (substring or extrastring) : W("},
        FaultyDescription{"bad bounds",
                          R"(<rootnode><components x="0" y="0" w="300" h="10"><label title="wide" x="10" y="0" w="291" h="1"/>
                             </components></rootnode>)",
                          "Horizontal Bounds Failure: wide (x:10.000000,w:291.000000) Parent : MAIN_PANEL (w:300)\n("},
        FaultyDescription{"bad boolean",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="b" x="0" y="0" w="1" h="1" hide="true"/>
                             </components></rootnode>)",
                          "Invalid argument for attribute hide in node label: required 0 or 1("},
        FaultyDescription{"unknown style",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="s" predefined-style="none" x="0" y="0" w="1" h="1"/>
                             </components></rootnode>)",
                          "Style none not existing("},
        FaultyDescription{"group rule",
                          R"(<rootnode><constants><string name="_G_" value=""/></constants><components x="0" y="0" w="10" h="10">
                             <array title="a"><group><replace src="_G_" from="1" to="2"/></group><replace src="_G_"/>
                             <components/></array></components></rootnode>)",
                          "Group failed in array: as soon as there is a group, we cant have different children - move it "
                          "to a group wihtout replace(ReplaceNodeGetListOfAliasMap::Line 73)"},
        FaultyDescription{"multi_connect without sources",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="l" x="0" y="0" w="1" h="1"/></components>
                             <actions><multi_connect title="m" signal="MouseDown" slot="SetText"><dest name="l"/></multi_connect></actions></rootnode>)",
                          "[multi_connect] Missing sources or destinations("},
        FaultyDescription{"expression error",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="e" x="1+" y="0" w="1" h="1"/></components></rootnode>)",
                          "Unexpected end of expression 1+(factor::Line 107)"},
        FaultyDescription{"connection to a missing slot",
                          R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="l" x="0" y="0" w="1" h="1"/></components>
                             <actions><connect title="c" src="l" signal="MouseDown" dest="l" slot="Nope"/></actions></rootnode>)",
                          "Cannot connect signal MouseDown from component  (l) to slot Nope for component (l)("},
        FaultyDescription{"missing rootnode", "<RootNode/>", "Node (rootnode) required not defined ("},
        FaultyDescription{"malformed XML", "<rootnode><components>", "no element found at line 1, column 23 in "}));

// The builder's own errors name their source by its path in the tree and their line, wherever the
// tree was built.
TEST_F(UIBuilderEndToEnd, ErrorsNameTheirSourceInTheTree)
{
    Write("bare.xml", "<notroot/>");
    const std::string bare = (mFolder.Path() / "bare.xml").string();
    struct Case
    {
        const char* what;
        std::string description;
        std::string message;
    };
    const Case cases[] = {
        {"name registered twice",
         R"(<label title="twice" x="0" y="0" w="1" h="1"/><label title="twice" x="0" y="0" w="1" h="1"/>)",
         "Component twice already found."},
        {"no title", R"(<label x="0" y="0" w="1" h="1"/>)", "Attribute (title) required not defined"},
        {"no filename", R"(<xmlfile_component title="i"/>)", "Attribute (filename) required not defined"},
        {"included file without rootnode", R"(<xmlfile_component title="i" filename="bare.xml"/>)",
         "Node (rootnode in file " + bare + ") required not defined "},
    };
    const std::regex location(R"(\(uilib/uiengine/src/UIBuilder[A-Za-z]*\.cpp::Line [1-9][0-9]*\)\s*)");
    const std::string prefix = "[XML] Error on parse file " + (mFolder.Path() / "main.xml").string() + " : ";
    for (const Case& c : cases)
    {
        mBuilder.reset();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10">)" + c.description +
                           "</components></rootnode>"))
            << c.what;
        const std::vector<std::string> lines = log.Matching(prefix + c.message + "(");
        ASSERT_EQ(lines.size(), 1u) << c.what;
        const std::string& line = lines.front();
        EXPECT_TRUE(std::regex_match(line.substr(line.find(prefix) + prefix.size() + c.message.size()), location))
            << c.what << ": " << line;
    }
}

TEST_F(UIBuilderEndToEnd, AMissingFileFailsWithoutTouchingTheSearchList)
{
    mBuilder = std::make_unique<Brivant::Testing::TestUIBuilder>(mRoot.get());
    LogCapture log({"gui", "description"});
    EXPECT_FALSE(mBuilder->BuildUI((mFolder.Path() / "absent.xml").string(), ""));
    EXPECT_TRUE(log.Contains("[XML] File not existing " + (mFolder.Path() / "absent.xml").string()));
    EXPECT_FALSE(log.Contains("AddNewResourcesPath"));
}

TEST_F(UIBuilderEndToEnd, AnUnknownActionReservesItsNameAndFailsTheBuildAtTheEnd)
{
    LogCapture log({"gui", "timing"});
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10"><label title="l" x="0" y="0" w="1" h="1"/></components>
        <actions><whatever title="w"/><connect title="c" src="l" signal="MouseDown" dest="l" slot="SetText"/></actions></rootnode>)"));
    EXPECT_TRUE(log.Contains("[XML] Actions - Node not existing whatever"));
    EXPECT_NE(Find("l"), nullptr); // the UI itself was built
    EXPECT_TRUE(log.Contains("[XML] Parse file OK. (2 Components)"));
}

TEST_F(UIBuilderEndToEnd, IncludesAreGuardedAgainstCycles)
{
    Write("self.xml", R"(<rootnode><components><xmlfile_component title="again" filename="self.xml"/></components></rootnode>)");
    LogCapture log({"gui"});
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10"><xmlfile_component title="inc" filename="self.xml"/>
        </components></rootnode>)"));
    EXPECT_TRUE(log.Contains(" : Include cycle on file "));
}

namespace
{
/** levels labels, each inside the previous one and as large, named prefix0, prefix1 ...; inner in the last. */
std::string LabelChain(int levels, const std::string& prefix, const std::string& inner = "")
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<label title=\"" + prefix + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"PW\" h=\"PH\">";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += "</label>";
    return text;
}

std::string Components(const std::string& content)
{
    return "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"100\">" + content + "</components></rootnode>";
}
} // namespace

// Descriptions nested or spread beyond what a build can hold end in an error that names the file,
// before the parser or the builder recurses that deep and before the components fill the memory.
TEST_F(UIBuilderEndToEnd, HostileDescriptionsEndInAClearError)
{
    using Brivant::Testing::NestedXml;
    const std::string main = (mFolder.Path() / "main.xml").string();
    const std::string deep = Write("deep.xml", Components(NestedXml(40000, "<label title='d'>")));
    const std::string lower = Write("lower.xml", "<rootnode><components x=\"0\" y=\"0\" w=\"PW\" h=\"PH\">" +
                                                     LabelChain(200, "low") + "</components></rootnode>");
    std::string labels;
    for (int i = 0; i <= 100000; ++i)
        labels += "<label title=\"w" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>";
    const std::string wide = Write("wide.xml", Components(labels));
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "<label title=\"a_N_" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>";
    std::string million;
    for (int i = 0; i < 1000000; ++i)
        million += "<label title=\"m" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>";
    // The nesting is refused where the 257th level opens: after the root, the components and 255 labels.
    const auto nesting = [](std::size_t labelLength, const std::string& file) {
        return "elements nested deeper than 256 levels at line 1, column " + std::to_string(51 + 254 * labelLength) +
               " in " + file;
    };
    const std::string tooMany = "More than 100000 components in ";
    // The root and the components are 6 nodes, each label 6 more: the label that passes the bound of
    // nodes is refused where it begins, before a component is counted.
    const std::string pastTheNodes =
        "more than " + std::to_string(Brivant::kMaxXmlNodes) + " elements, attributes and texts at line 1, column " +
        std::to_string(51 + million.find("<label title=\"m" + std::to_string((Brivant::kMaxXmlNodes - 6) / 6) + "\"")) +
        " in ";
    struct Case
    {
        const char* what;
        std::string description;
        std::string message;
    };
    const Case cases[] = {
        {"20,000 levels", Components(NestedXml(20000, "<label title='c' x='0' y='0' w='PW' h='PH'>")),
         nesting(43, main)},
        {"100,000 levels", Components(NestedXml(100000, "<label title='c'>")), nesting(17, main)},
        {"an include 40,000 levels deep", Components("<xmlfile_component title=\"i\" filename=\"deep.xml\"/>"),
         nesting(17, deep)},
        {"400 levels through an include",
         Components(LabelChain(200, "up", "<xmlfile_component title=\"i\" filename=\"lower.xml\"/>")),
         "Components nested deeper than 256 levels in " + lower},
        {"a million labels", Components(million), pastTheNodes + main},
        {"an array of 10,000 copies of 20 labels",
         "<rootnode><constants><string name=\"_N_\" value=\"\"/></constants>"
         "<components x=\"0\" y=\"0\" w=\"100\" h=\"100\"><array title=\"a\">"
         "<replace src=\"_N_\" from=\"1\" to=\"10000\"/><components>" +
             twenty + "</components></array></components></rootnode>",
         tooMany + main},
        {"an include of 100,001 labels", Components("<xmlfile_component title=\"i\" filename=\"wide.xml\"/>"),
         tooMany + wide},
    };
    for (const Case& c : cases)
    {
        mBuilder.reset();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(c.description)) << c.what;
        EXPECT_TRUE(log.Contains("[XML] Error on parse file " + main + " : " + c.message)) << c.what;
        EXPECT_EQ(mRoot->GetNumChildSmartComponents(), 0) << c.what;
    }

    // As deep as one file may nest them, components build.
    mBuilder.reset();
    ASSERT_TRUE(Build(Components(LabelChain(254, "c"))));
    ASSERT_NE(Find("c253"), nullptr);
    EXPECT_EQ(Find("c253")->getWidth(), 100);
}

namespace
{
/** An array of count copies (alias alias) around content: components or actions, as tag says. */
std::string Array(const std::string& tag, const std::string& alias, int count, const std::string& content)
{
    return "<array title=\"" + alias + "\"><replace src=\"" + alias + "\" from=\"1\" to=\"" + std::to_string(count) +
           "\"/><" + tag + ">" + content + "</" + tag + "></array>";
}

/** description with the string constants _I_, _J_ and _K_ that the aliases of its arrays need. */
std::string WithAliases(std::string description)
{
    const std::string constants = "<constants><string name=\"_I_\" value=\"\"/><string name=\"_J_\" value=\"\"/>"
                                  "<string name=\"_K_\" value=\"\"/></constants>";
    return description.insert(description.rfind("</rootnode>"), constants);
}
} // namespace

// Includes and arrays, each within limits of its own, multiply: the build counts its work as a
// whole and ends in an error within the bound, before the time and memory run away.
TEST_F(UIBuilderEndToEnd, IncludeBombsAndNestedArraysEndInAClearError)
{
    // Each file includes the next one ten times, the last one empty: a million loads from 2 KB of files.
    constexpr int kLevels = 6;
    Write("bomb" + std::to_string(kLevels) + ".xml", "<rootnode><components/></rootnode>");
    for (int level = 0; level < kLevels; ++level)
    {
        std::string includes;
        for (int i = 0; i < 10; ++i)
            includes += "<xmlfile_component title=\"i\" filename=\"bomb" + std::to_string(level + 1) + ".xml\"/>";
        Write("bomb" + std::to_string(level) + ".xml", "<rootnode><components>" + includes + "</components></rootnode>");
    }
    // A file of 1 MiB, loaded by each copy of an array: read over and over, it is work too.
    Write("large.xml", "<rootnode><!--" + std::string(1 << 20, ' ') + "--><components/></rootnode>");
    const std::string main = (mFolder.Path() / "main.xml").string();
    const std::string tooMuch = "More than " + std::to_string(BuildWork::kMaxSteps) +
                                " steps of work (components, array copies, includes and parameters) in one build, at file ";
    // 100 elements each reading a family of 100,001 parameters from a description of a few hundred bytes.
    std::string families;
    for (int i = 0; i < 100; ++i)
        families += "<cpumeter title=\"m" + std::to_string(i) +
                    "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" multi-param=\"Osc PARAM_IDX Level\" param-idx-min=\"0\" "
                    "param-idx-max=\"100000\"/>";
    std::string familyDescription = Components(families);
    familyDescription.insert(familyDescription.rfind("</rootnode>"),
                             "<constants><string name=\"PARAM_IDX\" value=\"\"/></constants>");
    struct Case
    {
        const char* what;
        std::string description;
        std::string file; // where the error is met
    };
    const Case cases[] = {
        {"an include bomb", Components("<xmlfile_component title=\"b\" filename=\"bomb0.xml\"/>"),
         (mFolder.Path() / "bomb").string()},
        {"10,000 copies of an array of 10,000",
         WithAliases(Components(Array("components", "_I_", 10000, Array("components", "_J_", 10000, "")))), main},
        {"three levels of 10,000",
         WithAliases(Components(Array("components", "_I_", 10000,
                                      Array("components", "_J_", 10000, Array("components", "_K_", 10000, ""))))),
         main},
        {"1,000 copies of an array, each including 1 MiB",
         WithAliases(Components(Array("components", "_I_", 1000,
                                      "<xmlfile_component title=\"l\" filename=\"large.xml\"/>"))),
         main},
        {"actions arrays inside actions arrays",
         WithAliases("<rootnode><components x=\"0\" y=\"0\" w=\"1\" h=\"1\"/><actions>" +
                     Array("actions", "_I_", 10000, Array("actions", "_J_", 10000, "")) + "</actions></rootnode>"),
         main},
        {"100 elements of multi-param ranges of 100,001 parameters", familyDescription, main},
    };
    for (const Case& c : cases)
    {
        mBuilder.reset();
        LogCapture log;
        bool built = true;
        const long long growth = Brivant::Testing::PeakGrowthBytes([&] {
            Brivant::Testing::RunGuarded(c.what, [&] { built = Build(c.description); });
        });
        EXPECT_FALSE(built) << c.what;
        EXPECT_TRUE(log.Contains("[XML] Error on parse file " + main + " : " + tooMuch + c.file)) << c.what;
        EXPECT_EQ(mRoot->GetNumChildSmartComponents(), 0) << c.what;
        EXPECT_LT(growth, 16ll << 20) << c.what;
    }
}

// A description or an include that is no regular file, or far larger than any description, is
// refused by name at once: /dev/zero took memory without end, a fifo blocked the build.
TEST_F(UIBuilderEndToEnd, SpecialFilesAsDescriptionOrIncludeAreRefusedAtOnce)
{
    const std::string main = (mFolder.Path() / "main.xml").string();
    for (const auto& file : Brivant::Testing::MakeHostileFiles(mFolder.Path(), UIBuilder::kMaxDescriptionBytes, "64 MiB"))
    {
        const std::string included = (mFolder.Path() / file.relative).string();
        Brivant::Testing::RunGuarded(file.what, [&] {
            mBuilder.reset();
            LogCapture log;
            EXPECT_FALSE(Build(Components("<xmlfile_component title=\"i\" filename=\"" + file.relative + "\"/>")))
                << file.what;
            EXPECT_TRUE(log.Contains("[XML] Error on parse file " + main + " : " + file.refusal + included)) << file.what;

            mBuilder = MakeBuilder();
            EXPECT_FALSE(mBuilder->BuildUI(file.path, "")) << file.what;
            EXPECT_TRUE(log.Contains("[XML] Error on parse file " + file.path + " : " + file.refusal + file.path))
                << file.what;
            EXPECT_EQ(mRoot->GetNumChildSmartComponents(), 0) << file.what;
        });
    }
}

// An include's document goes once its part is built, so that including large files one after the
// other takes the memory of one; the styles it defines serve the rest of the build all the same.
TEST_F(UIBuilderEndToEnd, IncludedDocumentsGoOnceBuiltTheirStylesStay)
{
    Write("styles.xml", "<rootnode><predefined-styles><predefined-style title=\"wide\" x=\"0\" y=\"0\" w=\"77\" "
                        "h=\"5\" bg-color=\"ff123456\"/></predefined-styles><components/></rootnode>");
    Write("large.xml", "<rootnode><!--" + std::string(4 << 20, ' ') + "--><components/></rootnode>");
    std::string includes = "<xmlfile_component title=\"s\" filename=\"styles.xml\"/>";
    for (int i = 0; i < 30; ++i)
        includes += "<xmlfile_component title=\"l\" filename=\"large.xml\"/>";
    bool built = false;
    const long long growth = Brivant::Testing::PeakGrowthBytes([&] {
        built = Build(Components(includes + "<label title=\"styled\" predefined-style=\"wide\"/>"));
    });
    ASSERT_TRUE(built);
    ASSERT_NE(Find("styled"), nullptr);
    EXPECT_EQ(Find("styled")->getWidth(), 77);
    EXPECT_EQ(Find("styled")->mBackgroundColour, juce::Colour(0xff123456u));
    // Thirty files of 4 MiB each, kept till the end, took 120 MiB.
    EXPECT_LT(growth, 48ll << 20);
}

namespace
{
/** The processor time this thread has used, in seconds: what other programs on the machine leave alone. */
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/** count labels side by side, or in chains as deep as a description may nest them. */
std::string Tree(int count, bool deep)
{
    constexpr int kChain = 250;
    std::string content;
    if (!deep)
        for (int i = 0; i < count; ++i)
            content += "<label title=\"s" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>";
    else
        for (int chain = 0; chain * kChain < count; ++chain)
            content += LabelChain(kChain, "c" + std::to_string(chain) + "_");
    return Components(content);
}
} // namespace

// Each component costs the same to build and to delete however many siblings or ancestors it has:
// five times the components take about five times as long, never the square of it.
TEST_F(UIBuilderEndToEnd, BuildAndTeardownTimesGrowInProportionToTheComponents)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own bookkeeping decides the times";
#endif
    // Each round compares one large tree with five small ones built right before or after it, so
    // that both face the same load from other programs (processor time still follows the machine's
    // clock and memory, which the load moves); one round in proportion is enough.
    constexpr int kRounds = 8;
    constexpr int kSmall = 10000;
    constexpr int kTimes = 5;
    for (const bool deep : {false, true})
    {
        const std::string small = Write("small.xml", Tree(kSmall, deep));
        const std::string large = Write("large.xml", Tree(kSmall * kTimes, deep));
        // Build and teardown times of one tree.
        const auto measure = [](const std::string& path) -> std::pair<double, double> {
            auto root = std::make_unique<SmartComponent>("MAIN_PANEL");
            auto builder = std::make_unique<Brivant::Testing::TestUIBuilder>(root.get());
            const double start = ThreadSeconds();
            const bool built = builder->BuildUI(path, "");
            const double end = ThreadSeconds();
            builder.reset();
            root.reset();
            const double gone = ThreadSeconds();
            return {built ? end - start : -1.0, gone - end};
        };
        // Building within 10 times the cost of one small tree. Freeing memory depends more on the
        // rest of the machine: deleting siblings within 7 times (one search of the sibling list
        // per child goes beyond), chains, whose depth is bounded, within 10.
        const double buildBound = 2.0;
        const double teardownBound = deep ? 2.0 : 1.4;
        double buildRatio = 1e9;
        double teardownRatio = 1e9;
        for (int round = 0; round < kRounds && (buildRatio >= buildBound || teardownRatio >= teardownBound); ++round)
        {
            std::pair<double, double> smalls = {0.0, 0.0};
            std::pair<double, double> one;
            for (int step = 0; step <= kTimes; ++step)
                if (step == (round % 2 == 0 ? kTimes : 0))
                    one = measure(large);
                else
                {
                    const auto [build, teardown] = measure(small);
                    ASSERT_GT(build, 0.0);
                    smalls.first += build;
                    smalls.second += teardown;
                }
            ASSERT_GT(one.first, 0.0);
            buildRatio = std::min(buildRatio, one.first / smalls.first);
            teardownRatio = std::min(teardownRatio, one.second / smalls.second);
        }
        EXPECT_LT(buildRatio, buildBound) << (deep ? "chains" : "siblings");
        EXPECT_LT(teardownRatio, teardownBound) << (deep ? "chains" : "siblings");
    }
}
