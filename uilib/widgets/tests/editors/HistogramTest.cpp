/*
 * Drives a bar editor through its slots, mouse handlers and timer callback and compares the
 * parameters with the bars shown. A tool slot selects what press and drag do, a restriction slot
 * locks bars against the mouse, and preset slots fill the bars at once. Parameter value and bar
 * value differ when a shift is set, so the tests read the first with Value and the second with
 * GetBarValues. Bars are indexed from 0, while harmonics and parameter names count from 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "uiengine_testsupport/SlotCall.h"
#include "editors/Histogram.h"

namespace
{
using Brivant::JuceBrivantLib::Histogram;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::ThrownMessage;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

/** Parameters 200 ... 215 named H1 ... H16, all at 0. */
class Histograms : public Brivant::Testing::BuilderFixture
{
protected:
    // Sixteen parameters are registered for every test, and Make passes on as many as the test
    // needs. Histograms made in one test therefore work on the same parameters.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t i = 0; i < 16; ++i)
        {
            Register(200 + i, "H" + std::to_string(i + 1), 0.0f);
            mIds.push_back(200 + i);
        }
    }

    /** A histogram over the first count parameters, 10 pixels per bar and 100 pixels high. */
    std::unique_ptr<Histogram> Make(int count = 8, bool isSigned = false, float shift = 0.0f)
    {
        std::vector<uint32_t> ids(mIds.begin(), mIds.begin() + count);
        auto histogram = std::make_unique<Histogram>("histogram", &mGenerator, ids, count, isSigned, shift);
        // At this size x / 10 is the bar index and 1 - y / 100 the value, so pixel positions in
        // the tests can be read off directly.
        histogram->setSize(10 * count, 100);
        return histogram;
    }

    static void Press(Histogram& h, int x, int y, juce::ModifierKeys mods = kLeft)
    {
        h.mouseDown(MakeDragEvent(&h, static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f, mods));
    }
    // The event has its press position at (0, 0), so the offset equals the target position. x and
    // y here are absolute component coordinates, not a distance from the last Press.
    static void DragTo(Histogram& h, int x, int y, juce::ModifierKeys mods = kLeft)
    {
        h.mouseDrag(MakeDragEvent(&h, 0.0f, 0.0f, static_cast<float>(x), static_cast<float>(y), mods));
    }
    static void Release(Histogram& h) { h.mouseUp(MakeDragEvent(&h, 0.0f, 0.0f, 0.0f, 0.0f)); }

    // A negative argument selects the slot without parameters, so a negative number can't be
    // passed to an integer slot. A failed assertion leaves this helper but not the calling test.
    static void Call(Histogram& h, const std::string& slot, int argument = -1)
    {
        if (argument < 0)
            ASSERT_TRUE(Brivant::Testing::CallVoidSlot(h, slot)) << slot;
        else
            ASSERT_TRUE(Brivant::Testing::CallIntSlot(h, slot, argument)) << slot;
    }

    std::vector<uint32_t> mIds;
};

