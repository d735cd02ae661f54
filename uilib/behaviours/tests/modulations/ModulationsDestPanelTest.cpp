/*
 * Checks the panel that lists, in a fixed number of rows, the modulation slots aimed at one chosen
 * destination. Parameter writes reach the caches, whose signals make the panel reload: it binds
 * row widgets to the parameters of the matching slots, clears slots that find no row, and sends
 * one indicator signal per destination. Tests write slots, run the panel's init hook, change the
 * destination through its named slot, and then read row slots, widget visibility and bound
 * parameter ids. The last tests cover construction errors and panels built from XML.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "ModulationsFixture.h"
#include "modulations/ModulationsCache.h"
#include "modulations/ModulationsDestPanel.h"
#include "modulations/MultiModulationsCache.h"
#include "widgets/core/ButtonControlled.h"
#include "widgets/core/Combobox.h"
#include "widgets/core/Slider.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ModulationsFixture;
using Brivant::Testing::SlotProbe;
using Brivant::Testing::ThrownMessage;

namespace
{
constexpr int kSlots = 8;
// A list of n items is written in steps of 1 / (n - 1), which is where the divisors 4 (five
// sources) and 8 (nine destinations) in SetSlot come from.
constexpr int kDestinations = 9;

/**
    Two matrices of eight quantized slots (ids 100.. and 200..), nine destinations, five sources,
    and a panel "P" whose rows' own parameters are 900 + row (selectors), 950 + row (amounts) and
    980 + row (quantize buttons).
*/
class DestPanelTest : public ModulationsFixture
{
protected:
    void SetUp() override
    {
        ModulationsFixture::SetUp();
        RegisterMatrix(100, kSlots, 4, 5, kDestinations);
        RegisterMatrix(200, kSlots, 4, 5, kDestinations);
        for (uint32_t row = 0; row < 4; ++row)
        {
            Register(900 + row, "own src", 0.0f, Items(5));
            Register(950 + row, "own amount", 0.0f);
            Register(980 + row, "own quantize", 0.0f);
        }
        std::vector<std::unique_ptr<ModulationsCache>> caches;
        for (uint32_t first : {100u, 200u})
        {
            std::vector<uint32_t> ids;
            for (uint32_t k = 0; k < kSlots * 4; ++k)
                ids.push_back(first + k);
            caches.push_back(std::make_unique<ModulationsCache>(&mGenerator, ids, 4));
        }
        mMulti = std::make_unique<MultiModulationsCache>("MultiModulations", nullptr, &mGenerator, std::move(caches));
    }

    void TearDown() override
    {
        // The panel was given a plain pointer to mMulti, so it goes first; the base fixture takes
        // its part down last.
        mPanel.reset();
        mMulti.reset();
        ModulationsFixture::TearDown();
    }

    /** Builds the panel with rows rows of widgets, nested one level below it, and runs the builder's hooks. */
    void MakePanel(int rows, bool withOptionals = true)
    {
        mPanel = std::make_unique<ModulationsDestPanel>("P", mMulti.get(), rows);
        auto* holder = new SmartComponent("P_rows");
        Add(mPanel.get(), holder);
        for (int i = 1; i <= rows; ++i)
        {
            const std::string n = std::to_string(i);
            const auto row = static_cast<uint32_t>(i - 1);
            Add(holder, new Combobox("P_Src" + n, &mGenerator, 900 + row));
            Add(holder, new Slider("P_Amount" + n, Slider::SSliderAttribute{}, &mGenerator, 950 + row));
            if (withOptionals)
            {
                Add(holder, new Slider("P_Amount" + n + "_Bis", Slider::SSliderAttribute{}, &mGenerator, 950 + row));
                Add(holder, new ButtonControlled("P_Quantize" + n, true, &mGenerator, 980 + row));
            }
        }
        // Runs after the children are attached because it looks them up by name and throws when a
        // required one is missing.
        mPanel->UpdateAfterChildrenLoading();
    }

