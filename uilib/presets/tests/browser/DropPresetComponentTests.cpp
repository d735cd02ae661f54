/*
 * Exercises the zones that take a preset row dragged out of a result list and report its file path
 * together with their slot number. One fixture builds zones from markup to check their settings;
 * the other places a real list in a drag container, over a controller holding the same rows. A
 * drag description carries no row numbers, so the zone has to ask the source list which rows are
 * dragged and look the index up in the controller's results. A drag must therefore have run on the
 * list before a zone is questioned about it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BrowserFixture.h"
#include "browser/DropPresetComponent.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "browser/PresetDataIdComponent.h"
#include "uiengine_testsupport/ComponentTestTools.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BrowserFixture;
using Brivant::Testing::LogCapture;
using Details = juce::DragAndDropTarget::SourceDetails;

namespace
{
// Builds a zone from a description, so that attribute parsing is tested along with the zone
// itself.
class DropZones : public BrowserFixture
{
protected:
    // Each call starts again with a new root, so a zone returned by an earlier call must not be
    // used afterwards. The constants go in front of the components node, inside the same root
    // node. A null result means that the build failed or that "zone" is not a drop zone, which
    // lets tests check bad attributes.
    DropPresetComponent* BuildZone(const std::string& attributes, const std::string& constants = "")
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        if (!Build("<rootnode>" + constants + R"(<components x="0" y="0" w="300" h="200">
            <droppresetcomponent title="zone" x="0" y="0" w="100" h="50" )" +
                   attributes + "/></components></rootnode>"))
            return nullptr;
        return dynamic_cast<DropPresetComponent*>(Find("zone"));
    }
};

/** A result list inside a drag container, over a catalogue holding one single and one host multi. */
class RowDrops : public BrowserFixture
{
protected:
    // JUCE looks for the drag container among the parents of the dragged component, so the list
    // can start a drag only as a child of something like this.
    struct Container : juce::Component, juce::DragAndDropContainer
    {
    };

    void SetUp() override
    {
        BrowserFixture::SetUp();
        mSingle = Recorded("Deep", "Basses", 2);
        mMulti = Recorded("Layers", "Multis", 1);
        auto& rows = mController->getResultRows();
        // These rows and the list's rows below are parallel: index 0 is the single and index 1 the
        // multi in both. The zone takes an index from the list and uses it here, so the order must
        // stay the same.
        rows = {{mSingle, 1, ""}, {mMulti, 2, ""}};
        mList.SetRows({{"Deep", "", false, false}, {"Layers", "", true, false}});
        mList.setBounds(0, 0, 200, 100);
        mContainer.addAndMakeVisible(mList);
    }

    // Registers a preset and returns the id it was stored under, so a test can ask the controller
    // for the same preset later. Only a path string is recorded; no file is created by this
    // helper.
    PresetDataId Recorded(const std::string& name, const std::string& pack, InstrumentIndex instrument)
    {
        PresetDataId id;
        id.name = name;
        id.bank = pack;
        id.instrument = instrument;
        id.type = "Bass";
        id.soundDesigner = "Ann";
        mPaths.push_back((mFolder.Path() / name).string());
        mController->addOrUpdatePreset(id, mPaths.back(), 1, true);
        return id;
    }

    /** Drags the rows from the list (every selected row when the press is on one of them). */
    Details Drag(const std::vector<int>& selection, int pressRow)
    {
        mList.SetSelectedRows(selection, false);
        // Two pixels below the row's top edge, so the press lands inside the row and not on its
        // border.
        const float y = static_cast<float>(mList.GetRowTop(pressRow) + 2);
        mList.mouseDrag(Brivant::Testing::MakeDragEvent(&mList, 5.0f, y, 10.0f, 0.0f));
        // The details name the list but not the rows; those stay in the list and are read back
        // through GetDraggedRows.
        return Details(juce::var(PresetBrowserResultList::kDragDescription), &mList, {});
    }

    PresetDataId mSingle;
    PresetDataId mMulti;
    std::vector<std::string> mPaths;
    // Declared before mList, so the list is destroyed first and leaves its parent while that
    // parent still exists.
    Container mContainer;
    PresetBrowserResultList mList{"list", juce::Colours::white, juce::Colours::white, juce::Colours::white,
                                  juce::Colours::black, 0.05f, 0.1f, juce::Colours::grey, juce::Colours::blue,
                                  juce::Colours::red, ""};
};
} // namespace

TEST_F(DropZones, DescriptionGivesSlotAndDragColour)
{
    const std::string constants = R"(<constants><string name="DRAG_COLOR" value="80FF0000"/></constants>)";
    // The attribute gives the name of a constant, not the colour itself. The value is hexadecimal
    // with alpha first, so 80FF0000 is red at alpha 0x80.
    DropPresetComponent* zone = BuildZone(R"(slot="2" fg_drag_color="DRAG_COLOR")", constants);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetSlot(), 2u);
    EXPECT_EQ(zone->GetDragColour().getARGB(), 0x80FF0000u);

    zone = BuildZone("");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetSlot(), 0u);
    EXPECT_EQ(zone->GetDragColour().getARGB(), 0u) << "without a drag colour the zone lights invisibly";

    {
        LogCapture log;
        // An unknown constant makes the whole build fail with a log entry, instead of falling back
        // to the invisible default.
        EXPECT_EQ(BuildZone(R"(fg_drag_color="NO_SUCH")"), nullptr);
        EXPECT_TRUE(log.Contains("Color constant is missing : NO_SUCH"));
    }
    {
        LogCapture log;
        // A slot that is not a number also fails the build; it does not become slot 0.
        EXPECT_EQ(BuildZone(R"(slot="two")"), nullptr);
    }
}