TEST_F(Histograms, DescriptionsAndTheCountCheck)
{
    // Both values are set before the widgets exist, so the bars checked below must have been
    // filled during construction.
    Descriptors::getInstance()->SetParameterValue(200, 0.25f, false);
    Descriptors::getInstance()->SetParameterValue(201, 0.75f, false);
    std::string sixteenParams;
    for (int k = 1; k <= 16; ++k)
        sixteenParams += "<multiple_params param=\"H" + std::to_string(k) + "\"/>";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="160" h="100">
        <histogram title="sixteen" x="0" y="0" w="160" h="100" signed="true" shift="0.5">)" + sixteenParams +
                      R"(</histogram>
        <histogram title="signed" x="0" y="0" w="20" h="100" bars-count="2" signed=" 1">
          <multiple_params param="H1"/><multiple_params param="H2"/></histogram>
        </components></rootnode>)"));
    auto* sixteen = dynamic_cast<Histogram*>(Find("sixteen"));
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->GetBarsCount(), 16);
    // The text "true" leaves the flag off, while " 1" with its leading blank turns it on for the
    // second histogram.
    EXPECT_FALSE(sixteen->IsSigned()) << "only text read as the number 1 sets the flag";
    EXPECT_FLOAT_EQ(sixteen->GetShift(), 0.5f);
    auto* isSigned = dynamic_cast<Histogram*>(Find("signed"));
    ASSERT_NE(isSigned, nullptr);
    EXPECT_TRUE(isSigned->IsSigned());
    EXPECT_EQ(isSigned->GetBarValues(), (std::vector<float>{0.25f, 0.75f})) << "the values it was built with";
    // A bar shows the parameter minus the shift, wrapped into 0 to 1: 0.25 - 0.5 becomes 0.75, and
    // the untouched parameter at 0 becomes 0.5.
    EXPECT_EQ(sixteen->GetBarValues()[0], 0.75f) << "shown through the shift";
    EXPECT_EQ(sixteen->GetBarValues()[2], 0.5f);

    std::vector<uint32_t> eight(mIds.begin(), mIds.begin() + 8);
    EXPECT_EQ(ThrownMessage([&] { Histogram("h", &mGenerator, eight, 16, false, 0.0f); }),
              "Histogram: The number of bars is different from the number of parameters");
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="160" h="100">
        <histogram title="eight" x="0" y="0" w="80" h="100">)" + sixteenParams.substr(0, sixteenParams.size() / 2) +
                       "</histogram></components></rootnode>"));
    // The shift must be a finite float. 1e39 is a valid number and would fit a double, but it
    // exceeds the largest float of about 3.4e38.
    for (const char* shift : {"half", "nan", "inf", "-inf", "1e39"})
        EXPECT_FALSE(Build(std::string(R"(<rootnode><components x="0" y="0" w="160" h="100">
            <histogram title="bad" x="0" y="0" w="10" h="100" param="H1" bars-count="1" shift=")") +
                           shift + R"("/></components></rootnode>)"))
            << shift;
}

TEST_F(Histograms, PointerMappingClampsToTheEdges)
{
    auto h = Make();
    EXPECT_EQ(h->MapPointer(0, 0), std::make_pair(0, 1.0f));
    // x = 80 divided by the bar width of 10 would be index 8, one past the end, so the index is
    // limited to 7.
    EXPECT_EQ(h->MapPointer(80, 100), std::make_pair(7, 0.0f)) << "x = W hits the last bar";
    EXPECT_EQ(h->MapPointer(-30, 250), std::make_pair(0, 0.0f));
    EXPECT_EQ(h->MapPointer(500, -40), std::make_pair(7, 1.0f));
    // x = 25 falls in bar 2, and y = 70 counts from the top, which leaves 0.3.
    EXPECT_EQ(h->MapPointer(25, 70), std::make_pair(2, 0.3f));

    Press(*h, 35, 0);
    EXPECT_FLOAT_EQ(Value(203), 1.0f);
    DragTo(*h, 45, 100);
    EXPECT_FLOAT_EQ(Value(204), 0.0f);
    // Far outside the component the drag still writes: x is limited to the last bar and y to the
    // value 1.
    DragTo(*h, 200, -50);
    Release(*h);
    EXPECT_FLOAT_EQ(Value(207), 1.0f);
    EXPECT_FLOAT_EQ(h->GetBarValues()[7], 1.0f) << "the bar follows the silent write";
}

TEST_F(Histograms, LineToolInterpolatesInBothDirections)
{
    for (const bool reverse : {false, true})
    {
        auto h = Make();
        // Tool 1 draws a straight line from the pressed bar to the bar under the pointer.
        Call(*h, "SwitchTool", 1);
        // Bar 2 (index 1) at 0.2 to bar 6 (index 5) at 1.0, or back.
        if (!reverse)
        {
            // The press gives bar 1 the value 0.2 and the drag gives bar 5 the value 1.0. Four
            // steps lie between them, so each bar adds 0.8 / 4 = 0.2, and bars outside the line
            // stay at 0.
            Press(*h, 15, 80);
            DragTo(*h, 55, 0);
        }
        else
        {
            Press(*h, 55, 0);
            DragTo(*h, 15, 80);
        }
        Release(*h);
        const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f, 0.0f};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(Value(200 + i), expected[i], 1e-5f) << "bar " << i << (reverse ? " reversed" : "");
    }
}

