/*
 * Tests a row of bars drawn with the mouse like a curve, where the height of each bar is one
 * parameter's value. A description creates the drawer and its bars, strokes then pick the nearest
 * bar from the mouse x and set its value from the mouse y, and registry changes move the bars in
 * turn. Modifier keys are supplied by the fixture, so a test can press or release one in the
 * middle of a stroke. Bars exist only after the children have been loaded, and a bar count that
 * does not match the parameters switches the drawer off.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/PanelTestPictures.h"
#include "panelcontrols/KeplinWaveDrawer.h"

namespace
{
using Brivant::JuceBrivantLib::KeplinWaveDrawer;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;

/**
    A drawer 100 x 100 over parameters 1 to 4 with bars 10 x 40; at full depth the bars' left
    edges are 0, 25, 49 and 74.
*/
class WaveDrawers : public BuilderFixture
{
protected:
    // Each parameter starts at 0.5 but has its own default, 0.25 times its id, so a reset can be
    // told from an untouched value. The fifth picture has no parameter and serves the test with
    // one bar too many.
    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t id = 1; id <= 4; ++id)
        {
            Register(id, "Bar" + std::to_string(id), 0.5f, {}, 0.25f * static_cast<float>(id));
            Brivant::Testing::WritePicture(mFolder, "bars/" + std::to_string(id) + ".png",
                                           Brivant::Testing::FilledPicture(10, 40, juce::Colour(0xff000000u + id)));
        }
        Brivant::Testing::WritePicture(mFolder, "bars/5.png", Brivant::Testing::FilledPicture(10, 40, juce::Colours::white));
    }
    KeplinWaveDrawer* BuildDrawer(int bars = 4, const std::string& image = "")
    {
        // Only the folder of this path matters: any.png is never written, and the bars load 1.png,
        // 2.png and so on from beside it.
        const std::string path = image.empty() ? mFolder.Path().string() + "/bars/any.png" : image;
        // The placeholder in multi-param is replaced by the indices 1 to 4, which yields Bar1 to
        // Bar4.
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <keplin-wavedrawer title="wd" x="0" y="0" w="100" h="100" image=")" + path + "\" nb-sliders=\"" +
                   std::to_string(bars) + R"(" multi-param="BarPARAM_IDX" param-idx-min="1" param-idx-max="4"/>
            </components><constants><string name="PARAM_IDX" value="0"/></constants></rootnode>)"))
            return nullptr;
        auto* drawer = dynamic_cast<KeplinWaveDrawer*>(Find("wd"));
        // The function reads the member at each call, so changing mModifiers between two drags
        // acts as pressing or releasing a key.
        if (drawer != nullptr)
            drawer->SetModifierSource([this] { return mModifiers; });
        return drawer;
    }
    void Press(KeplinWaveDrawer& drawer, int x, int y) { drawer.mouseDown(MakeDragEvent(&drawer, static_cast<float>(x), static_cast<float>(y), 0, 0)); }
    // The drag starts at the origin, so its offset equals the mouse position in the drawer.
    void DragTo(KeplinWaveDrawer& drawer, int x, int y)
    {
        drawer.mouseDrag(MakeDragEvent(&drawer, 0.0f, 0.0f, static_cast<float>(x), static_cast<float>(y)));
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    juce::ModifierKeys mModifiers;
};