TEST_F(DropZones, StartOfDragFlashFadesInTenSteps)
{
    DropPresetComponent zone("zone", 1, Manager());
    zone.SetDragColour(juce::Colour(0xC8102030u));
    zone.StartDraggingPreset(1);
    EXPECT_FALSE(zone.isTimerRunning()) << "a multi does not flash a part slot";
    zone.StartDraggingPreset(0);
    EXPECT_TRUE(zone.isTimerRunning());
    std::vector<juce::uint8> alphas;
    // The callback is called by hand, so no message loop is needed. Alpha starts at 0xC8 = 200;
    // the first step shows it in full and the tenth shows a tenth, 20 = 0x14. Two extra calls
    // check that nothing changes once the steps are used up.
    for (int i = 0; i < 12; ++i)
    {
        zone.timerCallback();
        alphas.push_back(zone.mForegroundColour.getAlpha());
    }
    EXPECT_EQ(alphas.front(), 0xC8);
    EXPECT_EQ(alphas[9], 0x14) << "the last step shows a tenth of the alpha";
    EXPECT_EQ(alphas.back(), 0x14) << "the last tint stays";
    EXPECT_EQ(zone.GetFadeSteps(), 0);
    EXPECT_FALSE(zone.isTimerRunning());

    DropPresetComponent main("main", 0, Manager());
    main.StartDraggingPreset(1);
    EXPECT_TRUE(main.isTimerRunning()) << "the main slot flashes for multis too";
    main.stopTimer();
}

TEST_F(DropZones, OtherDragsAreRefused)
{
    DropPresetComponent zone("zone", 0, Manager());
    PresetDataIdComponent button("preset");
    // A zone demands both the right description and a result list as the source. This case fails
    // on the description, the next one on the source.
    EXPECT_FALSE(zone.isInterestedInDragSource(Details(juce::var(PresetDataIdComponent::kDragDescription), &button, {})));
    EXPECT_FALSE(zone.isInterestedInDragSource(Details(juce::var("ROW_PRESET_DRAG"), &button, {})))
        << "the description alone is not enough";
    int emitted = 0;
    zone.mSlotToLoad.connect([&](const std::string&, int) { ++emitted; });
    // The drop is sent without regard to the refusal above, so itemDropped has to repeat the check
    // itself.
    zone.itemDropped(Details(juce::var("ROW_PRESET_DRAG"), &button, {}));
    EXPECT_EQ(emitted, 0);
}

TEST_F(RowDrops, OneRowByItsDraggedIndex)
{
    DropPresetComponent main("main", 0, Manager());
    DropPresetComponent part("part", 1, Manager());
    part.SetDragColour(juce::Colour(0xff00ff00u));
    part.UpdateAfterChildrenLoading();

    // The press on an unselected row drags that row, not the selection.
    const Details single = Drag({1}, 0);
    ASSERT_EQ(mList.GetDraggedRows(), std::vector<int>{0});
    EXPECT_TRUE(main.isInterestedInDragSource(single));
    EXPECT_TRUE(part.isInterestedInDragSource(single));
    part.itemDragEnter(single);
    EXPECT_EQ(part.mForegroundColour.getARGB(), 0xff00ff00u);
    part.itemDragExit(single);
    EXPECT_EQ(part.mForegroundColour, part.GetNormalColour());

    std::vector<std::pair<std::string, int>> loads;
    part.mSlotToLoad.connect([&](const std::string& path, int slot) { loads.emplace_back(path, slot); });
    LogCapture log({"gui"});
    part.itemDropped(single);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].second, 1);
    EXPECT_EQ(loads[0].first, mController->findPresetFile(mSingle));
    // Needed beside the comparison above, because two empty paths would also be equal.
    EXPECT_FALSE(loads[0].first.empty());
    EXPECT_TRUE(log.Contains("drop on slot 1 preset "));
}

TEST_F(RowDrops, MultisOnlyOnTheMainSlotAndNeverTwoRows)
{
    DropPresetComponent main("main", 0, Manager());
    DropPresetComponent part("part", 1, Manager());
    part.SetDragColour(juce::Colour(0xff00ff00u));
    const Details multi = Drag({}, 1);
    EXPECT_TRUE(main.isInterestedInDragSource(multi));
    EXPECT_FALSE(part.isInterestedInDragSource(multi));
    // JUCE sends enter and drop only to targets that showed interest. Calling them directly proves
    // that the zone checks the drag again in both handlers.
    part.itemDragEnter(multi);
    EXPECT_EQ(part.mForegroundColour.getAlpha(), 0) << "a refused drag does not light the zone";
    int emitted = 0;
    part.mSlotToLoad.connect([&](const std::string&, int) { ++emitted; });
    part.itemDropped(multi);
    EXPECT_EQ(emitted, 0);
}

TEST_F(RowDrops, TwoRowsAreRefused)
{
    DropPresetComponent main("main", 0, Manager());
    // The pressed row belongs to the selection, so both rows are dragged. The main slot takes
    // either of them alone, so it is their number that causes the refusal.
    const Details two = Drag({0, 1}, 0);
    ASSERT_EQ(mList.GetDraggedRows().size(), 2u);
    EXPECT_FALSE(main.isInterestedInDragSource(two));
}

TEST_F(RowDrops, IndexPastTheResultsIsRefused)
{
    DropPresetComponent main("main", 0, Manager());
    const Details stale = Drag({}, 1);
    // The results shrink to one row while the list still reports index 1, as a new search during a
    // drag could cause. The index must be checked against the current results before it is used.
    mController->getResultRows().resize(1);
    EXPECT_FALSE(main.isInterestedInDragSource(stale));
}
