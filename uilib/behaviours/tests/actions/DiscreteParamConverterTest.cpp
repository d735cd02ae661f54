/*
 * Checks that a converter turns the current item of a discrete parameter into one signal, carrying
 * an int, a text, a colour or a text with an int. The fixture registers the parameters, Make
 * builds a converter from an XML string, and a probe connected to its signal writes down what
 * arrives. A test then writes a parameter value and compares the probe's record with the entry of
 * the item that value selects. Faulty descriptions are compared by the exception they raise, and
 * the last test runs a converter inside a complete interface description.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "actions/DiscreteParamConverter.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/** Slots of the four signal signatures that record what they receive. */
struct ConverterProbe : Slots
{
    // Each slot flattens its arguments to one string, so a single vector can hold the calls of all
    // signals; the pair "q" and 2 becomes "q/2". The lambdas capture this, so a probe must stay
    // where it was constructed.
    ConverterProbe()
    {
        RegisterSlot("Text", kSignalString, std::function<void(const std::string&)>([this](const std::string& t) { calls.push_back(t); }));
        RegisterSlot("Int", kSignalInt, std::function<void(int)>([this](int v) { calls.push_back(std::to_string(v)); }));
        RegisterSlot("TextInt", kSignalStringInt, std::function<void(const std::string&, int)>([this](const std::string& t, int v) {
                         calls.push_back(t + "/" + std::to_string(v));
                     }));
    }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so a test goes on
    // with an unconnected slot after reporting the failure.
    void Listen(DiscreteParamConverter& converter, const char* signal, const char* slot)
    {
        ASSERT_TRUE(SignalConnector(&converter, this).Connect(signal, slot)) << signal;
    }
    std::vector<std::string> calls;
};

/** Parameter 1 has four items, 2 three items, 3 none. */
class DiscreteConverterTest : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(1, "four", 0.0f, {"a", "b", "c", "d"});
        Register(2, "three", 0.0f, {"x", "y", "z"});
        Register(3, "plain", 0.0f);
        mContext.mGenerator = &mGenerator;
        // No name resolves to a parameter here, so the descriptions of this fixture give param as
        // a numeric id.
        mContext.mParameterResolver = [](const std::string&, const std::string&, bool&) { return kNoParameter; };
        // Lets a child say color="RED" and have ffff0000 emitted for it.
        mContext.mMacros["RED"] = "ffff0000";
    }

    // Both arguments are pasted into the element as raw XML. The XML tree lives only during this
    // call, so the converter must have read all it needs when Create returns. The caller owns the
    // result.
    std::unique_ptr<DiscreteParamConverter> Make(const std::string& attributes, const std::string& children = "")
    {
        XmlFragment fragment("<discrete_param_converter title=\"dpc\" " + attributes + ">" + children +
                             "</discrete_param_converter>");
        return std::unique_ptr<DiscreteParamConverter>(DiscreteParamConverter::Create(fragment.Root(), "dpc", mContext));
    }

    static void Write(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    BuildContext mContext;
};
} // namespace

TEST_F(DiscreteConverterTest, EachTypeEmitsTheEntryOfTheCurrentItem)
{
    // An int converter without children makes its own entries, one for each item, whose number is
    // the item's index.
    auto generated = Make(R"(param="1" type="int")");
    // The numbers are read the way std::stoi reads them: leading blanks are skipped and trailing
    // letters ignored, so " -7" gives -7 and "42abc" gives 42.
    auto numbers = Make(R"(param="2" type="int")", R"(<child int="10"/><child int=" -7"/><child int="42abc"/>)");
    auto texts = Make(R"(param="2" type="string")", R"(<child string="low"/><child string="mid"/><child string="high"/>)");
    // Colours leave the converter as text, which is why ColorChanged can be connected to the same
    // slot as StringChanged below.
    auto colours = Make(R"(param="2" type="color")", R"(<child color="ff2a2f39"/><child color="RED"/><child color="0"/>)");
    auto pairs = Make(R"(param="2" type="string_int")", R"(<child string="p" int="1"/><child string="q" int="2"/><child string="r" int="3"/>)");
    ConverterProbe probe;
    probe.Listen(*generated, "IntChanged", "Int");
    probe.Listen(*numbers, "IntChanged", "Int");
    probe.Listen(*texts, "StringChanged", "Text");
    probe.Listen(*colours, "ColorChanged", "Text");
    probe.Listen(*pairs, "StringIntChanged", "TextInt");
    ASSERT_EQ(generated->GetItems().size(), 4u);
    EXPECT_EQ(generated->GetItems()[3].mInt, 3);

    struct Case
    {
        uint32_t id;
        float value;
        std::vector<std::string> expected;
    };
    // The item is the value times the item count, truncated and held at the last item: 0.6 * 4 =
    // 2.4 gives item 2, and 1.0 * 3 = 3 gives item 2 of three. The rows run in order on the same
    // live converters, so the repeated 0.0 row depends on the one before it.
    const Case cases[] = {
        {1, 1.0f, {"3"}},                        // the last item
        {1, 0.0f, {"0"}},
        {1, 0.6f, {"2"}},                        // 2.4 truncated
        {2, 0.5f, {"-7", "mid", "ffff0000", "q/2"}}, // 1.5 truncated
        {2, 0.0f, {"10", "low", "ff2a2f39", "p/1"}},
        {2, 0.0f, {"10", "low", "ff2a2f39", "p/1"}}, // the same item notified again emits again
        {2, 1.0f, {"42", "high", "0", "r/3"}},
        {2, -0.2f, {"10", "low", "ff2a2f39", "p/1"}}, // -0.6 truncates to item 0
        {2, -0.4f, {}},                               // -1.2: below the first item, nothing
    };
    for (const Case& c : cases)
    {
        probe.calls.clear();
        Write(c.id, c.value);
        // Views hear a change in the order of their addresses, which the heap does not fix.
        std::vector<std::string> calls = probe.calls;
        std::vector<std::string> expected = c.expected;
        // Sorting drops the order but keeps duplicates, so a converter that emitted twice would
        // still fail the comparison.
        std::sort(calls.begin(), calls.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(calls, expected) << c.id << " " << c.value;
    }

    // Only the converter's own signal is emitted, although all four are registered.
    int type = -1;
    EXPECT_TRUE(texts->GetType("IntChanged", type));
    EXPECT_EQ(type, kSignalInt);
    // Puts parameter 2 on its last item first; the calls this causes are then cleared, so that
    // only the direct notification below is recorded. That notification passes just the id, and
    // the converter looks up the value itself.
    Write(2, 1.0f);
    probe.calls.clear();
    texts->OnParameterChanged(2);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"high"}));
}

