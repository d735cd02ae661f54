/*
 * Builds lists of numbered child components and checks how SCList finds, selects, highlights,
 * stacks and removes them. MakeList creates the children by name, then lets the list finish
 * loading, and a new call replaces the previous list. Clicks and keys go straight to the list's
 * handlers, without a window or an event loop. ListProbe connects to the two signals and writes
 * them down as text, so a test can compare both their order and their number. Item names count
 * from 1 while indices count from 0, so L_Item_1 is index 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/Signals.h"
#include "uiengine/SmartComponent.h"
#include "core/SCList.h"

namespace
{
using Brivant::JuceBrivantLib::SCList;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::JuceBrivantLib::DeclarativeUI::kSignalStringInt;
using Brivant::JuceBrivantLib::DeclarativeUI::SignalConnector;
using Brivant::JuceBrivantLib::DeclarativeUI::Slots;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

// Two distinct colours, so that a highlighted item can be told from a plain one by its background
// alone.
const juce::Colour kItemColour(0xff101010u);
const juce::Colour kActive(0xffff8000u);

/** Records the list's two signals as "last:<index>" and "clean:<index>". */
struct ListProbe : Slots
{
    // The slots are registered before Connect looks them up by name. They capture this, so a probe
    // must stay where it was built.
    explicit ListProbe(SCList& list)
    {
        RegisterSlot("Last", kSignalStringInt, std::function<void(const std::string&, int)>([this](const std::string& n, int i) {
                         calls.push_back(n + " last:" + std::to_string(i));
                     }));
        RegisterSlot("Clean", kSignalStringInt, std::function<void(const std::string&, int)>([this](const std::string& n, int i) {
                         calls.push_back(n + " clean:" + std::to_string(i));
                     }));
        // A failed connection is reported here; otherwise an empty calls vector could pass for a
        // list that sent nothing.
        EXPECT_TRUE(SignalConnector(&list, this).Connect(SCList::kLastActiveSignal, "Last"));
        EXPECT_TRUE(SignalConnector(&list, this).Connect(SCList::kCleanItemSignal, "Clean"));
    }
    std::vector<std::string> calls;
};