TEST_F(Histograms, EraseReturnsToTheEmptyValue)
{
    for (const bool isSigned : {false, true})
    {
        auto h = Make(8, isSigned);
        // The sawtooth preset sets harmonic k to 1 / k, so the bars to be erased are filled first
        // and bar 3 holds 1 / 4 as the untouched neighbour.
        Call(*h, "SawtoothHarmonics");
        Call(*h, "SwitchTool", 2);
        // The erase tool ignores the height of the pointer. The drag jumps from bar 0 to bar 2,
        // and bar 1 in between is erased too.
        Press(*h, 5, 50);
        DragTo(*h, 25, 10);
        Release(*h);
        // Empty means the middle, 0.5, for signed bars and the bottom, 0, for the others.
        const float empty = isSigned ? 0.5f : 0.0f;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Value(200 + i), empty) << i;
        EXPECT_FLOAT_EQ(Value(203), 0.25f);
    }
}

TEST_F(Histograms, ScaleToolMultipliesAnUnclampedReference)
{
    auto h = Make(3);
    Descriptors::getInstance()->SetParameterValue(200, 0.5f, true);
    Descriptors::getInstance()->SetParameterValue(201, 0.9f, true);
    // Tool 3 scales all bars together. Each drag event multiplies by 1 plus the upward movement
    // since the previous event divided by the height, so 10 of 100 pixels give the factor 1.1.
    Call(*h, "SwitchTool", 3);
    Press(*h, 5, 50);
    DragTo(*h, 5, 40); // up by H / 10
    EXPECT_NEAR(Value(200), 0.55f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(201), 0.99f);
    EXPECT_FLOAT_EQ(Value(202), 0.0f) << "empty bars stay empty";
    DragTo(*h, 5, 30);
    EXPECT_NEAR(Value(200), 0.55f * 1.1f, 1e-5f) << "factors multiply";
    EXPECT_FLOAT_EQ(Value(201), 1.0f);
    // The reference keeps 0.99 * 1.1 = 1.089 while the parameter stops at 1. Without it, bars that
    // reach the top would lose their proportion to the others.
    EXPECT_NEAR(h->GetScaleReference()[1], 0.99f * 1.1f, 1e-5f);
    // Moving down 3 pixels gives 1.089 * 0.97 = 1.056, still above 1. The next 10 pixels give
    // 1.056 * 0.9 = 0.951, and the parameter leaves the limit.
    DragTo(*h, 5, 33); // shrinks by 3 %: the reference is still above 1
    EXPECT_FLOAT_EQ(Value(201), 1.0f);
    DragTo(*h, 5, 43);
    EXPECT_LT(Value(201), 1.0f);
    Release(*h);

    auto s = Make(2, true);
    Descriptors::getInstance()->SetParameterValue(200, 0.8f, true);
    Descriptors::getInstance()->SetParameterValue(201, 0.5f, true);
    Call(*s, "SwitchTool", 3);
    Press(*s, 5, 50);
    DragTo(*s, 5, 40);
    // The stored value itself is scaled, 0.8 * 1.1 = 0.88, not its distance from the middle, which
    // would give 0.83.
    EXPECT_NEAR(Value(200), 0.88f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(201), 0.5f) << "a bar at the empty 0.5 stays";
}

TEST_F(Histograms, AutomaticToolFollowsTheModifiers)
{
    auto h = Make();
    Call(*h, "SineHarmonics");
    // Tool 4 chooses the action from the mouse button and modifier keys of the event.
    Call(*h, "SwitchTool", 4);
    const juce::ModifierKeys rightShiftAlt(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier |
                                           juce::ModifierKeys::altModifier);
    // Shift and Alt are held as well, which shows that the right button takes precedence over the
    // line they would select.
    Press(*h, 5, 50, rightShiftAlt);
    Release(*h);
    EXPECT_FLOAT_EQ(Value(200), 0.0f) << "right button erases";

    const juce::ModifierKeys shiftAlt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier |
                                      juce::ModifierKeys::altModifier);
    Press(*h, 5, 100, shiftAlt);
    // The line runs from 0 at bar 0 to 1 at bar 2, so bar 1 receives the midpoint 0.5.
    DragTo(*h, 25, 0, shiftAlt);
    Release(*h);
    EXPECT_NEAR(Value(201), 0.5f, 1e-5f) << "Shift with Alt draws a line";

    Press(*h, 75, 30);
    Release(*h);
    EXPECT_NEAR(Value(207), 0.7f, 1e-5f) << "no modifier draws";

    Call(*h, "SwitchTool", 9);
    Press(*h, 75, 90);
    Release(*h);
    EXPECT_NEAR(Value(207), 0.7f, 1e-5f) << "an unknown tool changes nothing";
}