    static void Add(SmartComponent* parent, SmartComponent* child)
    {
        // Attaches the child to both the JUCE tree and the SmartComponent tree. It starts out
        // visible, so a widget found hidden later was hidden by the panel.
        parent->addAndMakeVisible(child);
        parent->AddChildSmartComponent(child);
    }

    void Init() { mPanel->InitAfterAllGUILoaded(nullptr); }

    /** Writes slot s of the first matrix: source item, destination item. */
    static void SetSlot(int slot, int source, int destination)
    {
        // Two separate writes, source first, so an initialised panel can reload between them with
        // the slot half written. SetSlot(1, 2, 5) puts 2 / 4 = 0.5 in 104 and 5 / 8 = 0.625 in
        // 105.
        Write(static_cast<uint32_t>(100 + slot * 4), static_cast<float>(source) / 4.0f);
        Write(static_cast<uint32_t>(101 + slot * 4), static_cast<float>(destination) / 8.0f);
    }

    void Reload(int destination)
    {
        SignalSlotInfo info;
        ASSERT_TRUE(mPanel->GetSlot("ReloadFromDestIdx", info));
        boost::any_cast<std::function<void(int)>>(info.value)(destination);
    }

    std::vector<int> Slots() const
    {
        std::vector<int> slots;
        for (const auto& row : mPanel->GetRows())
            slots.push_back(row.slot);
        return slots;
    }

    /** Per row: "S" selector visible, "A" amount visible, "B" second amount enabled, "Q" quantize visible. */
    std::vector<std::string> Looks() const
    {
        // A dash stands for hidden and for absent optional widgets alike. isVisible() reads the
        // widget's own flag, so it works without a window on screen.
        std::vector<std::string> looks;
        for (const auto& row : mPanel->GetRows())
        {
            std::string look;
            look += row.sourceSelector->isVisible() ? "S" : "-";
            look += row.amount->isVisible() ? "A" : "-";
            look += row.secondAmount != nullptr && row.secondAmount->isEnabled() ? "B" : "-";
            look += row.quantize != nullptr && row.quantize->isVisible() ? "Q" : "-";
            looks.push_back(look);
        }
        return looks;
    }

    std::unique_ptr<MultiModulationsCache> mMulti;
    std::unique_ptr<ModulationsDestPanel> mPanel;
};
} // namespace