// A drag event with no distance stands for a click; the modifiers choose between plain, command
// and shift clicks.
juce::MouseEvent Click(juce::Component* component, juce::ModifierKeys mods = {})
{
    return Brivant::Testing::MakeDragEvent(component, 1.0f, 1.0f, 0.0f, 0.0f, mods);
}
const juce::ModifierKeys kCommand(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kShift(juce::ModifierKeys::shiftModifier);

/** A list "L" whose items are described children, as the builder leaves them. */
class SCListFixture : public ::testing::Test
{
protected:
    /** Items named "L_Item_<n>" for each n given, 20 pixels high each; clean children on the first cleanCount. */
    void MakeList(const std::vector<int>& numbers, int cleanCount = 0, bool highlight = true)
    {
        // Assigning destroys the previous list with its items, so pointers from an earlier
        // MakeList must not be used again.
        mList = std::make_unique<SCList>("L");
        mList->setBounds(0, 0, 100, 500);
        // Without an active colour the list does not highlight at all, which is what highlight =
        // false is for.
        if (highlight)
            mList->SetActiveColour(kActive);
        int y = 0;
        for (int n : numbers)
        {
            auto* item = new SmartComponent("L_Item_" + std::to_string(n));
            mList->addAndMakeVisible(item);
            item->setBounds(0, y, 100, 20);
            item->mBackgroundColour = kItemColour;
            // The list owns the item from here on, which is why it is created with a bare new.
            mList->AddChildSmartComponent(item);
            if (cleanCount-- > 0)
            {
                // GetCleanComponent finds this child by its place under the item; the name is the
                // item's own name plus _Clean, such as L_Item_3_Clean.
                auto* clean = new SmartComponent(item->getName().toStdString() + "_Clean");
                item->addAndMakeVisible(clean);
                clean->setBounds(80, 0, 20, 20);
                item->AddChildSmartComponent(clean);
            }
            y += 20;
        }
        // Last, so that all children are in place when the list gathers its items.
        mList->UpdateAfterChildrenLoading();
    }
    void MakeItems(int count, int cleanCount = 0, bool highlight = true)
    {
        std::vector<int> numbers;
        for (int n = 1; n <= count; ++n)
            numbers.push_back(n);
        MakeList(numbers, cleanCount, highlight);
    }
    void ClickItem(int index, juce::ModifierKeys mods = {})
    {
        // The item is both the sender and the component of the event, as with a real click on it.
        mList->onSmartComponentClicked(mList->GetItem(index), Click(mList->GetItem(index), mods));
    }
    std::vector<int> Selection() const { return mList->GetSelectedIndices(); }
    // Compares colours only, so it needs an item that still exists and a list with an active
    // colour.
    bool Highlighted(int index) const { return mList->GetItem(index)->mBackgroundColour == kActive; }

    std::unique_ptr<SCList> mList;
};

TEST_F(SCListFixture, ItemsAreTheNumberedChildrenUpToTheFirstGap)
{
    // Counting starts at 1 and stops at the first missing number: {2, 3} gives no items and {1, 2,
    // 4} gives two, leaving number 4 out.
    const struct
    {
        std::vector<int> numbers;
        size_t items;
    } cases[] = {{{}, 0}, {{2, 3}, 0}, {{1, 2, 4}, 2}, {{1, 2, 3}, 3}};
    for (const auto& c : cases)
    {
        MakeList(c.numbers);
        EXPECT_EQ(mList->GetNbItems(), c.items) << c.numbers.size();
        EXPECT_EQ(mList->IsEmpty(), c.items == 0);
        EXPECT_EQ(mList->GetNbVisibleItems(), c.items);
    }
    // The list of the last case is still in place; it has three items, so 3 is the first index
    // past the end.
    EXPECT_THROW(mList->GetItem(3), std::out_of_range);
    EXPECT_THROW(mList->GetItem(-1), std::out_of_range);
}

TEST_F(SCListFixture, SelectItemClampsAndAppends)
{
    MakeItems(4);
    ListProbe probe(*mList);
    // 9 is clamped to 3, the last of four items. The second argument asks for the signal: the
    // calls with false leave no entry in probe.calls.
    mList->SelectItem(9, true);
    EXPECT_EQ(mList->GetActiveIndex(), 3);
    EXPECT_FALSE(Highlighted(3)); // the out-of-range value itself highlights nothing
    mList->SelectItem(-2, false);
    EXPECT_EQ(mList->GetActiveIndex(), 0);
    EXPECT_FALSE(Highlighted(0));
    mList->SelectItem(1, true);
    mList->SelectItem(1, true);
    EXPECT_TRUE(Highlighted(1));
    // Selecting adds to the selection instead of replacing it, and a repeated index is stored
    // twice.
    EXPECT_EQ(Selection(), (std::vector<int>{3, 0, 1, 1}));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"L last:3", "L last:1", "L last:1"}));
    EXPECT_EQ(mList->GetActiveItem(), mList->GetItem(1));
}

TEST_F(SCListFixture, ClickSelections)
{
    const struct
    {
        const char* name;
        bool allowEmpty;
        // Decides what becomes current when a command-click adds an item. With 1 it is the new
        // item, so {1} plus 3 makes 3 current. With 0 the old one stays current and is the one
        // signalled, and the added item is not highlighted.
        int multiSelectOrder;
        std::vector<int> before; // selected with SelectItem in order (the last is current)
        int clicked;
        juce::ModifierKeys mods;
        // Order matters. A shift-click from 2 to 5 gives {3, 4, 5, 2}: the anchor goes to the end,
        // because the last entry is the current one, and a later shift-click can start from it
        // again.
        std::vector<int> selection;
        // -1 means that nothing is current, which a command-click can reach only when an empty
        // selection is allowed.
        int current;
        // A click that leaves the selection empty, or is refused because it would, sends no
        // signal.
        std::vector<std::string> signals;
        std::vector<int> highlighted;
    } cases[] = {
        {"plain click replaces the selection", true, 1, {0, 1}, 3, {}, {3}, 3, {"L last:3"}, {3}},
        {"shift-click selects the range, the anchor last", true, 1, {2}, 5, kShift, {3, 4, 5, 2}, 2, {"L last:2"}, {2, 3, 4, 5}},
        {"shift-click upwards", true, 1, {4}, 1, kShift, {1, 2, 3, 4}, 4, {"L last:4"}, {1, 2, 3, 4}},
        {"shift-click without current is a plain click", true, 1, {}, 5, kShift, {5}, 5, {"L last:5"}, {5}},
        {"command-click on the only item, empty refused", false, 1, {2}, 2, kCommand, {2}, 2, {}, {2}},
        {"command-click on the only item, empty allowed", true, 1, {2}, 2, kCommand, {}, -1, {}, {}},
        {"command-click removes, the last becomes current", true, 1, {1, 4, 2}, 4, kCommand, {1, 2}, 2, {"L last:2"}, {1, 2}},
        {"command-click adds with order 1", true, 1, {1}, 3, kCommand, {1, 3}, 3, {"L last:3"}, {1, 3}},
        {"command-click appends with order 0", true, 0, {1}, 3, kCommand, {1, 3}, 1, {"L last:1"}, {1}},
        {"command-click removes a non-current item with order 0", true, 0, {1, 3, 2}, 3, kCommand, {1, 2}, 2, {"L last:2"}, {1, 2}},
    };
    for (const auto& c : cases)
    {
        MakeItems(6);
        // Both settings are made before the first selection, so the whole case runs under them.
        mList->SetAllowEmptySelection(c.allowEmpty);
        mList->SetMultiSelectOrder(c.multiSelectOrder);
        for (int index : c.before)
            mList->SelectItem(index, false);
        // Connected after the preparing selections, so calls holds the signals of the click alone.
        ListProbe probe(*mList);
        ClickItem(c.clicked, c.mods);
        EXPECT_EQ(Selection(), c.selection) << c.name;
        EXPECT_EQ(mList->GetActiveIndex(), c.current) << c.name;
        EXPECT_EQ(probe.calls, c.signals) << c.name;
        std::vector<int> highlighted;
        for (int i = 0; i < 6; ++i)
            if (Highlighted(i))
                highlighted.push_back(i);
        EXPECT_EQ(highlighted, c.highlighted) << c.name;
    }
}