TEST_F(Histograms, RestrictionsLockBarsForTheMouseOnly)
{
    auto h = Make(16);
    // The lists hold harmonics counted from 1: odd ones for code 1, even ones for 2, powers of two
    // for 3, and three times a power of two for 4. An empty list stands for no lock, which applies
    // to 0 and to the unknown code 7.
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {1, {1, 3, 5, 7, 9, 11, 13, 15}}, {2, {2, 4, 6, 8, 10, 12, 14, 16}}, {3, {1, 2, 4, 8, 16}}, {4, {3, 6, 12}},
        {0, {}},                          {7, {}}};
    for (const auto& [code, editable] : cases)
    {
        Call(*h, "SwitchRestriction", code);
        for (int k = 1; k <= 16; ++k)
        {
            const bool expectedEditable =
                editable.empty() || std::find(editable.begin(), editable.end(), k) != editable.end();
            EXPECT_EQ(h->IsBarLocked(k - 1), !expectedEditable) << "restriction " << code << " harmonic " << k;
        }
    }
    Call(*h, "SwitchRestriction", 4);
    // Under restriction 4 this press hits harmonic 1, which is locked, and the next one hits
    // harmonic 3, which is editable.
    Press(*h, 0, 0);
    Press(*h, 25, 0);
    Release(*h);
    EXPECT_FLOAT_EQ(Value(200), 0.0f);
    EXPECT_FLOAT_EQ(Value(202), 1.0f);
    Call(*h, "SawtoothHarmonics");
    EXPECT_FLOAT_EQ(Value(200), 1.0f) << "presets ignore the locks";
}

TEST_F(Histograms, PresetsFillTheBars)
{
    auto h = Make();
    Call(*h, "TriangleHarmonics");
    // Odd harmonics k get 1 / k squared and even ones 0.
    const float triangle[] = {1.0f, 0.0f, 1.0f / 9.0f, 0.0f, 1.0f / 25.0f, 0.0f, 1.0f / 49.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(Value(200 + i), triangle[i]) << i;
        EXPECT_FLOAT_EQ(h->GetBarValues()[static_cast<size_t>(i)], triangle[i]) << i;
    }
    Call(*h, "TrianglePhases");
    // The value 0.5 falls on harmonics 3 and 7, every second odd one.
    const float phases[] = {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(Value(200 + i), phases[i]) << i;
    Call(*h, "SquareHarmonics");
    // The square preset uses 1 / k for odd harmonics and 0 for even ones.
    EXPECT_FLOAT_EQ(Value(202), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value(203), 0.0f);

    auto s = Make(2, true);
    Call(*s, "Reset");
    EXPECT_EQ(s->GetBarValues(), (std::vector<float>{0.0f, 0.0f})) << "reset writes 0 even when signed";
    auto one = Make(1);
    Call(*one, "SineHarmonics");
    EXPECT_FLOAT_EQ(Value(200), 1.0f);
}

TEST_F(Histograms, ShiftOffsetsBothDirections)
{
    auto h = Make(2, false, 0.5f);
    // The pointer asks for a bar of 0.3, and the parameter receives 0.3 + 0.5 = 0.8. Reading back
    // subtracts the shift again.
    Press(*h, 5, 70);
    Release(*h);
    EXPECT_NEAR(Value(200), 0.8f, 1e-5f);
    EXPECT_NEAR(h->GetBarValues()[0], 0.3f, 1e-5f);

    // A parameter at 0.5 wraps to 0: full after a high bar, empty otherwise.
    Descriptors::getInstance()->SetParameterValue(200, 0.5f, true);
    // With the shift at 0.5 a parameter of 0.5 may mean either end of the bar, so its earlier
    // state decides. Bar 0 comes from parameter 0.8 and shows full; bar 1 comes from parameter 0
    // and shows empty.
    EXPECT_FLOAT_EQ(h->GetBarValues()[0], 1.0f);
    Descriptors::getInstance()->SetParameterValue(201, 0.5f, true);
    EXPECT_FLOAT_EQ(h->GetBarValues()[1], 0.0f);
    Descriptors::getInstance()->SetParameterValue(201, 0.75f, true);
    EXPECT_FLOAT_EQ(h->GetBarValues()[1], 0.25f);
}

TEST_F(Histograms, AnimationGrowsTheBarsBackInElevenTicks)
{
    auto h = Make(4);
    Call(*h, "SawtoothHarmonics");
    // The copy is taken before the animation, because starting it sets the bars to empty while the
    // parameters keep their values.
    const std::vector<float> values = h->GetBarValues();
    Brivant::Testing::SlotProbe probe;
    probe.Listen(*h, "AnimationTriggered", "Void");

    Call(*h, "Animate");
    Call(*h, "Animate");
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"void"})) << "a running animation is not restarted";
    EXPECT_EQ(h->GetBarValues(), std::vector<float>(4, 0.0f));
    EXPECT_TRUE(h->isTimerRunning());

    int ticks = 0;
    // The callback is called by hand, so the test doesn't wait for real time. The bound of 50 ends
    // the loop if the timer never stops.
    while (h->isTimerRunning() && ticks < 50)
    {
        h->timerCallback();
        ++ticks;
        if (ticks == 5)
        {
            // The first tick uses step 0, so the fifth uses step 4 of 10. The expected number
            // equals 8 * 0.4^4 = 0.2048 for a target of 1, and the eleventh tick reaches step 10
            // and the exact target.
            EXPECT_FLOAT_EQ(h->GetBarValues()[0], 0.2048f) << "the fifth tick eases with step 4";
        }
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(h->GetBarValues(), values);
}