TEST_F(DestPanelTest, RowsShowTheSlotsOfTheDestinationBoundToTheirParameters)
{
    MakePanel(3);
    SetSlot(1, 2, 5);
    SetSlot(6, 3, 5);
    SetSlot(2, 1, 4);
    Init();
    EXPECT_EQ(mPanel->GetCurrentDestination(), 1);
    // The panel starts on destination 1, which no slot uses here. One free selector stays visible
    // so that a new slot can be claimed from it.
    EXPECT_EQ(Slots(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(Looks(), (std::vector<std::string>{"S---", "----", "----"}));

    Reload(5);
    // Slot 2 aims at destination 4 and is skipped; rows fill in ascending slot order, and the row
    // after the last used one offers its selector.
    EXPECT_EQ(Slots(), (std::vector<int>{1, 6, -1}));
    EXPECT_EQ(Looks(), (std::vector<std::string>{"SABQ", "SABQ", "S---"}));
    const auto& row = mPanel->GetRows()[0];
    // Row 0 shows slot 1, whose run starts at 100 + 1 * 4 = 104: source 104, amount 106 for both
    // sliders, quantize 107.
    EXPECT_EQ(row.sourceSelector->GetParamIdFromIndex(0), 104u);
    EXPECT_EQ(row.amount->GetParamIdFromIndex(0), 106u);
    EXPECT_EQ(row.secondAmount->GetParamIdFromIndex(0), 106u);
    EXPECT_EQ(row.quantize->GetParamIdFromIndex(0), 107u);
    EXPECT_EQ(mPanel->GetRows()[1].sourceSelector->GetParamIdFromIndex(0), 124u);
    EXPECT_EQ(mPanel->GetRows()[2].sourceSelector->GetParamIdFromIndex(0), 902u);

    // A destination without slots: every row is free, the first selector is back on its own parameter.
    Reload(7);
    EXPECT_EQ(Slots(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(Looks(), (std::vector<std::string>{"S---", "----", "----"}));
    EXPECT_EQ(mPanel->GetRows()[0].sourceSelector->GetParamIdFromIndex(0), 900u);
    EXPECT_EQ(mPanel->GetRows()[0].amount->GetParamIdFromIndex(0), 106u); // the other widgets keep their last binding
}

TEST_F(DestPanelTest, SurplusSlotsAreClearedInTheMatrix)
{
    MakePanel(3);
    Init();
    // Four slots aim at destination 4 but there are three rows, so slot 5 is the surplus one. Its
    // parameters start at 120; the amount at 122 is set to show that clearing leaves it alone.
    for (int slot : {0, 2, 3, 5})
        SetSlot(slot, 1, 4);
    Write(122, 0.7f);
    LogCapture log({"gui"});
    Reload(4);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(log.Has("Cannot add another modulations sources on the panel which has reach is maximum of available slot - "
                        "delete slot on cache"));
    EXPECT_FLOAT_EQ(Value(120), 0.0f);
    EXPECT_FLOAT_EQ(Value(121), 0.0f);
    EXPECT_FLOAT_EQ(Value(122), 0.7f);

    // Without rows every slot of the shown destination goes.
    mPanel.reset();
    MakePanel(0);
    Init();
    // Destination 1 is the one shown after Init(). The write to 117 turns the slot to it, and with
    // no row to take it the value is back at 0 when SetSlot returns.
    SetSlot(4, 1, 1);
    EXPECT_FLOAT_EQ(Value(117), 0.0f); // the cache's signal reloaded the panel, which cleared the slot
    EXPECT_TRUE(mPanel->GetRows().empty());
}

TEST_F(DestPanelTest, ClickingTheFirstFreeSelectorClaimsTheLowestFreeSlot)
{
    MakePanel(3);
    SetSlot(0, 1, 2);
    SetSlot(1, 1, 3);
    Init();
    Reload(2);
    ASSERT_EQ(Slots(), (std::vector<int>{0, -1, -1}));
    // Row 1 is the first free one. Slots 0 and 1 are in use, slot 1 by another destination, so the
    // click has to take slot 2, ids 108 onwards.
    SmartComponent* firstFree = mPanel->GetRows()[1].sourceSelector;
    const juce::MouseEvent event = MakeMouseEvent(firstFree);
    mPanel->onSmartComponentClicked(firstFree, event);
    EXPECT_FLOAT_EQ(Value(108), 0.0f);   // slot 2: source item 0
    EXPECT_FLOAT_EQ(Value(109), 0.25f);  // and the shown destination
    EXPECT_EQ(Slots(), (std::vector<int>{0, 2, -1}));
    EXPECT_EQ(mPanel->GetRows()[1].sourceSelector->GetParamIdFromIndex(0), 108u);
    EXPECT_EQ(Looks()[2], "S---");

    // A click on a used row's selector changes nothing and warns for each other row that is free.
    LogCapture log({"gui"});
    SmartComponent* used = mPanel->GetRows()[0].sourceSelector;
    mPanel->onSmartComponentClicked(used, event);
    EXPECT_EQ(log.Count("You should not be able to click on a slot which is not the first empty on modulations dest panel"), 1);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 2, -1}));
}

TEST_F(DestPanelTest, RetargetedSlotsLeaveAndIndicatorsCountOnlySlotsWithASource)
{
    MakePanel(3);
    SlotProbe indicators;
    for (int d = 0; d < kDestinations; ++d)
        ASSERT_TRUE(SignalConnector(mPanel.get(), &indicators).Connect("IsModulationOnDestination_" + std::to_string(d), "Int"));
    SetSlot(0, 1, 3);
    SetSlot(1, 0, 3); // in use through its destination, but without a source
    SetSlot(4, 2, 3);
    SetSlot(5, 2, 6);
    Init();
    indicators.calls.clear();
    Reload(3);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 4}));
    // The values say yes or no and do not count: slots 0 and 4 both feed destination 3, which
    // still gives 1.
    EXPECT_EQ(indicators.calls, (std::vector<std::string>{"0", "0", "0", "1", "0", "0", "1", "0", "0"}));

    LogCapture log({"gui"});
    // The source write keeps slot 1 on destination 3; the write of 7 / 8 to 105 moves it away.
    // Slot 4 then moves up to row 1 and is bound to 100 + 4 * 4 = 116.
    SetSlot(1, 2, 7); // moves away: the cache's signals reload the panel
    EXPECT_TRUE(log.Has("Slot idx 1 is no more affected to the current destination - clean it"));
    EXPECT_EQ(Slots(), (std::vector<int>{0, 4, -1}));
    EXPECT_EQ(mPanel->GetRows()[1].sourceSelector->GetParamIdFromIndex(0), 116u);
    // How often the panel refreshed is left open; the calls must come in whole rounds of nine, and
    // the last round shows the final state with destination 7 added.
    EXPECT_EQ(indicators.calls.size() % kDestinations, 0u);
    EXPECT_EQ(std::vector<std::string>(indicators.calls.end() - kDestinations, indicators.calls.end()),
              (std::vector<std::string>{"0", "0", "0", "1", "0", "0", "1", "1", "0"}));
}

