#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "panelcontrols/XYParameterPin.h"

namespace
{
using Brivant::JuceBrivantLib::XYParameterPin;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::RecordingListener;
using Brivant::Testing::RecordingView;

/** A pin of size x size in a parent of width x height, bound to parameters 1 (x) and 2 (y). */
class Pins : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(1, "X", 0.5f);
        Register(2, "Y", 0.5f);
    }
    XYParameterPin& Make(int width, int height, int size = 10)
    {
        mParent = std::make_unique<SmartComponent>("editor");
        mParent->setSize(width, height);
        mPin = new XYParameterPin("pin", {1u, 2u}, &mGenerator);
        mPin->setSize(size, size);
        mParent->addAndMakeVisible(mPin);
        mParent->AddChildSmartComponent(mPin);
        return *mPin;
    }
    /** Presses the pin where it is and drags it so that its left edge goes to left and its top to top. */
    void DragTo(XYParameterPin& pin, int left, int top)
    {
        const int dx = left - pin.getX();
        const int dy = top - pin.getY();
        pin.mouseDown(MakeDragEvent(&pin, 2.0f, 2.0f, 0.0f, 0.0f));
        pin.mouseDrag(MakeDragEvent(&pin, 2.0f, 2.0f, static_cast<float>(dx), static_cast<float>(dy)));
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    std::unique_ptr<SmartComponent> mParent;
    XYParameterPin* mPin = nullptr;
};

TEST_F(Pins, ValuesPlaceThePinInItsParent)
{
    XYParameterPin& pin = Make(110, 60);
    const struct
    {
        float x, y;
        int left, top;
    } cases[] = {
        {0.5f, 0.5f, 50, 25}, {0.5f, 1.0f, 50, 0}, {0.5f, 0.0f, 50, 50}, {0.0f, 0.0f, 0, 50},
        {1.0f, 1.0f, 100, 0}, {0.33f, 0.33f, 33, 34}, // top = 50 - trunc(16.5)
    };
    for (const auto& c : cases)
    {
        Set(1, c.x);
        Set(2, c.y);
        EXPECT_EQ(pin.getPosition(), juce::Point<int>(c.left, c.top)) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(pin.GetX(), c.x);
        EXPECT_FLOAT_EQ(pin.GetY(), c.y);
    }
    Set(1, 0.5f);
    Set(2, 0.5f);
    mParent->setSize(210, 110);
    const int spanX = 210 - pin.getWidth();
    const int spanY = 110 - pin.getHeight();
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(spanX / 2, spanY - spanY / 2)) << "a resized parent moves the pin";
}

TEST_F(Pins, DraggingWritesBothValuesWithoutNotification)
{
    XYParameterPin& pin = Make(110, 60);
    std::vector<std::string> journal;
    RecordingView other(&mGenerator, {1u, 2u}, journal, "other");
    RecordingListener listener("editor");
    pin.AddListener(&listener);

    DragTo(pin, 75, 10);
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
    EXPECT_FLOAT_EQ(Value(2), 0.8f);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(75, 10));
    EXPECT_TRUE(journal.empty()) << "other views are not told";
    EXPECT_NE(std::find(listener.mJournal.begin(), listener.mJournal.end(), "drag pin"), listener.mJournal.end());
    EXPECT_NE(std::find(listener.mJournal.begin(), listener.mJournal.end(), "moved pin"), listener.mJournal.end());

    const struct
    {
        int left, top;
        float x, y;
    } beyond[] = {{-40, -40, 0.0f, 1.0f}, {400, 400, 1.0f, 0.0f}, {-1, 51, 0.0f, 0.0f}};
    for (const auto& c : beyond)
    {
        DragTo(pin, c.left, c.top);
        EXPECT_EQ(Value(1), c.x) << c.left;
        EXPECT_EQ(Value(2), c.y) << c.top;
    }
    pin.RemoveListener(&listener);
}

