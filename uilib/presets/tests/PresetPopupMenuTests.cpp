/*
 * Exercises the preset popup menu against a manager filled by hand: what a build lists, which
 * entries carry a tick, and what a choice or a step changes. Kind 0 nests one type menu per pack
 * and kind 1 gives a single type menu; both fill a flat item list in which id n is item n - 1.
 * Choosing and stepping work from that list, so its order matters to most expectations. A scripted
 * runner stands in for the screen, and menus are compared as text in which * marks a tick and
 * braces hold a submenu.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "presetfiles/InstrumentTable.h"
#include "PresetPopupMenu.h"
#include "PresetMenuFixture.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::DescribeMenu;
using Brivant::Testing::PresetMenuFixture;

namespace
{
class PresetPopup : public PresetMenuFixture
{
protected:
    // Two factory presets share a pack and one user preset has its own. A pack menu lists each
    // preset four times, twice under ALL PACKS and twice under its pack, which gives the 12 items
    // that later tests count on.
    void AddThree()
    {
        Add({{"Alpha", "Core", "Lead", true}, {"Bravo", "Core", "Bass", true}, {"Mine", "Home", "Pad", false}});
    }

    // Shows the menu with a scripted choice; records the options it was shown with.
    int Choose(PresetPopupMenu& popup, int choice, int kind = 0)
    {
        // The runner stays set on the popup after this returns, so choice is captured by value.
        // Text and options are taken inside the call, since both arguments are references handed
        // in by Show.
        popup.SetMenuRunner([this, choice](juce::PopupMenu& menu, const juce::PopupMenu::Options& options) {
            mShown = DescribeMenu(menu);
            mOptions = options;
            return choice;
        });
        return popup.Show(kind, true);
    }

    std::string mShown;
    juce::PopupMenu::Options mOptions;
};

TEST_F(PresetPopup, PackMenuNestsPacksTypesAndPresetsWithOneIdPerListing)
{
    AddThree();
    PresetPopupMenu popup(mManager, 2);
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(0)),
              "ALL PACKS{ALL TYPES{1:Alpha 2:Bravo 3:Mine} | Bass{4:Bravo} Lead{5:Alpha} Pad{6:Mine}} | "
              "Core{ALL TYPES{7:Bravo 8:Alpha} | Bass{9:Bravo} Lead{10:Alpha}} | "
              "Home{ALL TYPES{11:Mine} | Pad{12:Mine}}");
    ASSERT_EQ(popup.GetItems().size(), 12u);
    EXPECT_EQ(Names(popup.GetItems()), (std::vector<std::string>{"Alpha", "Bravo", "Mine", "Bravo", "Alpha", "Mine",
                                                                 "Bravo", "Alpha", "Bravo", "Alpha", "Mine", "Mine"}));

    // The same preset chosen under "ALL PACKS" and under its own pack.
    for (int choice : {1, 8, 10})
    {
        SCOPED_TRACE(choice);
        EXPECT_EQ(Choose(popup, choice), choice);
        EXPECT_EQ(popup.GetSelectedPreset().name, "Alpha");
        EXPECT_EQ(popup.GetSelectedPreset().bank, "Core");
        EXPECT_TRUE(popup.GetSelectedPreset().factory);
    }
    EXPECT_EQ(mGuiLog.Messages("gui", "notice").back(), "presetselected on popupmenu : Name [ Alpha ] - Pack [ Core ]");
}

TEST_F(PresetPopup, TicksFollowTheSelectedPresetsPackKindTypeAndPlace)
{
    Add({{"Alpha", "Core", "Lead", true}, {"Mine", "Core", "Pad", false}});
    PresetPopupMenu popup(mManager, 2);

    // With no name set, ticks can come from pack and type alone. The kind stays at its default,
    // user, so Core with ids 7 and 8 is ticked and factory Core is not. Pad is also ticked under
    // ALL PACKS, where the type counts without the pack.
    PresetDataId userCore;
    userCore.bank = "Core";
    userCore.type = "Pad";
    popup.SetSelectedPreset(userCore);
    // A user pack of that name is ticked, the factory pack of the same name is not.
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(0)),
              "ALL PACKS{ALL TYPES{1:Alpha 2:Mine} | Lead{3:Alpha} Pad*{4:Mine}} | "
              "Core{ALL TYPES{5:Alpha} | Lead{6:Alpha}} | Core*{ALL TYPES{7:Mine} | Pad*{8:Mine}}");

    // The selected preset as the manager holds it (stamped at its load, with characteristics and an
    // edited favourite flag) still ticks its catalogue entries, and stepping starts from it.
    popup.BuildMenu(1);
    // Edited as a copy, so the popup's own list stays as built. A match that counted the edited
    // fields would find no entry, and SelectNext would have nowhere to start.
    PresetDataId held = popup.GetItems().at(0);
    held.timestamp = 12345;
    held.characteristics = {"Bright"};
    held.favorite = !held.favorite;
    held.comment = "edited";
    popup.SetSelectedPreset(held);
    mShown = DescribeMenu(popup.BuildMenu(1));
    EXPECT_EQ(mShown, "ALL TYPES{1:Alpha* 2:Mine} | Lead*{3:Alpha*} Pad{4:Mine}");
    const auto next = popup.SelectNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->name, "Mine");

    // Another pack kind is another preset.
    held.factory = false;
    // Lead keeps its tick because only the type is compared there; Alpha loses both of its ticks
    // because the kind no longer agrees.
    popup.SetSelectedPreset(held);
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(1)), "ALL TYPES{1:Alpha 2:Mine} | Lead*{3:Alpha} Pad{4:Mine}");
}

TEST_F(PresetPopup, UnnamedPresetsTakeAnIdButNoEntryAndEmptySubmenusAreLeftOut)
{
    Add({{"", "Core", "Bass"}, {"Zed", "Core", "Lead"}});
    PresetPopupMenu popup(mManager, 2);
    // The unnamed preset uses up ids 1 and 3. It is the sole Bass preset, so that submenu would be
    // empty and is dropped. Because the ids are not closed up, id 4 still means the fourth item,
    // Zed.
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(1)), "ALL TYPES{2:Zed} | Lead{4:Zed}");
    EXPECT_EQ(Names(popup.GetItems()), (std::vector<std::string>{"", "Zed", "", "Zed"}));
    EXPECT_EQ(Choose(popup, 4, 1), 4);
    EXPECT_EQ(popup.GetSelectedPreset().name, "Zed");
}

TEST_F(PresetPopup, FilterSectionListsTheBrowserResultsAndSetsTheSectionCounts)
{
    AddThree();
    auto& rows = mManager.GetPresetBrowserController().getResultRows();
    for (const char* name : {"Found", "", "Other"})
    {
        PresetResultRow row;
        row.preset.name = name;
        rows.push_back(row);
    }
    PresetPopupMenu popup(mManager, 2);
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(1)),
              "FILTER{1:Found 3:Other} ALL TYPES{4:Alpha 5:Bravo 6:Mine} | Bass{7:Bravo} Lead{8:Alpha} Pad{9:Mine}");
    // Counts are of items, not of visible entries: the unnamed row is one of the 3 although FILTER
    // shows two.
    EXPECT_EQ(popup.GetFilterCount(), 3);
    EXPECT_EQ(popup.GetAllTypesCount(), 3);
    EXPECT_EQ(Choose(popup, 3, 1), 3);
    EXPECT_EQ(popup.GetSelectedPreset().name, "Other");

    popup.SetShowFilterSection(false);
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(1)), "ALL TYPES{1:Alpha 2:Bravo 3:Mine} | Bass{4:Bravo} Lead{5:Alpha} Pad{6:Mine}");
    EXPECT_EQ(popup.GetFilterCount(), 0);
    EXPECT_EQ(popup.GetAllTypesCount(), 3);

    // In the pack menu the counts are those of the last type menu built (the user pack "Home").
    popup.BuildMenu(0);
    // With the filter section hidden, 10 is the number of items listed before Home's own: 6 under
    // ALL PACKS and 4 under Core.
    EXPECT_EQ(popup.GetFilterCount(), 10);
    EXPECT_EQ(popup.GetAllTypesCount(), 1);
    EXPECT_EQ(DescribeMenu(popup.BuildMenu(2)), "");
    EXPECT_TRUE(popup.GetItems().empty());
}

TEST_F(PresetPopup, InstrumentFilterComesFromTheCurrentPresetOrItsSlot)
{
    struct Case
    {
        const char* what;
        InstrumentIndex instrument;
        unsigned slot;
        int expected;
    };
    // For instrument 1, slot n looks at child n - 1: slot 2 gives 4 and slot 1 gives 3. Slot 0, or
    // a slot past the two children, falls back to the host's own index. Without an instrument the
    // filter is 20, one past the last index in the instrument table.
    const Case cases[] = {{"no instrument means every one", 0, 0, 20},
                          {"a plain instrument", 5, 0, 5},
                          {"host on slot 2", 1, 2, 4},
                          {"host on slot 1", 1, 1, 3},
                          {"host on the whole preset", 1, 0, 1},
                          {"host on a slot beyond its children", 1, 3, 1},
                          {"slot ignored outside the host", 5, 2, 5}};
    PresetPopupMenu popup(mManager, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mManager.mState.preset = MakePreset("Current", "Bank", c.instrument);
        mManager.mState.preset.children = {MakePreset("One", "Bank", 3).id, MakePreset("Two", "Bank", 4).id};
        mManager.mCurrentSlot = c.slot;
        popup.BuildMenu(0);
        EXPECT_EQ(popup.GetInstrumentFilter(), c.expected);
    }
}

TEST_F(PresetPopup, ModeAndInstrumentRestrictTheListedPresets)
{
    Add({{"Solo", "Core", "Lead", false, Single, 4},
         {"Stack", "Core", "Lead", false, Multi, 4},
         {"Elsewhere", "Core", "Lead", false, Multi, 3}});
    mManager.mState.preset = MakePreset("Current", "Bank", 4);
    // The second constructor argument picks the mode: 1 leaves Stack, and 0 below leaves Solo.
    // Elsewhere is a multi too, but its instrument 3 differs from the current preset's 4.
    PresetPopupMenu multis(mManager, 1);
    EXPECT_EQ(DescribeMenu(multis.BuildMenu(0)), "ALL PACKS{ALL TYPES{1:Stack} | Lead{2:Stack}} | Core{ALL TYPES{3:Stack} | Lead{4:Stack}}");
    PresetPopupMenu singles(mManager, 0);
    singles.BuildMenu(1);
    EXPECT_EQ(Names(singles.GetItems()), (std::vector<std::string>{"Solo", "Solo"}));
}

TEST_F(PresetPopup, ChoicesOutsideTheItemsAndDismissalsChangeNothing)
{
    AddThree();
    PresetPopupMenu popup(mManager, 2);
    PresetDataId kept;
    kept.name = "Kept";
    popup.SetSelectedPreset(kept);

    // One past the 12 items: an error is logged and 0 comes back in place of the id. The
    // dismissals 0 and -1 are returned unchanged.
    EXPECT_EQ(Choose(popup, 13), 0);
    EXPECT_EQ(mGuiLog.Messages("gui", "error").back(), "could not find the preset from index 13");
    EXPECT_EQ(Choose(popup, 0), 0);
    EXPECT_EQ(Choose(popup, -1), -1);
    EXPECT_EQ(popup.GetSelectedPreset().name, "Kept");

    bool shown = false;
    popup.SetMenuRunner([&shown](juce::PopupMenu&, const juce::PopupMenu::Options&) {
        shown = true;
        // Would select Alpha if the runner were called, so the surviving "Kept" confirms that it
        // was not.
        return 1;
    });
    EXPECT_EQ(popup.Show(0, false), -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(popup.GetItems().size(), 12u);
    EXPECT_EQ(popup.GetSelectedPreset().name, "Kept");
}

TEST_F(PresetPopup, ShowsAtTheTargetComponentWithItsSizesOrElseAtTheMouse)
{
    AddThree();
    PresetPopupMenu popup(mManager, 2);
    Choose(popup, 0);
    EXPECT_EQ(mOptions.getTargetComponent(), nullptr);
    EXPECT_EQ(mOptions.getMaximumNumColumns(), 0);

    juce::Component target;
    popup.SetTargetComponent(&target);
    popup.SetMinimumWidth(120);
    popup.SetStandardItemHeight(18);
    Choose(popup, 0);
    EXPECT_EQ(mOptions.getTargetComponent(), &target);
    EXPECT_EQ(mOptions.getMinimumWidth(), 120);
    EXPECT_EQ(mOptions.getMaximumNumColumns(), 5);
    EXPECT_EQ(mOptions.getStandardItemHeight(), 18);
    EXPECT_EQ(mOptions.getItemThatMustBeVisible(), 0);
}

TEST_F(PresetPopup, NextAndPreviousWalkTheItemsAndStopAtTheEnds)
{
    AddThree();
    // A browser result outside the catalogue: the first item, listed once.
    PresetResultRow ghost;
    ghost.preset.name = "Ghost";
    mManager.GetPresetBrowserController().getResultRows().push_back(ghost);
    PresetPopupMenu popup(mManager, 2);
    // Items are built on first use; the default selection is in no list.
    EXPECT_FALSE(popup.SelectNext().has_value());
    // The failed step keeps the selection but has built a pack menu. Ghost heads each of its three
    // type menus, so the items number 7 + 5 + 3 = 15.
    EXPECT_EQ(popup.GetSelectedPreset(), PresetDataId());
    ASSERT_EQ(popup.GetItems().size(), 15u);
    const std::vector<PresetDataId> items = popup.GetItems();
    ASSERT_EQ(items[0].name, "Ghost");

    popup.SetSelectedPreset(items[0]);
    EXPECT_FALSE(popup.SelectPrevious().has_value());
    EXPECT_EQ(popup.GetSelectedPreset(), items[0]);
    const auto next = popup.SelectNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->name, "Alpha");
    EXPECT_EQ(popup.GetSelectedPreset(), items[1]);
    const auto previous = popup.SelectPrevious();
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->name, "Ghost");

    // A preset listed several times moves on from its first listing.
    popup.SetSelectedPreset(items.back());
    // The last item is Mine, first listed at index 3, so the step lands on index 4, Bravo under
    // Bass, instead of running off the end.
    ASSERT_TRUE(popup.SelectNext().has_value());
    EXPECT_EQ(popup.GetSelectedPreset(), items[4]);

    PresetDataId unlisted;
    unlisted.name = "Unlisted";
    popup.SetSelectedPreset(unlisted);
    EXPECT_FALSE(popup.SelectNext().has_value());
    EXPECT_FALSE(popup.SelectPrevious().has_value());
    EXPECT_EQ(popup.GetSelectedPreset(), unlisted);
    EXPECT_EQ(popup.GetItems().size(), 15u);
}

TEST_F(PresetPopup, ManagerChangesClearTheItemsSoTheNextStepRebuildsThem)
{
    AddThree();
    {
        PresetPopupMenu popup(mManager, 2);
        // The popup registers itself with the manager and must leave again on destruction, or the
        // manager would keep a dangling pointer. The inner scope ends its life before the final
        // check.
        EXPECT_EQ(mManager.mListeners.count(&popup), 1u);
        popup.BuildMenu(0);
        ASSERT_EQ(popup.GetItems().size(), 12u);

        mManager.PostManagerMessage(IPresetManager::kNotifyCurrentPresetChanged);
        EXPECT_EQ(popup.GetItems().size(), 12u);
        mManager.PostManagerMessage(IPresetManager::kNotifyPresetManagerChanged);
        EXPECT_TRUE(popup.GetItems().empty());

        Add({{"Newer", "Home", "Pad"}});
        popup.SelectPrevious();
        // The step finds the list empty and rebuilds it: four presets with four listings each.
        EXPECT_EQ(popup.GetItems().size(), 16u);
    }
    EXPECT_TRUE(mManager.mListeners.empty());
}

TEST_F(PresetPopup, WithoutACatalogueEveryBuildThrows)
{
    BasicPresetManager bare;
    PresetPopupMenu popup(bare, 2);
    for (int kind : {0, 1})
    {
        try
        {
            popup.Show(kind, true);
            ADD_FAILURE() << "no exception for kind " << kind;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
        }
    }
    EXPECT_THROW(popup.SelectNext(), std::runtime_error);
    EXPECT_THROW(popup.SelectPrevious(), std::runtime_error);
    // Kind 2 lists no presets, so it gets by without a catalogue.
    EXPECT_EQ(popup.Show(2, false), -1);
}
} // namespace