TEST_F(DestPanelTest, MidiLearnShowsEveryRowAndTheSecondMatrixCanBecomeActive)
{
    MakePanel(2, false);
    SetSlot(3, 1, 1);
    Init();
    EXPECT_EQ(Looks(), (std::vector<std::string>{"SA--", "S---"}));
    SignalSlotInfo info;
    ASSERT_TRUE(mPanel->GetSlot("MIDILearn_ModeChange", info));
    // Learning on brings out the amount of the free row as well. The optional widgets were not
    // built, so B and Q stay dashes.
    boost::any_cast<std::function<void(int)>>(info.value)(1);
    EXPECT_EQ(Looks(), (std::vector<std::string>{"SA--", "SA--"}));
    boost::any_cast<std::function<void(int)>>(info.value)(0);
    EXPECT_EQ(Looks(), (std::vector<std::string>{"SA--", "S---"}));

    SlotProbe indicators;
    ASSERT_TRUE(SignalConnector(mPanel.get(), &indicators).Connect("IsModulationOnDestination_2", "Int"));
    Write(200, 0.25f);
    Write(201, 0.25f); // second matrix, slot 0: destination 2 (its signals still reload the panel from the first)
    // Indicator 2 is worked out from the active first matrix, where no slot aims at 2. After the
    // switch below the same signal reports on the second matrix and gives 1.
    EXPECT_EQ(indicators.calls.back(), "0");
    indicators.calls.clear();
    ASSERT_TRUE(mPanel->GetSlot("Parameter_NotifyIdx", info));
    boost::any_cast<std::function<void(int, int)>>(info.value)(1, 1);
    EXPECT_EQ(mMulti->GetActiveCache(), mMulti->GetAllCaches()[1]);
    EXPECT_EQ(indicators.calls, (std::vector<std::string>{"1"}));
}