TEST_F(Pins, LimitsHoldTheLeftAndTopEdges)
{
    XYParameterPin& pin = Make(110, 110);
    EXPECT_EQ(pin.GetMinX(), XYParameterPin::kNoLimit);
    EXPECT_EQ(pin.GetMaxY(), XYParameterPin::kNoLimit);
    pin.SetMinX(20);
    pin.SetMaxX(40);
    DragTo(pin, 5, 50);
    EXPECT_EQ(pin.getX(), 20);
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    DragTo(pin, 90, 50);
    EXPECT_EQ(pin.getX(), 40);
    EXPECT_FLOAT_EQ(Value(1), 0.4f);

    pin.SetMinY(30);
    pin.SetMaxY(60);
    DragTo(pin, 30, 0);
    EXPECT_EQ(pin.getY(), 30);
    EXPECT_FLOAT_EQ(Value(2), 0.7f);
    DragTo(pin, 30, 100);
    EXPECT_FLOAT_EQ(Value(2), 0.4f);
    EXPECT_EQ(pin.getY(), 100 - static_cast<int>(Value(2) * 100.0f)) << "placed from the written value";

    const struct
    {
        int value;
        int stored;
    } setters[] = {{111, -1}, {-5, -1}, {110, 110}, {0, 0}};
    for (const auto& c : setters)
    {
        pin.SetMinX(c.value);
        pin.SetMaxY(c.value);
        EXPECT_EQ(pin.GetMinX(), c.stored) << c.value;
        EXPECT_EQ(pin.GetMaxY(), c.stored) << c.value;
    }
    mParent->setSize(110, 50);
    pin.SetMaxY(60);
    EXPECT_EQ(pin.GetMaxY(), -1) << "measured against the parent's height";
}

TEST_F(Pins, WithoutParentThePinStaysAtTheOriginAndLimitsDoNotFail)
{
    XYParameterPin pin("alone", {1u, 2u}, &mGenerator);
    pin.setBounds(30, 30, 10, 10);
    pin.SetMinX(500);
    pin.SetMaxX(-3);
    EXPECT_EQ(pin.GetMinX(), 500);
    EXPECT_EQ(pin.GetMaxX(), -1);
    pin.SetValues(0.25f, 0.75f);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(0, 0));
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    DragTo(pin, 20, 20);
    EXPECT_FLOAT_EQ(pin.GetX(), 0.25f) << "no parent: the values stay";
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(0, 0));
}

TEST_F(Pins, PinAsLargeAsItsParentStaysFinite)
{
    XYParameterPin& pin = Make(10, 10);
    DragTo(pin, 0, 0);
    EXPECT_EQ(Value(1), 0.0f);
    EXPECT_EQ(Value(2), 1.0f);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(0, 0));
}

TEST_F(Pins, EnterAndExitAreSilent)
{
    XYParameterPin& pin = Make(110, 60);
    RecordingListener listener("editor");
    pin.AddListener(&listener);
    LogCapture log({"gui_event"});
    pin.mouseEnter(MakeMouseEvent(&pin));
    pin.mouseExit(MakeMouseEvent(&pin));
    EXPECT_TRUE(listener.mJournal.empty());
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(pin.GetShouldSaveBounds());
    pin.RemoveListener(&listener);
}

class PinDescriptions : public BuilderFixture
{
};

TEST_F(PinDescriptions, TagBuildsAPinPlacedByItsValues)
{
    Register(1, "PX", 0.5f);
    Register(2, "PY", 1.0f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <smartcomponent title="curve" x="0" y="0" w="110" h="60">
          <xyparameterpin title="p1" x="0" y="0" w="10" h="10">
            <multiple_params param="PX"/><multiple_params param="PY"/></xyparameterpin>
        </smartcomponent></components></rootnode>)"));
    auto* pin = dynamic_cast<XYParameterPin*>(Find("p1"));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetXParamId(), 1u);
    EXPECT_EQ(pin->GetYParamId(), 2u);
    EXPECT_EQ(pin->mParent, Find("curve"));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(50, 0));
}

TEST_F(PinDescriptions, SingleParameterDrivesBothAxes)
{
    Register(1, "PX", 0.2f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <smartcomponent title="curve" x="0" y="0" w="110" h="110">
          <xyparameterpin title="p1" x="0" y="0" w="10" h="10" param="PX"/>
        </smartcomponent></components></rootnode>)"));
    auto* pin = dynamic_cast<XYParameterPin*>(Find("p1"));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetYParamId(), 1u);
    pin->SetValues(0.3f, 0.6f);
    EXPECT_FLOAT_EQ(Value(1), 0.6f);
}
} // namespace