TEST_F(SCListFixture, CleanButtonReportsItsItemAndKeepsTheSelection)
{
    MakeItems(3, 3);
    mList->SelectItem(0, false);
    ListProbe probe(*mList);
    SmartComponent* clean = SCList::GetCleanComponent(mList->GetItem(2));
    ASSERT_NE(clean, nullptr);
    // The sender is the clean child, not its item. The list has to map it back to index 2, and
    // must not treat the click as a selection of that item.
    mList->onSmartComponentClicked(clean, Click(clean));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"L clean:2"}));
    EXPECT_EQ(Selection(), (std::vector<int>{0}));
    EXPECT_EQ(SCList::GetCleanComponent(nullptr), nullptr);
}

TEST_F(SCListFixture, NavigationKeys)
{
    // A page is a tenth of the items, rounded up: 25 items give 3, so 20 goes up to 17 and 5 items
    // still move by 1. Targets past an end are held there, so 23 + 3 becomes 24 and 2 - 3 becomes
    // 0. From nothing selected, -1, down lands on 0.
    const struct
    {
        const char* name;
        int items;
        int from; // -1: nothing selected
        SCList::NavigationKey key;
        int to;
        const char* logged;
    } cases[] = {
        {"page down by a tenth rounded up", 25, 0, SCList::NavigationKey::kPageDown, 3, "pageDownKey pressed on SCList L, current idx = 3"},
        {"page down stops at the last", 25, 23, SCList::NavigationKey::kPageDown, 24, "pageDownKey pressed on SCList L, current idx = 24"},
        {"page up stops at the first", 25, 2, SCList::NavigationKey::kPageUp, 0, "pageUpKey pressed on SCList L, current idx = 0"},
        {"page up", 25, 20, SCList::NavigationKey::kPageUp, 17, "pageUpKey pressed on SCList L, current idx = 17"},
        {"down", 5, 1, SCList::NavigationKey::kDown, 2, "Downkey pressed on SCList L, current idx = 2"},
        {"down from nothing selected", 5, -1, SCList::NavigationKey::kDown, 0, "Downkey pressed on SCList L, current idx = 0"},
        {"down at the last", 5, 4, SCList::NavigationKey::kDown, 4, "Downkey pressed on SCList L, current idx = 4"},
        {"up at the first", 5, 0, SCList::NavigationKey::kUp, 0, "Upkey pressed on SCList L, current idx = 0"},
        {"page down in a short list", 5, 0, SCList::NavigationKey::kPageDown, 1, "pageDownKey pressed on SCList L, current idx = 1"},
    };
    for (const auto& c : cases)
    {
        MakeItems(c.items);
        if (c.from >= 0)
        {
            // Puts a second entry into the selection, so the case shows that a key replaces the
            // whole selection and not just the current item.
            mList->SelectItem(0, false);
            mList->SelectItem(c.from, false);
        }
        ListProbe probe(*mList);
        LogCapture log({"gui"});
        mList->Navigate(c.key);
        EXPECT_EQ(mList->GetActiveIndex(), c.to) << c.name;
        EXPECT_EQ(Selection(), std::vector<int>{c.to}) << c.name;
        EXPECT_FALSE(Highlighted(0) && c.to != 0) << c.name << ": the old selection is cleared";
        // The signal comes even when the index does not change, as for down at the last item.
        EXPECT_EQ(probe.calls, std::vector<std::string>{"L last:" + std::to_string(c.to)}) << c.name;
        EXPECT_TRUE(log.Has(c.logged)) << c.name;
    }

    // No items: nothing is recorded.
    MakeItems(0);
    mList->Navigate(SCList::NavigationKey::kDown);
    EXPECT_EQ(mList->GetActiveIndex(), -1);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(SCListFixture, HighlightColours)
{
    MakeItems(3, 0, false);
    mList->SelectItem(1, true);
    EXPECT_EQ(mList->GetItem(1)->mBackgroundColour, kItemColour) << "no active colour, no highlighting";

    MakeItems(3);
    // Gives item 2 a colour of its own, to show which colour clearing brings back.
    mList->GetItem(2)->mBackgroundColour = juce::Colour(0xff00ff00u);
    mList->SelectItem(0, false); // saves the colour of the first item highlighted
    mList->SelectItem(2, false);
    EXPECT_TRUE(Highlighted(0));
    EXPECT_TRUE(Highlighted(2));
    mList->ClearSelection();
    EXPECT_EQ(mList->GetItem(0)->mBackgroundColour, kItemColour);
    // A single saved colour serves the whole list, so item 2 gets the colour of item 0 and not its
    // earlier green.
    EXPECT_EQ(mList->GetItem(2)->mBackgroundColour, kItemColour);
    EXPECT_EQ(mList->GetActiveIndex(), -1);
}

TEST_F(SCListFixture, FittingStacksTheShownItems)
{
    MakeItems(3);
    mList->SetFitOnChildResize(true);
    // The heights are now 20, 30 and 20, so item 2 starts at 50 and the list becomes 70 high.
    mList->GetItem(1)->setSize(100, 30); // the resize notification restacks from item 1
    EXPECT_EQ(mList->GetItem(2)->getY(), 50);
    EXPECT_EQ(mList->getHeight(), 70);

    mList->SetItemShown(mList->GetItem(1), false);
    // A hidden item takes no space: item 2 moves up to 20 and the height is 20 + 20 = 40.
    EXPECT_EQ(mList->GetItem(2)->getY(), 20);
    EXPECT_EQ(mList->getHeight(), 40);
    EXPECT_EQ(mList->GetNbVisibleItems(), 2u);
    mList->SetItemShown(mList->GetItem(1), true);
    EXPECT_EQ(mList->GetItem(2)->getY(), 50);
    EXPECT_EQ(mList->GetNbVisibleItems(), 3u);

    LogCapture log;
    // An index past the end is logged and leaves layout, height and count alone.
    mList->ReorganizeToFit(9);
    EXPECT_TRUE(log.Has("SCList: ReorganizeToFit called with invalid index 9 (size = 3)"));
    EXPECT_EQ(mList->getHeight(), 70);
    EXPECT_EQ(mList->GetNbVisibleItems(), 3u);

    // Every item takes the list's width and keeps its height.
    mList->setSize(150, mList->getHeight());
    EXPECT_EQ(mList->GetItem(1)->getBounds(), juce::Rectangle<int>(0, 20, 150, 30));
}

TEST_F(SCListFixture, VisibleCountFollowsItemsOnly)
{
    MakeItems(3, 3);
    // Hiding a child of an item must not be counted as hiding the item.
    SCList::GetCleanComponent(mList->GetItem(0))->setVisible(false);
    EXPECT_EQ(mList->GetNbVisibleItems(), 3u);
    mList->GetItem(0)->setVisible(false);
    // Hiding an item that is already hidden must not lower the count a second time, or it would
    // end at 1.
    mList->GetItem(0)->setVisible(false);
    EXPECT_EQ(mList->GetNbVisibleItems(), 2u);
    mList->GetItem(0)->setVisible(true);
    EXPECT_EQ(mList->GetNbVisibleItems(), 3u);
}

TEST_F(SCListFixture, ItemsAddedAndRemovedInCode)
{
    MakeItems(2);
    mList->SetFitOnChildResize(true);
    // Starts from the fitted height of two items, 2 * 20, so the sums below begin at 40.
    mList->setSize(100, 40);

    LogCapture log;
    // A null item is refused with a message and adds no entry, as the item count of 5 further down
    // confirms.
    mList->AddItem(nullptr, true);
    EXPECT_TRUE(log.Has("Attemp to insert a nullptr in SCList L_Listener"));

    auto* added = new SmartComponent("added");
    added->setSize(10, 25);
    mList->AddItem(added, true);
    // The new item goes below the others at 40, is widened from 10 to the list's 100 and keeps its
    // height of 25.
    EXPECT_EQ(added->getBounds(), juce::Rectangle<int>(0, 40, 100, 25));
    EXPECT_EQ(added->getParentComponent(), mList.get());
    EXPECT_EQ(mList->getHeight(), 65);

    std::vector<std::unique_ptr<SmartComponent>> more;
    more.push_back(std::make_unique<SmartComponent>("m1"));
    more.back()->setSize(10, 10);
    more.push_back(std::make_unique<SmartComponent>("m2"));
    more.back()->setSize(10, 10);
    mList->AddItems(more);
    // AddItems takes the items over and leaves the caller's vector empty.
    EXPECT_TRUE(more.empty());
    ASSERT_EQ(mList->GetNbItems(), 5u);
    // 40 + 25 + 10 = 75: two first items, the added one and m1 lie above it.
    EXPECT_EQ(mList->GetItem(4)->getY(), 75);

    // Removed items leave the selection.
    mList->SelectItem(1, false);
    mList->SelectItem(4, false);
    mList->SelectItem(3, false);
    // Removes indices 2 to 4. Both 4 and the current 3 leave the selection, so the remaining
    // entry, 1, becomes current.
    mList->RemoveLastItems(true, 3);
    EXPECT_EQ(mList->GetNbItems(), 2u);
    EXPECT_EQ(Selection(), (std::vector<int>{1}));
    EXPECT_EQ(mList->GetActiveIndex(), 1);
    EXPECT_EQ(mList->getHeight(), 40);
    mList->ClearSelection();
    // Asking for more items than the list has empties it.
    mList->RemoveLastItems(true, 10);
    EXPECT_TRUE(mList->IsEmpty());
    EXPECT_EQ(mList->getHeight(), 0);
}

TEST_F(SCListFixture, ItemDestroyedBeforeTheList)
{
    MakeItems(3);
    std::unique_ptr<SmartComponent> gone = mList->RemoveChildSmartComponent("L_Item_2");
    // The test owns the removed child and destroys it while the list still has an entry for it.
    gone.reset();
    // The entry stays as a null pointer, so the indices of later items do not shift and callers of
    // GetItem must expect null.
    EXPECT_EQ(mList->GetItem(1), nullptr);
    // These calls have no expectations; they must get past the null entry, and so must the list's
    // own destruction.
    mList->SelectItem(1, true);
    mList->ClearSelection();
    mList->ReorganizeToFit(0);
    mList.reset();
}

TEST(SCListCreate, Attributes)
{
    BuildContext context;
    // The colour is written as alpha, red, green, blue in hex, and each flag here is the opposite
    // of its default checked below.
    XmlFragment xml(R"(<sclist fit-on-child-resize="1" allow-empty-selection="0" multi-select-order="0" active-color="ff112233"/>)");
    std::unique_ptr<SCList> list(SCList::Create(xml.Root(), "L", context));
    EXPECT_TRUE(list->GetFitOnChildResize());
    EXPECT_FALSE(list->GetAllowEmptySelection());
    EXPECT_EQ(list->GetMultiSelectOrder(), 0);
    EXPECT_EQ(list->GetActiveColour(), juce::Colour(0xff112233u));

    XmlFragment plain("<sclist/>");
    std::unique_ptr<SCList> defaults(SCList::Create(plain.Root(), "L", context));
    EXPECT_FALSE(defaults->GetFitOnChildResize());
    EXPECT_TRUE(defaults->GetAllowEmptySelection());
    EXPECT_EQ(defaults->GetMultiSelectOrder(), 1);
    EXPECT_EQ(defaults->GetActiveColour().getARGB(), 0u);

    XmlFragment bad(R"(<sclist allow-empty-selection="true"/>)");
    // Flags accept 0 or 1 alone, so the word true throws. The unique_ptr would free the list if
    // Create did return one.
    EXPECT_EQ(ThrownMessage([&] { std::unique_ptr<SCList>(SCList::Create(bad.Root(), "L", context)); }),
              "Invalid argument for attribute allow-empty-selection in node sclist: required 0 or 1");
}
} // namespace
