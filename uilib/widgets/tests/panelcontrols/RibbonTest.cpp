#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "panelcontrols/Ribbon.h"

namespace
{
using Brivant::JuceBrivantLib::Ribbon;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::RecordingListener;

const juce::Colour kCursor(0xff00c000u);

/** A ribbon 200 pixels wide with a 20-pixel cursor, so R = 180, built from its description. */
class Ribbons : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Bend", 0.5f);
        mCursor = Brivant::Testing::WritePicture(mFolder, "cursor.png", Brivant::Testing::FilledPicture(20, 10, kCursor));
    }
    Ribbon* BuildRibbon(const std::string& image = "")
    {
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200"><ribbon title="r" x="0" y="0" w="200" h="30" param="Bend" image=")" +
                   (image.empty() ? mCursor : image) + R"("/></components></rootnode>)"))
            return nullptr;
        return dynamic_cast<Ribbon*>(Find("r"));
    }
    /** Presses at pressX and drags to toX (0 when there is no drag), then returns the value. */
    float Stroke(Ribbon& ribbon, int pressX, int toX, bool release = false)
    {
        const auto x = static_cast<float>(pressX);
        ribbon.mouseDown(MakeDragEvent(&ribbon, x, 5.0f, 0.0f, 0.0f));
        ribbon.mouseDrag(MakeDragEvent(&ribbon, x, 5.0f, static_cast<float>(toX - pressX), 0.0f));
        const float value = Value(1);
        if (release)
            ribbon.mouseUp(MakeDragEvent(&ribbon, x, 5.0f, static_cast<float>(toX - pressX), 0.0f));
        return value;
    }
    std::string mCursor;
};

TEST_F(Ribbons, DragBendsFromThePressPoint)
{
    Ribbon* ribbon = BuildRibbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->GetRange(), 180);
    const struct
    {
        int press, to;
        float value;
    } cases[] = {{0, 180, 1.0f}, {0, 400, 1.0f}, {180, 0, 0.0f}, {90, 0, 0.25f}, {90, 135, 0.625f}, {40, 40, 0.5f}, {90, -30, 0.25f}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(Stroke(*ribbon, c.press, c.to, true), c.value) << c.press << " -> " << c.to;
        EXPECT_FLOAT_EQ(Value(1), 0.5f) << "the release springs back";
    }
    ribbon->mouseDown(MakeDragEvent(ribbon, 150.0f, 5.0f, 0.0f, 0.0f));
    ribbon->mouseUp(MakeDragEvent(ribbon, 150.0f, 5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(1), 0.5f) << "a press without a move leaves 0.5";
}

TEST_F(Ribbons, CursorHidesAndThePressIsForgottenAfterASecond)
{
    Ribbon* ribbon = BuildRibbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_FLOAT_EQ(Stroke(*ribbon, 30, 60), (180.0f + 60.0f - 30.0f) / 360.0f);
    EXPECT_TRUE(ribbon->IsCursorShown());
    EXPECT_EQ(ribbon->getTimerInterval(), 1000);
    ribbon->timerCallback();
    EXPECT_FALSE(ribbon->IsCursorShown());
    EXPECT_FALSE(ribbon->isTimerRunning());
    EXPECT_EQ(ribbon->GetPressX(), -1);
    ribbon->mouseDrag(MakeDragEvent(ribbon, 30.0f, 5.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(Value(1), (180.0f + 60.0f - 90.0f) / 360.0f) << "measured from R / 2 now";
}

TEST_F(Ribbons, CursorIsDrawnAtTheValueForOneSecond)
{
    Ribbon* ribbon = BuildRibbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_TRUE(Brivant::Testing::Paint(*ribbon).getPixelAt(100, 15).isTransparent()) << "hidden until a change";
    const struct
    {
        float value;
        int left;
    } cases[] = {{0.6f, 126}, {0.5f, 90}, {0.0f, 0}, {1.0f, 180}, {0.1f, 0}};
    for (const auto& c : cases)
    {
        Descriptors::getInstance()->SetParameterValue(1, c.value, true);
        const juce::Image image = Brivant::Testing::Paint(*ribbon);
        EXPECT_EQ(image.getPixelAt(c.left, 29), kCursor) << c.value << ": stretched over the height";
        EXPECT_EQ(image.getPixelAt(c.left + 18, 1), kCursor) << c.value;
        if (c.left > 0)
        {
            EXPECT_TRUE(image.getPixelAt(c.left - 1, 15).isTransparent()) << c.value;
        }
        if (c.left + 20 < 200)
        {
            EXPECT_TRUE(image.getPixelAt(c.left + 20, 15).isTransparent()) << c.value;
        }
    }
    ribbon->timerCallback();
    EXPECT_TRUE(Brivant::Testing::Paint(*ribbon).getPixelAt(95, 15).isTransparent());
}

TEST_F(Ribbons, MouseIsNotReportedToListeners)
{
    Ribbon* ribbon = BuildRibbon();
    ASSERT_NE(ribbon, nullptr);
    RecordingListener listener("l");
    ribbon->AddListener(&listener);
    Stroke(*ribbon, 10, 50, true);
    EXPECT_TRUE(listener.mJournal.empty());
    ribbon->RemoveListener(&listener);
}

TEST_F(Ribbons, EmptyImageAndCursorAsWideAsTheStrip)
{
    Ribbon* ribbon = BuildRibbon(" ");
    ASSERT_EQ(ribbon, nullptr) << "a blank path names no picture";
    TearDown();
    SetUp();
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <ribbon title="r" x="0" y="0" w="200" h="30" param="Bend" image=""/>
        <ribbon title="full" x="0" y="40" w="20" h="30" param="Bend" image=")" + mCursor + R"("/></components></rootnode>)"));
    auto* bare = dynamic_cast<Ribbon*>(Find("r"));
    ASSERT_NE(bare, nullptr);
    EXPECT_FLOAT_EQ(Stroke(*bare, 100, 150, true), 0.625f) << "no picture: the whole width is the range";
    EXPECT_TRUE(Brivant::Testing::Paint(*bare).getPixelAt(100, 15).isTransparent());
    auto* full = dynamic_cast<Ribbon*>(Find("full"));
    ASSERT_NE(full, nullptr);
    Descriptors::getInstance()->SetParameterValue(1, 0.3f, false);
    EXPECT_FLOAT_EQ(Stroke(*full, 10, 15), 0.3f) << "no range: the drag changes nothing";
}

TEST_F(Ribbons, DescriptionFaults)
{
    const struct
    {
        std::string element;
        std::string message;
    } cases[] = {
        {R"(<ribbon title="r" x="0" y="0" w="200" h="30" param="Bend"/>)", "Attribute (image) required not defined"},
        {R"(<ribbon title="r" x="0" y="0" w="200" h="30" param="Bend" image="nowhere.png"/>)",
         "Can't find image nowhere.png for ribbon r(Create::Line"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">)" + c.element + "</components></rootnode>"));
        EXPECT_TRUE(log.Contains(c.message)) << c.element;
        EXPECT_EQ(mRoot->GetNumChildSmartComponents(), 0);
    }
}
} // namespace
