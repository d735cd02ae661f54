#include <gtest/gtest.h>

#include <climits>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "panelcontrols/ParamLabel.h"

namespace
{
using Brivant::JuceBrivantLib::ParamLabel;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

class ParamLabels : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Amount", 0.5f);
    }
    ParamLabel* BuildLabel(const std::string& attributes)
    {
        if (!Build(R"(<rootnode><constants><string name="UNIT" value="dB"/></constants><components x="0" y="0" w="300" h="200">
            <param-label title="l" x="0" y="0" w="60" h="20" param="Amount" )" + attributes + R"(/></components></rootnode>)"))
            return nullptr;
        return dynamic_cast<ParamLabel*>(Find("l"));
    }
};

TEST_F(ParamLabels, ShowsTheTruncatedWholeNumberAndTheUnit)
{
    const struct
    {
        const char* attributes;
        float value;
        const char* text;
    } cases[] = {
        {R"(min-val="0" max-val="100" unit="%")", 0.5f, "50 %"},
        {R"(min-val="0" max-val="100" unit="%")", 0.999f, "99 %"},
        {R"(min-val="0" max-val="100" unit="%")", 1.0f, "100 %"},
        {R"(min-val="-12" max-val="12")", 0.5f, "0 "},
        {R"(min-val="-12" max-val="12")", 0.25f, "-6 "},
        {R"(min-val="-12" max-val="12")", 0.01f, "-11 "},
        {R"(min-val="10" max-val="0")", 1.0f, "0 "},
        {R"(min-val="10" max-val="0")", 0.25f, "7 "},
        {R"(min-val="abc" max-val="8")", 0.5f, "4 "},
        {R"(min-val="0" max-val="100" unit="UNIT")", 0.5f, "50 dB"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        ParamLabel* label = BuildLabel(c.attributes);
        ASSERT_NE(label, nullptr) << c.attributes;
        Descriptors::getInstance()->SetParameterValue(1, c.value, true);
        EXPECT_EQ(label->mText, c.text) << c.attributes << " at " << c.value;
    }
}

TEST_F(ParamLabels, TextIsSetAtConstruction)
{
    ParamLabel label("l", {"Hz", 0, 1000}, &mGenerator, 1);
    EXPECT_EQ(label.mText, "500 Hz");
}

TEST_F(ParamLabels, BoundsFarApartDoNotOverflow)
{
    EXPECT_EQ(ParamLabel::ScaledValue(0.0f, INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(ParamLabel::ScaledValue(1.0f, INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(ParamLabel::ScaledValue(0.5f, INT_MIN, INT_MAX), 0);
    EXPECT_EQ(ParamLabel::ScaledValue(2.0f, 0, INT_MAX), INT_MAX);
}

TEST_F(ParamLabels, BoundsAreRequired)
{
    for (const char* missing : {"min-val", "max-val"})
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        const std::string attributes = std::string(missing) == "min-val" ? R"(max-val="1")" : R"(min-val="1")";
        EXPECT_EQ(BuildLabel(attributes), nullptr);
        EXPECT_TRUE(log.Contains(std::string("Attribute (") + missing + ") required not defined")) << missing;
    }
}
} // namespace