TEST_F(DiscreteConverterTest, DescriptionErrors)
{
    struct Case
    {
        const char* attributes;
        const char* children;
        std::string message;
    };
    // Type names are case sensitive, hence the refusal of "String". A child lacking an attribute
    // is reported ahead of a wrong child count: the string_int row has one child for four items,
    // yet the message names the missing int. Without children only an int converter can be built;
    // a string converter counts 0 values.
    const Case cases[] = {
        {R"(type="int")", "", "No parameter passed to component: dpc"},
        {R"(param="1")", "", "Attribute (type) required not defined"},
        {R"(param="1" type="String")", "", "[DISCRETE PARAM CONVERTER] Unknown type String"},
        {R"(param="1" type="string")", R"(<item string="a"/>)", "[DISCRETE PARAM CONVERTER] Unknown node item"},
        {R"(param="1" type="string")", R"(<multiple_params param="1"/>)", "[DISCRETE PARAM CONVERTER] Unknown node multiple_params"},
        {R"(param="1" type="string_int")", R"(<child string="a"/>)", "Attribute (int) required not defined"},
        {R"(param="1" type="color")", R"(<child string="a"/>)", "Attribute (color) required not defined"},
        {R"(param="1" type="string")", R"(<child string="a"/><child string="b"/><child string="c"/>)",
         "IViewControlled - The parameter four(attached to None) have 4 discrete values but this not match to the component nb values (3)"},
        {R"(param="1" type="string")", "",
         "IViewControlled - The parameter four(attached to None) have 4 discrete values but this not match to the component nb values (0)"},
        {R"(param="3" type="int")", "",
         "IViewControlled - The parameter plain(attached to None) should be discrete but isn't, maybe you forgot to assign an item list for this parameter."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Make(c.attributes, c.children); }), c.message) << c.attributes << c.children;

    // Three children match the three items of parameter 2, so the count check cannot be what
    // throws. "white" is neither a macro nor a hexadecimal number.
    EXPECT_THROW(Make(R"(param="2" type="color")", R"(<child color="white"/><child color="0"/><child color="0"/>)"),
                 std::invalid_argument);
    EXPECT_THROW(Make(R"(param="2" type="int")", R"(<child int="x"/><child int="1"/><child int="2"/>)"), std::invalid_argument);
    // The number is well formed but does not fit an int, which gives a different exception type
    // from the unreadable "x" above.
    EXPECT_THROW(Make(R"(param="2" type="int")", R"(<child int="99999999999"/><child int="1"/><child int="2"/>)"),
                 std::out_of_range);
}

class DiscreteConverterDescription : public BuilderFixture
{
};

TEST_F(DiscreteConverterDescription, EmitsTheCurrentItemOnceTheInterfaceIsBuilt)
{
    // The parameter must exist before Build, because the description refers to it by its name. 0.5
    // * 3 = 1.5 selects item 1, "slow".
    Register(7, "mode", 0.5f, {"off", "slow", "fast"});
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100"><label title="L" x="0" y="0" w="10" h="10"/></components>
        <actions>
          <discrete_param_converter title="conv" param="mode" type="string">
            <child string="is off"/><child string="is slow"/><child string="is fast"/>
          </discrete_param_converter>
          <connect title="c" src="conv" signal="StringChanged" dest="L" slot="SetText"/>
        </actions></rootnode>)"));
    // No value has been written since Build, so this text can only come from an emission made once
    // the connection to the label was in place.
    EXPECT_EQ(Find("L")->mText, "is slow");
    Descriptors::getInstance()->SetParameterValue(7, 1.0f, true);
    EXPECT_EQ(Find("L")->mText, "is fast");
}
