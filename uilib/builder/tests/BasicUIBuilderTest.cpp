// The concrete builder over the whole library: its parameter resolution by name.
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "builder/BasicUIBuilder.h"
#include "uiengine/ParametersAttributes.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

// Swaps the fixture's builder for the concrete one so that names go through
// BasicUIBuilder::GetParameterId and the registry filled by the test.
class ParameterAttributesRead : public BuilderFixture
{
protected:
    /** The parameter attributes of the element xml, read with the concrete builder's resolver. */
    ParameterAttributes Read(const std::string& xml, bool strict = false)
    {
        // The builder is made on the first read and reused by later reads in the same test.
        if (!mBuilder)
            mBuilder = std::make_unique<BasicUIBuilder>(mRoot.get());
        // The context is a copy, so the strict flag and the PARAM_IDX macro set below apply to
        // this read and do not carry over to the next.
        BuildContext context = mBuilder->GetBuildContext();
        context.mStrictParameterNames = strict;
        context.mMacros["PARAM_IDX"] = "";
        XmlFragment element(xml);
        return ReadParametersAttributes(element.Root(), "comp", context);
    }
};

TEST_F(ParameterAttributesRead, Bindings)
{
    Register(12, "Cutoff");
    Register(20, "Osc 1 Level");
    Register(21, "Osc 2 Level");
    Register(22, "Osc 3 Level");
    Register(30, "Cutoff"); // same name again: the smaller id wins

    ParameterAttributes single = Read(R"(<k param="Cutoff"/>)");
    EXPECT_EQ(single.id, 12u);
    EXPECT_TRUE(single.ids.empty());
    // No parameter 57 is registered: a numeric text is taken as the id itself. A text that is
    // neither a number nor a known name gives kNoParameter, and throws only under strict names.
    EXPECT_EQ(Read(R"(<k param="57"/>)").id, 57u);
    EXPECT_EQ(Read(R"(<k param="abc"/>)").id, kNoParameter);
    EXPECT_EQ(ThrownMessage([&] { Read(R"(<k param="abc"/>)", true); }), "Param id not found abc");

    // The index runs from 1 to 3 with both ends included and replaces PARAM_IDX in the name.
    // Afterwards id is the first member's, 20, while name is the last one's.
    ParameterAttributes family = Read(R"(<k multi-param="Osc PARAM_IDX Level" param-idx-min="1" param-idx-max="3"/>)");
    EXPECT_EQ(family.ids, (std::vector<uint32_t>{20, 21, 22}));
    EXPECT_EQ(family.names, (std::vector<std::string>{"Osc 1 Level", "Osc 2 Level", "Osc 3 Level"}));
    EXPECT_EQ(family.id, 20u);
    EXPECT_EQ(family.name, "Osc 3 Level");
    // A minimum above the maximum yields no index at all, which is reported as a missing
    // parameter; leaving the bounds out is a different error.
    EXPECT_EQ(ThrownMessage([&] { Read(R"(<k multi-param="x" param-idx-min="3" param-idx-max="1"/>)"); }),
              "No parameter passed to component: comp");
    EXPECT_EQ(ThrownMessage([&] { Read(R"(<k multi-param="x"/>)"); }),
              "PARAM_MIN need to be defined as double when using multi-param");

    // Only given titles are collected, so names can be shorter than ids: two ids but one name
    // here. Positions in the two lists need not match.
    ParameterAttributes list = Read(R"(<k><multiple_params param="Cutoff" title="first"/><multiple_params param="Osc 2 Level"/></k>)");
    EXPECT_EQ(list.ids, (std::vector<uint32_t>{12, 21}));
    EXPECT_EQ(list.names, (std::vector<std::string>{"first"}));
    EXPECT_EQ(ThrownMessage([&] { Read(R"(<k><multiple_params/></k>)"); }), "Attribute (param) required not defined");

    // The flag is not a plain non-zero test: 2 reads as true, but -1 reads as false.
    EXPECT_TRUE(Read(R"(<k param="1" internal="2"/>)").internal);
    EXPECT_FALSE(Read(R"(<k param="1" internal="-1"/>)").internal);
    EXPECT_FALSE(Read(R"(<k param="1" param-tooltip="0"/>)").paramTooltip);
    // With both attributes present, param decides id, 12, and multi-param still fills ids; without
    // param, id would be 20.
    ParameterAttributes both = Read(R"(<k param="Cutoff" multi-param="Osc PARAM_IDX Level" param-idx-min="1" param-idx-max="2"/>)");
    EXPECT_EQ(both.id, 12u);
    EXPECT_EQ(both.ids, (std::vector<uint32_t>{20, 21}));
}