TEST_F(WaveDrawers, BarsAreNamedAndDrawnFromTheImageFolder)
{
    KeplinWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->IsInert());
    ASSERT_EQ(drawer->GetBarIds(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(drawer->GetImageFolder(), mFolder.Path().string() + "/bars");
    ASSERT_EQ(drawer->GetNumChildSmartComponents(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* bar = drawer->GetChildSmartComponent(i);
        EXPECT_EQ(bar->getName(), "wdSlider" + juce::String(i + 1));
        EXPECT_TRUE(juce::String(bar->GetImagePath("bg-image")).endsWith(juce::String(mFolder.Path().string()) + "/bars/" + juce::String(i + 1) + ".png"))
            << bar->GetImagePath("bg-image");
        EXPECT_EQ(bar->getWidth(), 10);
        // Both flags start as true, so the check fails unless the bar really reports that it lets
        // clicks through to the drawer.
        bool self = true;
        bool children = true;
        bar->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self) << "clicks reach the drawer";
    }
    // A bar travels 100 - 40 = 60 pixels, so y is (1 - value) * 60: 0 at full value, 30 at half,
    // 60 at none. The x also depends slightly on the value; the fourth bar stands at 74 when full
    // and at 75 when empty.
    const struct
    {
        uint32_t id;
        float value;
        int x, y;
    } places[] = {{1, 1.0f, 0, 0}, {2, 1.0f, 25, 0}, {2, 0.0f, 25, 60}, {4, 0.0f, 75, 60}, {3, 0.5f, 49, 30}};
    for (const auto& c : places)
    {
        Set(c.id, c.value);
        EXPECT_EQ(drawer->GetBar(static_cast<int>(c.id))->getPosition(), juce::Point<int>(c.x, c.y)) << c.id << " at " << c.value;
    }
}

TEST_F(WaveDrawers, StrokesSetTheNearestBarToTheMouseHeight)
{
    KeplinWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    Press(*drawer, 2, 20);
    // The value is 1 - y / height, here 1 - 20 / 100 = 0.8.
    EXPECT_FLOAT_EQ(Value(1), 0.8f);
    // Each position sets one bar only. Moving from 30 to 90 passes the third bar without filling
    // it in.
    for (int x : {10, 30, 90})
        DragTo(*drawer, x, 20);
    EXPECT_FLOAT_EQ(Value(2), 0.8f);
    EXPECT_FLOAT_EQ(Value(3), 0.5f) << "skipped between two distant positions";
    EXPECT_FLOAT_EQ(Value(4), 0.8f);
    DragTo(*drawer, 50, -30);
    EXPECT_FLOAT_EQ(Value(3), 1.0f) << "above the top";
    DragTo(*drawer, 50, 130);
    EXPECT_FLOAT_EQ(Value(3), 0.0f) << "below the bottom";
    // Results are indices from 0, chosen by the distance to the left edges at the mouse height. At
    // the top, 37 is 12 away from both 25 and 49 and the lower index wins. At the bottom the edges
    // lie wider, at 50 and 75, so 62 still belongs to index 2.
    const struct
    {
        int x, y, bar;
    } nearest[] = {{37, 0, 1}, {38, 0, 2}, {12, 0, 0}, {13, 0, 1}, {500, 0, 3}, {-40, 0, 0}, {62, 100, 2}, {63, 100, 3}};
    for (const auto& c : nearest)
        EXPECT_EQ(drawer->FindNearestBar(c.x, c.y), c.bar) << c.x << ", " << c.y;
}

TEST_F(WaveDrawers, CommandKeyLocksTheStrokeOnOneBar)
{
    KeplinWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    // The key has to be down before the press for the bar to be locked there. Index 1 is parameter
    // 2, which then takes every height, even with the mouse over the fourth bar.
    mModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    Press(*drawer, 25, 50);
    EXPECT_EQ(drawer->GetLockedBar(), 1);
    DragTo(*drawer, 80, 10);
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
    EXPECT_FLOAT_EQ(Value(4), 0.5f);
    // The lock ends with the first drag without the key, not with the release of the button. That
    // same drag already sets the nearest bar.
    mModifiers = juce::ModifierKeys();
    DragTo(*drawer, 80, 30);
    EXPECT_EQ(drawer->GetLockedBar(), -1);
    EXPECT_FLOAT_EQ(Value(4), 0.7f) << "back to the nearest bar";
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
}

TEST_F(WaveDrawers, DoubleClickResetsToTheDefaults)
{
    KeplinWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    for (uint32_t id = 1; id <= 4; ++id)
        Set(id, 0.9f);
    // At x = 50 the nearest bar is the third, with its default of 0.75. The others keep 0.9 until
    // shift extends the reset to all bars.
    drawer->mouseDoubleClick(MakeDragEvent(drawer, 50.0f, 50.0f, 0, 0));
    EXPECT_FLOAT_EQ(Value(3), 0.75f);
    EXPECT_FLOAT_EQ(Value(1), 0.9f);
    mModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    drawer->mouseDoubleClick(MakeDragEvent(drawer, 50.0f, 50.0f, 0, 0));
    for (uint32_t id = 1; id <= 4; ++id)
        EXPECT_FLOAT_EQ(Value(id), 0.25f * static_cast<float>(id)) << id;
}

TEST_F(WaveDrawers, MismatchedBarCountMakesTheDrawerInert)
{
    KeplinWaveDrawer* drawer = BuildDrawer(5);
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->IsInert());
    // Five bars face four parameters, so the ids are plain numbers from 0 and not parameters. No
    // bar may react to the mouse or to the registry, and all rest at half of the 60 pixel travel.
    EXPECT_EQ(drawer->GetBarIds(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    ASSERT_EQ(drawer->GetNumChildSmartComponents(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drawer->GetBar(i)->getY(), 30) << "half height";
    Press(*drawer, 2, 10);
    DragTo(*drawer, 60, 10);
    drawer->mouseDoubleClick(MakeDragEvent(drawer, 50.0f, 50.0f, 0, 0));
    for (uint32_t id = 1; id <= 4; ++id)
        EXPECT_FLOAT_EQ(Value(id), 0.5f) << id;
    Set(1, 1.0f);
    EXPECT_EQ(drawer->GetBar(1)->getY(), 30) << "changes move nothing";
}

TEST_F(WaveDrawers, ResizingScalesTheBarsAndTheSearch)
{
    KeplinWaveDrawer* drawer = BuildDrawer();
    ASSERT_NE(drawer, nullptr);
    Set(2, 1.0f);
    drawer->setSize(200, 200);
    const auto* bar = drawer->GetBar(2);
    // The bars keep their coordinates for the original 100 x 100 and are enlarged by a transform:
    // position 25 and size 10 x 40 become 50 and 20 x 80.
    EXPECT_EQ(bar->getTransform().mat00, 2.0f);
    EXPECT_EQ(bar->getBoundsInParent(), juce::Rectangle<int>(50, 0, 20, 80)) << "twice as large";
    EXPECT_EQ(drawer->FindNearestBar(76, 0), 2) << "the mouse x is halved: 38 is nearer to 49 than to 25";
    // Halved, 72 becomes 36, which is 11 from 25 and 13 from 49.
    EXPECT_EQ(drawer->FindNearestBar(72, 0), 1);
}

TEST_F(WaveDrawers, MouseBeforeTheBarsExistDoesNothing)
{
    // Constructed directly, the drawer has no bars yet; those come with
    // UpdateAfterChildrenLoading.
    KeplinWaveDrawer drawer("early", &mGenerator, {1u, 2u}, mFolder.Path().string() + "/bars/x.png", 2);
    drawer.setSize(100, 100);
    // Shift would reset all parameters on a double click, so an unchanged 0.5 shows that the whole
    // reset is skipped.
    drawer.SetModifierSource([] { return juce::ModifierKeys(juce::ModifierKeys::shiftModifier); });
    Press(drawer, 10, 10);
    drawer.mouseDoubleClick(MakeDragEvent(&drawer, 10.0f, 10.0f, 0, 0));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    Set(1, 0.2f);
    EXPECT_FALSE(drawer.IsBuilt());
    drawer.UpdateAfterChildrenLoading();
    // The change to 0.2 arrived before there was a bar to move, and the new bar picks it up: (1 -
    // 0.2) * 60 = 48.
    EXPECT_EQ(drawer.GetBar(1)->getY(), 48) << "placed as soon as they exist";
}

TEST_F(WaveDrawers, DescriptionFaults)
{
    const std::string folder = mFolder.Path().string();
    // The rows with nb-sliders ask for one bar on one parameter, so the count matches and only the
    // intended fault remains. In the last row the message names 1.png, since the file name b.png
    // is replaced by the bar's number.
    const struct
    {
        std::string element;
        std::string message;
    } cases[] = {
        {R"(<keplin-wavedrawer title="wd" x="0" y="0" w="100" h="100" param="Bar1" nb-sliders="1"/>)",
         "Attribute (image) required not defined"},
        {R"(<keplin-wavedrawer title="wd" x="0" y="0" w="100" h="100" param="Bar1" image="a/b.png"/>)",
         "Attribute (nb-sliders) required not defined"},
        {R"(<keplin-wavedrawer title="wd" x="0" y="0" w="100" h="100" param="Bar1" nb-sliders="1" image="/nowhere/b.png"/>)",
         "Can't find image /nowhere/1.png for keplin-wavedrawer wd(UpdateAfterChildrenLoading::Line"},
    };
    for (const auto& c : cases)
    {
        // Starts every row from a fresh fixture, as a failed build must not affect the next one.
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">)" + c.element + "</components></rootnode>"));
        EXPECT_TRUE(log.Contains(c.message)) << c.element;
    }
}
} // namespace