TEST_F(DestPanelTest, ConstructionErrors)
{
    EXPECT_EQ(ThrownMessage([&] { ModulationsDestPanel("P", nullptr, 2); }),
              "Cannot use a ModulationsDestPanel widget P without defining a modulations on sharedcomponent");
    mPanel = std::make_unique<ModulationsDestPanel>("P", mMulti.get(), 1);
    // The panel has no children yet, and the selector is the first one missed. The next check
    // shows that a child with the right name but the wrong class is treated as missing.
    EXPECT_EQ(ThrownMessage([&] { mPanel->UpdateAfterChildrenLoading(); }), "The widget P should have a child called P_Src1");
    Add(mPanel.get(), new SmartComponent("P_Src1"));
    EXPECT_EQ(ThrownMessage([&] { mPanel->UpdateAfterChildrenLoading(); }), "The widget P should have a child called P_Src1");

    // A fresh panel, since the old one holds a P_Src1 of the wrong class. With a proper selector
    // the check reaches the amount.
    mPanel = std::make_unique<ModulationsDestPanel>("P", mMulti.get(), 1);
    Add(mPanel.get(), new Combobox("P_Src1", &mGenerator, 900));
    Add(mPanel.get(), new SmartComponent("P_Amount1"));
    EXPECT_EQ(ThrownMessage([&] { mPanel->UpdateAfterChildrenLoading(); }), "The widget P should have a child called P_Amount1");

    Brivant::Testing::XmlFragment node(R"(<modulations-dest-panel title="P"/>)");
    BuildContext context;
    context.mMultiModulationsCache = mMulti.get();
    EXPECT_EQ(ThrownMessage([&] { delete ModulationsDestPanel::Create(node.Root(), "P", context); }),
              "Attribute (nb-src-max) required not defined");
}

// Goes through the XML builder, which supplies the shared matrices and runs the hooks that
// DestPanelTest calls by hand.
class DestPanelDescription : public BuilderFixture
{
};

TEST_F(DestPanelDescription, APanelNeedsTheSharedMatrices)
{
    LogCapture log({"gui"});
    // Inside the builder the constructor's error becomes a false result and a log entry instead of
    // reaching the test as an exception.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="10" h="10">
        <modulations-dest-panel title="P" x="0" y="0" w="10" h="10" nb-src-max="1"/></components></rootnode>)"));
    EXPECT_TRUE(log.Contains("Cannot use a ModulationsDestPanel widget P without defining a modulations on sharedcomponent"));
}

TEST_F(DestPanelDescription, ABuiltPanelShowsDestinationOneOfTheSharedMatrix)
{
    for (uint32_t id = 100; id < 112; ++id)
        Register(id, "m" + std::to_string(id), 0.0f, (id - 100) % 3 == 2 ? std::vector<std::string>{} : std::vector<std::string>{"a", "b", "c"});
    Register(900, "own", 0.0f, {"a", "b", "c"});
    Register(901, "own amount", 0.0f);
    // Set before Build(), so the panel finds slot 1 in use when it initialises. With three items,
    // 0.5 * 3 = 1.5 reads as index 1.
    Descriptors::getInstance()->SetParameterValue(103, 0.5f, false); // slot 1: source item 1
    Descriptors::getInstance()->SetParameterValue(104, 0.5f, false); // destination item 1
    const bool built = Build(R"(<rootnode><sharedcomponents><multimodulations><modulations nb-slots="4" param="100"/></multimodulations>
        </sharedcomponents><components x="0" y="0" w="100" h="100">
          <modulations-dest-panel title="P" x="0" y="0" w="100" h="100" nb-src-max="1">
            <combobox title="P_Src1" x="0" y="0" w="50" h="10" param="own"/>
            <knob title="P_Amount1" x="0" y="10" w="50" h="10" param="own amount"/>
          </modulations-dest-panel></components></rootnode>)");
    ASSERT_TRUE(built);
    auto* panel = dynamic_cast<ModulationsDestPanel*>(Find("P"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetRows().size(), 1u);
    EXPECT_EQ(panel->GetCurrentDestination(), 1);
    EXPECT_EQ(panel->GetRows()[0].slot, 1);
    EXPECT_EQ(panel->GetRows()[0].sourceSelector->GetParamIdFromIndex(0), 103u);
    EXPECT_EQ(panel->GetRows()[0].amount->GetParamIdFromIndex(0), 105u);
}
