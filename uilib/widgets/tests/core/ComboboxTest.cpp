/*
 * Checks that a combobox and its parameter stay in step from both sides: a choice by popup, custom
 * panel or slot call writes the parameter, and a value written to the parameter selects the item,
 * sets the label and fires the signals. Tests that depend on XML attributes build a tree through
 * the fixture, while those about indices and maps construct a Combobox on a parameter id. Three
 * items stand at 0, 0.5 and 1, four at 0, 1/3, 2/3 and 1. Parameters must be registered before a
 * combobox is made on them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/PopupMenuDriver.h"
#include "basictools/CException.h"
#include "widgets/core/Button.h"
#include "widgets/core/Combobox.h"

namespace
{
using Brivant::CException;
using Brivant::JuceBrivantLib::Combobox;
using Brivant::JuceBrivantLib::ComboboxCustom;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::PopupMenuDriver;

const std::vector<std::string> kWaves{"Sawtooth", "Square", "Sine"};
const std::vector<std::string> kFour{"a", "b", "c", "d"};

class Comboboxes : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Wave", 0.0f, kWaves);
        Register(2, "Four", 0.0f, kFour);
        Register(3, "Free", 0.0f);
    }

    /** Builds a combobox on "Wave" into a fresh root. */
    Combobox* BuildCombo(const std::string& attributes)
    {
        // A second build in one test first drops the old builder and root, so that a single
        // component titled wave exists. Pointers returned by earlier calls must not be used after
        // this.
        if (mBuilder)
        {
            mBuilder.reset();
            mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        }
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <combobox title="wave" x="10" y="10" w="100" h="20" param="Wave" )" +
                   attributes + R"(/></components></rootnode>)"))
            return nullptr;
        return dynamic_cast<Combobox*>(Find("wave"));
    }
    // Goes through the shared Descriptors instance and not the combobox, so the tests see how the
    // widget follows a change from outside. The label can be checked as soon as this returns.
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
};