TEST_F(Histograms, ParameterChangeRestartsTheWholeAnimation)
{
    auto h = Make(2);
    Call(*h, "SineHarmonics");
    Descriptors::getInstance()->SetParameterValue(201, 0.5f, true);
    Call(*h, "Animate");
    // Seven ticks carry the first bar past half its height, so the fall back to 0 after the
    // restart is clearly visible.
    for (int i = 0; i < 7; ++i)
        h->timerCallback();
    EXPECT_GT(h->GetBarValues()[0], 0.5f);
    Descriptors::getInstance()->SetParameterValue(201, 1.0f, true);
    // A change to one parameter updates its target and sets the common step back to 0, which
    // restarts the unchanged bar as well.
    EXPECT_EQ(h->GetAnimationStep(), 0);
    EXPECT_FLOAT_EQ(h->GetAnimationTargets()[1], 1.0f);
    h->timerCallback();
    EXPECT_FLOAT_EQ(h->GetBarValues()[0], 0.0f) << "every bar starts again from empty";

    auto s = Make(1, true);
    Descriptors::getInstance()->SetParameterValue(200, 0.1f, true);
    Call(*s, "Animate");
    // A signed bar starts the animation at its empty value 0.5, so a target of 0.1 makes it move
    // downwards.
    EXPECT_FLOAT_EQ(s->GetBarValues()[0], 0.5f);
    while (s->isTimerRunning())
        s->timerCallback();
    EXPECT_FLOAT_EQ(s->GetBarValues()[0], 0.1f) << "a signed bar sinks to its target";
}

TEST_F(Histograms, DrawingShowsLockedBarsAtHalfAlpha)
{
    auto h = Make(2);
    h->mForegroundColour = juce::Colours::white;
    h->mBackgroundColour = juce::Colours::black;
    // Restriction 1 leaves odd harmonics editable, so the bar at index 1, harmonic 2, is the
    // locked one.
    Call(*h, "SwitchRestriction", 1);
    Call(*h, "SineHarmonics");
    // The sine preset leaves the second bar at 0. It is raised through its parameter, which the
    // lock does not prevent, so that there is something to draw.
    Descriptors::getInstance()->SetParameterValue(201, 1.0f, true);
    juce::Image image(juce::Image::ARGB, 20, 100, true);
    {
        // The inner scope ends the Graphics object before the pixels are read, so any pending
        // drawing has reached the image.
        juce::Graphics g(image);
        h->DrawComponent(g);
    }
    EXPECT_EQ(image.getPixelAt(5, 50).getRed(), 255) << "editable bar in full colour";
    // Half of 255 alone would be about 128. The remaining 12 or so come from the column that shows
    // through the half transparent bar.
    EXPECT_NEAR(image.getPixelAt(15, 50).getRed(), 140, 2) << "locked bar at half alpha over the faint column";
    EXPECT_EQ(image.getPixelAt(0, 50).getRed(), 0) << "gap left of the first bar";
}
} // namespace