TEST_F(Comboboxes, RealPopupPicksTheThirdItem)
{
    // The popup is a real window, so the root gets a size, joins the desktop and is shown before
    // the press.
    mRoot->setBounds(0, 0, 300, 200);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    Combobox* combo = BuildCombo("");
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> texts;
    std::vector<int> indices;
    std::vector<std::pair<int, float>> sent;
    combo->mTextChanged.connect([&](const std::string& t) { texts.push_back(t); });
    combo->mSwitchIdx.connect([&](int i) { indices.push_back(i); });
    combo->mValueChangedWithParamId.connect([&](int id, float v) { sent.emplace_back(id, v); });

    // The driver must exist before the press, because the choice is checked as soon as mouseDown
    // returns. The first down key lands on the first row, so three reach the third, which is index
    // 2 and value 2 / 2 = 1.
    PopupMenuDriver driver({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
    EXPECT_TRUE(driver.mFound) << "the popup menu window was shown";
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_EQ(combo->mText, "Sine");
    EXPECT_EQ(combo->GetCurrentParamIndex(), 2);
    EXPECT_EQ(texts, std::vector<std::string>{"Sine"});
    EXPECT_EQ(indices, std::vector<int>{2});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 1);
    EXPECT_FLOAT_EQ(sent[0].second, 1.0f);
    mRoot->removeFromDesktop();
}

TEST_F(Comboboxes, PopupFollowsTheDisplayOrder)
{
    mRoot->setBounds(0, 0, 300, 200);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    Combobox* combo = BuildCombo(R"(display-order="2_0")");
    ASSERT_NE(combo, nullptr);
    {
        // The first row shows item 2.
        PopupMenuDriver driver({juce::KeyPress::downKey, juce::KeyPress::returnKey});
        combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
        EXPECT_TRUE(driver.mFound);
        EXPECT_FLOAT_EQ(Value(1), 1.0f);
    }
    {
        // The second and last row shows item 0.
        PopupMenuDriver driver({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
        combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
        EXPECT_FLOAT_EQ(Value(1), 0.0f);
    }
    {
        // Choosing the entry already selected writes nothing but still signals.
        int signalled = 0;
        // Item 0 is already selected from the block above. The lambdas refer to counters local to
        // this block, so nothing may make the combobox signal once it ends.
        combo->mValueChangedWithParamId.connect([&](int, float) { ++signalled; });
        int notified = 0;
        combo->mTextChanged.connect([&](const std::string&) { ++notified; });
        PopupMenuDriver driver({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
        combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
        EXPECT_EQ(signalled, 1);
        EXPECT_EQ(notified, 0) << "no parameter change";
    }
    mRoot->removeFromDesktop();
}

TEST_F(Comboboxes, DisplayOrderMapsAndErrors)
{
    // Both maps have one slot per item and hold -1 where nothing is mapped. For 2_0, row 0 shows
    // item 2 and row 1 item 0, giving {2, 0, -1}; read the other way, item 0 is on row 1, item 1
    // nowhere and item 2 on row 0, giving {1, -1, 0}. An order may be shorter than the three items
    // but not longer, and its indices must lie in 0 to 2.
    const struct
    {
        const char* order;
        std::vector<int> displayToParam;
        std::vector<int> paramToDisplay;
        const char* error;
    } cases[] = {
        {"2_0", {2, 0, -1}, {1, -1, 0}, nullptr},
        {"1", {1, -1, -1}, {-1, 0, -1}, nullptr},
        {"0_1_2", {0, 1, 2}, {0, 1, 2}, nullptr},
        {"0_1_2_3", {}, {}, "display-order 0_1_2_3 attribute on component wave not well formed (idxVstX_idxVstY_...)"},
        {"5", {}, {}, "display-order 5 attribute on component wave out of order for indexParam 5"},
        {"0_-1", {}, {}, "display-order 0_-1 attribute on component wave out of order for indexParam -1"},
    };
    for (const auto& c : cases)
    {
        Combobox combo("wave", &mGenerator, 1);
        if (c.error == nullptr)
        {
            combo.SetDisplayOrder(c.order);
            EXPECT_EQ(combo.GetDisplayToParam(), c.displayToParam) << c.order;
            EXPECT_EQ(combo.GetParamToDisplay(), c.paramToDisplay) << c.order;
            continue;
        }
        try
        {
            combo.SetDisplayOrder(c.order);
            ADD_FAILURE() << c.order << " was accepted";
        }
        catch (const CException& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

TEST_F(Comboboxes, HiddenCurrentItemKeepsTheLabel)
{
    Combobox* combo = BuildCombo(R"(display-order="2_0")");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->mText, "Sawtooth");
    // 0.5 is item 1, which 2_0 leaves out, so there is no row for it. Both indices become -1 and
    // the label stays at the last item that could be shown.
    Set(1, 0.5f);
    EXPECT_EQ(combo->GetCurrentParamIndex(), -1);
    EXPECT_EQ(combo->GetDisplayValue(), -1);
    EXPECT_EQ(combo->mText, "Sawtooth") << "item 1 is not shown";
    // Writing the hidden current item would index the maps at -1: it writes nothing.
    LogCapture log({"parameters"});
    combo->SendSelectedValue();
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_EQ(log.Count("Combobox::SendSelectedValue failed - invalid mDisplayValue"), 1);
    Set(1, 1.0f);
    EXPECT_EQ(combo->mText, "Sine");
}

TEST_F(Comboboxes, LabelTexts)
{
    // label is what the widget shows, signalled is what mTextChanged carries. Shortening and a
    // fixed default text touch the label only, so listeners get the full item name.
    const struct
    {
        const char* attributes;
        float value;
        const char* label;
        const char* signalled;
    } cases[] = {
        {R"(nb-char-max="3")", 0.0f, "Saw", "Sawtooth"},
        {R"(nb-char-max="3")", 0.5f, "Squ", "Square"},
        {R"(nb-char-max="10")", 0.0f, "Sawtooth", "Sawtooth"},
        {R"(default-text="Wave")", 1.0f, "Wave", "Sine"},
        {"", 0.5f, "Square", "Square"},
    };
    for (const auto& c : cases)
    {
        Combobox* combo = BuildCombo(c.attributes);
        ASSERT_NE(combo, nullptr) << c.attributes;
        std::vector<std::string> texts;
        combo->mTextChanged.connect([&](const std::string& t) { texts.push_back(t); });
        Set(1, c.value);
        EXPECT_EQ(combo->mText, c.label) << c.attributes << " " << c.value;
        EXPECT_EQ(texts, std::vector<std::string>{c.signalled}) << c.attributes;
        // Puts the parameter back to item 0 for the next build, while texts is still alive to
        // receive the signal.
        Set(1, 0.0f);
    }
}

TEST_F(Comboboxes, ValuesSelectItems)
{
    // Among four items 0.25 gives item 1, where cutting 0.25 * 3 = 0.75 to a whole number would
    // give 0. Values past either end select the item at that end and log one error.
    const struct
    {
        float value;
        int item;
        int errors;
    } cases[] = {{1.0f, 3, 0}, {0.74f, 2, 0}, {0.25f, 1, 0}, {0.0f, 0, 0}, {1.5f, 3, 1}, {-0.2f, 0, 1}};
    Combobox combo("four", &mGenerator, 2);
    for (const auto& c : cases)
    {
        LogCapture log({"gui"});
        Set(2, c.value);
        EXPECT_EQ(combo.GetCurrentParamIndex(), c.item) << c.value;
        EXPECT_EQ(log.Count(c.value < 0.0f ? "Combobox updated to a negative value" : "Combobox updated to a > 1 value"),
                  c.errors)
            << c.value;
    }
}

TEST_F(Comboboxes, SlotsCheckTheirIndices)
{
    Register(4, "One", 0.3f, {"only"});
    Combobox combo("four", &mGenerator, 2);
    Brivant::Testing::SlotProbe probe;
    // The rows build on each other. Index 1 leaves 1/3, and the refused 4 and -1 must keep it; had
    // they come first, the start value 0 would hide a wrong write to item 0.
    const struct
    {
        int index;
        float value;
    } cases[] = {{3, 1.0f}, {1, 1.0f / 3.0f}, {4, 1.0f / 3.0f}, {-1, 1.0f / 3.0f}, {0, 0.0f}};
    for (const auto& c : cases)
    {
        combo.SwitchToIdx(c.index);
        EXPECT_FLOAT_EQ(Value(2), c.value) << c.index;
    }
    combo.SetItemDisabled(7, true);
    combo.SetItemDisabled(-1, true);
    Combobox one("one", &mGenerator, 4);
    // With one item the usual index / (count - 1) would be 0 / 0. Starting at 0.3 makes the write
    // of 0 visible.
    one.SwitchToIdx(0);
    EXPECT_FLOAT_EQ(Value(4), 0.0f) << "a one-item parameter writes 0";
}

TEST_F(Comboboxes, ContinuousParameterIsRefused)
{
    EXPECT_THROW(Combobox("free", &mGenerator, 3), CException);
}

TEST_F(Comboboxes, WithoutPopupAPressOnlyNotifies)
{
    Combobox* combo = BuildCombo(R"(show-popup="0")");
    ASSERT_NE(combo, nullptr);
    Brivant::Testing::RecordingListener listener("probe");
    combo->AddListener(&listener);
    combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
    EXPECT_EQ(listener.mJournal, (std::vector<std::string>{"clicked wave", "down wave"}));
    // The listener is local to the test while the combobox lives on in the fixture, so it is taken
    // off before it goes.
    combo->RemoveListener(&listener);
    combo->setEnabled(false);
    LogCapture log({"parameters"});
    combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
    EXPECT_TRUE(log.Contains("isEnabled() = 0")) << "logged refusal";
    EXPECT_TRUE(log.Contains("GetParameterController().IsValid() = 1"));
}

TEST_F(Comboboxes, CustomPanelOpensAboveAndPicksAnItem)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <smartcomponent title="panel" x="0" y="0" w="100" h="60">
          <button title="panel_Item1" x="0" y="0" w="100" h="20" istrigonmousedown="1"/>
          <button title="panel_Item2" x="0" y="20" w="100" h="20" istrigonmousedown="1"/>
          <button title="panel_Item3" x="0" y="40" w="100" h="20" istrigonmousedown="1"/>
        </smartcomponent>
        <combobox-custom title="custom" x="40" y="120" w="100" h="20" param="Wave" custom-comp="panel"/>
        </components></rootnode>)"));
    auto* combo = dynamic_cast<ComboboxCustom*>(Find("custom"));
    ASSERT_NE(combo, nullptr);
    SmartComponent* panel = Find("panel");
    // No position is given, so the panel goes straight above the combobox: y is 120 - 60 = 60,
    // held as a fraction of the 300 by 200 parent.
    EXPECT_FLOAT_EQ(combo->GetRelativeX(), 40.0f / 300.0f);
    EXPECT_FLOAT_EQ(combo->GetRelativeY(), 60.0f / 200.0f);
    combo->mouseDown(MakeMouseEvent(combo, 5.0f, 5.0f));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getPosition(), juce::Point<int>(40, 60));
    // Buttons are looked up by the panel's title plus _Item and a number from 1, so panel_Item3 is
    // index 2 and value 1.
    ASSERT_EQ(combo->GetItemButtons().size(), 3u);
    EXPECT_TRUE(combo->GetItemButtons()[0]->GetToggleState());
    SmartComponent* third = combo->GetItemButtons()[2];
    third->mouseDown(MakeMouseEvent(third, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_TRUE(combo->isTimerRunning());
    // The panel is hidden from the timer that the choice starts, and calling the callback by hand
    // avoids waiting for it.
    combo->timerCallback();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(Comboboxes, CustomPanelErrors)
{
    // The geometry rows break one bound each: 250 + 100 passes the width of 300, 190 + 60 passes
    // the height of 200, and 40 - 50 = -10 is left of the parent, since custom-comp-x-rel counts
    // from the combobox while custom-comp-x counts from the parent. The small panel has a first
    // item but not the second of three.
    const struct
    {
        const char* combo;
        const char* error;
    } cases[] = {
        {R"(custom-comp="none")", "The custom component none has not been found."},
        {R"(custom-comp="panel" custom-comp-x="250")", "Custom Component too large - x:250.000000 w:100 pw:300 for component custom"},
        {R"(custom-comp="panel" custom-comp-x="0" custom-comp-y="190")", "Custom Component too high - y:190.000000 h:60 ph:200 for component custom"},
        {R"(custom-comp="panel" custom-comp-x-rel="-50" custom-comp-y="0")", "Custom Component not well positionned - x:-10.000000"},
        {R"(custom-comp="small")", "The item has not been defined small_Item2 for component custom"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(Build(std::string(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <smartcomponent title="panel" x="0" y="0" w="100" h="60">
              <button title="panel_Item1" x="0" y="0" w="100" h="20"/>
              <button title="panel_Item2" x="0" y="20" w="100" h="20"/>
              <button title="panel_Item3" x="0" y="40" w="100" h="20"/>
            </smartcomponent>
            <smartcomponent title="small" x="0" y="0" w="100" h="60">
              <button title="small_Item1" x="0" y="0" w="100" h="20"/>
            </smartcomponent>
            <combobox-custom title="custom" x="40" y="120" w="100" h="20" param="Wave" )") +
                           c.combo + "/></components></rootnode>"))
            << c.combo;
        EXPECT_TRUE(log.Contains(c.error)) << c.error;
    }
}
} // namespace
