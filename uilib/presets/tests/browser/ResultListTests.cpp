/*
 * Drives the result list, its header, its footer and the scrolling container through direct calls
 * and hand-made mouse, key and drag events. The fixture's probe records what the list reports to
 * its listeners, and the tests compare that record with the rows and the selection the list holds.
 * Geometry underlies the list tests: rows are 20 high at width 200, so a y position picks the row
 * and an x position the column. Header and footer are tested apart from the list.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "logcapture/LogCapture.h"
#include "widgets/core/Button.h"
#include "widgets/core/ZoomableComponent.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;
using Row = PresetBrowserResultList::Row;

namespace
{
/** Records what the list reports. */
struct ListProbe : PresetBrowserResultList::IListener
{
    // A source of -1 stands for an emptied slot, so a removal is recorded as {row, -1}.
    void OnRowMoved(int target, int source) override { moves.emplace_back(target, source); }
    void OnSelectionChanged(const std::vector<int>& rows) override { selections.push_back(rows); }
    void OnFavoriteChanged(int row, const Row& entry) override { favourites.emplace_back(row, entry.isFavorite); }

    std::vector<std::pair<int, int>> moves;
    std::vector<std::vector<int>> selections;
    std::vector<std::pair<int, bool>> favourites;
};

// JUCE looks for the drag container among a component's parents, so a list that starts a drag has
// to be a child of a component like this.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

/** A list 200 wide with rows 20 high (design sizes given for that width), five rows. */
class ResultList : public ::testing::Test
{
protected:
    ResultList()
    {
        // The width comes first, as it is the one the design sizes are given for. The height can
        // be 0 because the list sets it itself once it has rows.
        mList.setSize(200, 0);
        mList.UpdateAfterChildrenLoading();
        std::vector<Row> rows;
        for (int i = 0; i < 5; ++i)
            rows.push_back({"preset " + std::to_string(i), "type", i == 4, false});
        mList.SetRows(std::move(rows));
        mList.mListListeners.insert(&mProbe);
    }

    /** A release at (x, y) a second after the previous one, with modifiers. */
    void Release(float x, float y, juce::ModifierKeys mods = {}, int afterMs = 1000)
    {
        // The time is carried forward by hand: a full second keeps two clicks apart, while the
        // double-click test passes half the system's timeout to bring them together.
        mTime = mTime + juce::RelativeTime::milliseconds(afterMs);
        mList.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 0.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, &mList, &mList, mTime, {x, y}, mTime, 1, false));
    }
    // Row 3 gives y = 65, five pixels below that row's top at 60. With x = 50 the click falls left
    // of the star column.
    void ClickRow(int row, juce::ModifierKeys mods = {}) { Release(50.0f, static_cast<float>(row * 20 + 5), mods); }
    void Drag(int row, juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        mList.mouseDrag(Brivant::Testing::MakeDragEvent(&mList, 50.0f, static_cast<float>(row * 20 + 5), 0.0f, 4.0f, mods));
    }
    const std::vector<int>& Selection() const { return mList.GetSelectedRows(); }

    PresetBrowserResultList mList{"PRL Body", juce::Colours::white, juce::Colours::yellow, juce::Colours::black,
                                  juce::Colours::grey, 10.0f, 20.0f, juce::Colours::blue, juce::Colours::red,
                                  juce::Colours::green, "DejaVu Sans"};
    ListProbe mProbe;
    juce::Time mTime = juce::Time::getCurrentTime();
};

// In JUCE the command modifier is Cmd on macOS and Ctrl elsewhere, so the tests hold on either
// platform.
const juce::ModifierKeys kCommand(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kShift(juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F(ResultList, RowsGiveTheHeightAndPositions)
{
    int changes = 0;
    mList.mListChanged.connect([&] { ++changes; });
    EXPECT_EQ(mList.GetRowHeight(), 20);
    EXPECT_EQ(mList.getHeight(), 100);
    EXPECT_EQ(mList.GetRowAt(45), 2);
    // A position above the list needs its own check: dividing -1 by 20 as integers gives 0, which
    // would pick the first row.
    EXPECT_EQ(mList.GetRowAt(-1), -1);
    EXPECT_EQ(mList.GetRowAt(100), -1);
    EXPECT_EQ(mList.GetRowTop(3), 60);
    // Row 7 does not exist, and the answer is 0 instead of 140.
    EXPECT_EQ(mList.GetRowTop(7), 0);
    mList.SetRows({});
    EXPECT_EQ(mList.getHeight(), 0);
    EXPECT_EQ(changes, 1);
    // The rows follow the width.
    mList.SetRows({Row{}, Row{}});
    // Twice the design width gives rows of 40, and the list then corrects the height it was handed
    // from 40 to 80.
    mList.setSize(400, mList.getHeight());
    EXPECT_EQ(mList.GetRowHeight(), 40);
    EXPECT_EQ(mList.getHeight(), 80);
}

TEST_F(ResultList, ClicksSelectAndAreAlwaysReported)
{
    ClickRow(1);
    EXPECT_EQ(Selection(), std::vector<int>{1});
    ClickRow(1);
    EXPECT_EQ(Selection(), std::vector<int>{1});
    EXPECT_EQ(mProbe.selections.size(), 2u) << "a click on the selected row is still reported";
    ClickRow(3);
    EXPECT_EQ(Selection(), std::vector<int>{3});
    ClickRow(0, kCommand);
    // A command click appends the row or takes it out again, so the vector keeps the order of the
    // clicks: 3 before 0.
    EXPECT_EQ(Selection(), (std::vector<int>{3, 0}));
    ClickRow(3, kCommand);
    EXPECT_EQ(Selection(), std::vector<int>{0});
    ClickRow(2, kShift);
    EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2}));
    ClickRow(4);
    // The range runs from row 4 back up to row 1, yet it is stored in ascending order.
    ClickRow(1, kShift);
    EXPECT_EQ(Selection(), (std::vector<int>{1, 2, 3, 4}));
    // Below the rows: nothing selected.
    Release(50.0f, 150.0f);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(mProbe.selections.back(), std::vector<int>{});
}

TEST_F(ResultList, TheSecondReleaseOfADoubleClickIsIgnored)
{
    int doubles = 0;
    mList.mListDoubleClicked.connect([&] { ++doubles; });
    ClickRow(2);
    // This release hits row 0 within the timeout. It neither selects that row nor makes a second
    // report, so the row of the first click stays selected.
    Release(50.0f, 5.0f, {}, juce::MouseEvent::getDoubleClickTimeout() / 2);
    EXPECT_EQ(Selection(), std::vector<int>{2});
    EXPECT_EQ(mProbe.selections.size(), 1u);
    mList.mouseDoubleClick(Brivant::Testing::MakeMouseEvent(&mList, 50.0f, 5.0f));
    EXPECT_EQ(doubles, 1);
}

TEST_F(ResultList, StarAndRemoveColumns)
{
    // Star column: 150 < x < 170.
    Release(160.0f, 25.0f);
    ASSERT_EQ(mProbe.favourites.size(), 1u);
    EXPECT_EQ(mProbe.favourites[0], std::make_pair(1, true));
    EXPECT_TRUE(mList.GetRows()[1].isFavorite);
    EXPECT_TRUE(Selection().empty()) << "the star does not select";
    // A star click still sends one report, here with the unchanged empty selection.
    EXPECT_EQ(mProbe.selections.size(), 1u);

    // Remove mark of a user playlist: x > 180.
    mList.SetPlaylistMode(true, false);
    Release(190.0f, 45.0f);
    EXPECT_EQ(mProbe.moves, (std::vector<std::pair<int, int>>{{2, -1}}));
    // The row is blanked and keeps its place, so the indices of the rows after it do not shift.
    EXPECT_EQ(mList.GetRows()[2].name, "");
    // A factory playlist has no remove mark: a plain click.
    mList.SetPlaylistMode(true, true);
    Release(190.0f, 65.0f);
    EXPECT_EQ(mProbe.moves.size(), 1u);
    EXPECT_EQ(Selection(), std::vector<int>{3});
    // Outside the rows the columns count as a plain click.
    Release(160.0f, 150.0f);
    EXPECT_EQ(mProbe.favourites.size(), 1u);
}

TEST_F(ResultList, ArrowKeysStepFromTheLastSelectedRowAndWrap)
{
    EXPECT_FALSE(mList.keyPressed(juce::KeyPress(juce::KeyPress::downKey))) << "nothing selected";
    mList.SetSelectedRows({0}, false);
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(Selection(), std::vector<int>{4});
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Selection(), std::vector<int>{0});
    mList.SetSelectedRows({3, 1}, false);
    // The step starts from the entry selected last, not the highest: after {3, 1} it goes from 1
    // to 2.
    mList.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(Selection(), std::vector<int>{2});
    // Three arrow keys were handled and three reports came, so the SetSelectedRows calls with
    // false as second argument reported nothing.
    EXPECT_EQ(mProbe.selections.size(), 3u);
    EXPECT_FALSE(mList.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    mList.SetPlaylistMode(true, false);
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_FALSE(mList.keyPressed(juce::KeyPress('a')));
}

TEST_F(ResultList, DragsReportTheirRowsAndEndWithoutAClick)
{
    DragHost host;
    host.setSize(300, 300);
    host.addAndMakeVisible(mList);
    std::vector<int> lists;
    std::vector<int> singles;
    mList.mStartDraggingPresetList.connect([&](int count) { lists.push_back(count); });
    mList.mStartDraggingPreset.connect([&](int multi) { singles.push_back(multi); });

    // Selected in the order 3, 0, 1, while the dragged rows come out sorted. The selection itself
    // must keep its order, as the arrow keys step from its last entry.
    mList.SetSelectedRows({3, 0, 1}, false);
    Drag(1);
    EXPECT_TRUE(mList.IsDragging());
    EXPECT_EQ(mList.GetDraggedRows(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Selection(), (std::vector<int>{3, 0, 1})) << "the selection is put back";
    // A drag of several rows signals mStartDraggingPresetList with their count; a single row
    // signals mStartDraggingPreset instead.
    EXPECT_EQ(lists, std::vector<int>{3});
    EXPECT_TRUE(singles.empty());
    ClickRow(2);
    EXPECT_FALSE(mList.IsDragging());
    EXPECT_EQ(Selection(), (std::vector<int>{3, 0, 1})) << "the release ending a drag selects nothing";

    // A row outside the selection is dragged alone.
    Drag(4);
    EXPECT_EQ(mList.GetDraggedRows(), std::vector<int>{4});
    EXPECT_EQ(singles, std::vector<int>{1});
    ClickRow(4);
    // With command held, the row under the mouse is first toggled out of {3, 0, 1}, so rows 1 and
    // 3 are dragged.
    Drag(0, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ(mList.GetDraggedRows(), (std::vector<int>{1, 3}));
    host.removeChildComponent(&mList);
}

TEST_F(ResultList, RowsMoveInsideAUserPlaylist)
{
    DragHost host;
    host.addAndMakeVisible(mList);
    mList.SetPlaylistMode(true, false);
    mList.SetSelectedRows({1}, false);
    Drag(1);
    // Ends the drag on the source side. The dragged row is remembered past this release, since the
    // hover and drop below still work with row 1.
    ClickRow(1);
    using Details = juce::DragAndDropTarget::SourceDetails;
    // The position {50, 65} lies in row 3. The description has to match too, as the refused
    // DRAG_PLAYLIST shows.
    const Details over(PresetBrowserResultList::kDragDescription, &mList, {50, 65});
    ASSERT_TRUE(mList.isInterestedInDragSource(over));
    EXPECT_FALSE(mList.isInterestedInDragSource(Details("DRAG_PLAYLIST", &mList, {50, 65})));

    mList.itemDragMove(over);
    EXPECT_EQ(mList.GetHoverRow(), 3);
    EXPECT_EQ(mList.GetRows()[1].name, "") << "the dragged row is shown empty";
    LogCapture log({"preset"});
    mList.itemDropped(over);
    EXPECT_EQ(mList.GetRows()[3].name, "preset 1");
    // The move is reported in two steps: row 3 takes the entry of row 1, then row 1 is emptied. A
    // listener that copies its own data needs them in this order.
    EXPECT_EQ(mProbe.moves, (std::vector<std::pair<int, int>>{{3, 1}, {1, -1}}));
    EXPECT_TRUE(log.Has("Add row preset 1 on idx 3"));

    // Dropped back on its own slot: the entry returns and nothing is reported.
    mList.SetSelectedRows({0}, false);
    Drag(0);
    ClickRow(0);
    const Details home(PresetBrowserResultList::kDragDescription, &mList, {50, 5});
    mList.itemDragMove(home);
    // Source and target are both row 0. The hover had blanked the dragged row, so the drop has to
    // put the entry back without treating it as a move.
    mList.itemDropped(home);
    EXPECT_EQ(mList.GetRows()[0].name, "preset 0");
    EXPECT_EQ(mProbe.moves.size(), 2u);

    mList.SetPlaylistMode(true, true);
    EXPECT_FALSE(mList.isInterestedInDragSource(home)) << "a factory playlist takes no drop";
    host.removeChildComponent(&mList);
}

TEST(ResultListHeader, ButtonsColumnsAndPlaylistTitle)
{
    struct Probe : PresetBrowserResultListHeader::IListener
    {
        void OnColumn2TypeChanged(int type) override { types.push_back(type); }
        void OnSortChanged(int column, bool ascending) override { sorts.emplace_back(column, ascending); }
        std::vector<int> types;
        std::vector<std::pair<int, bool>> sorts;
    } probe;
    PresetBrowserResultListHeader header("PRL Header", juce::Colours::black, juce::Colours::white,
                                         juce::Colours::grey, juce::Colours::red, 14.0f, 12.0f, 10.0f, "DejaVu Sans");
    header.setSize(200, 40);
    // Without its buttons the header cannot load. The message names the first one missing, and a
    // later call succeeds once all three are added.
    EXPECT_EQ(ThrownMessage([&] { header.UpdateAfterChildrenLoading(); }),
              "PRL component is missing : PRL Header Sort Button 1");
    std::vector<Button*> buttons;
    for (const char* name : {PresetBrowserResultListHeader::kSortButton1, PresetBrowserResultListHeader::kSortButton2,
                             PresetBrowserResultListHeader::kSelectButton})
    {
        buttons.push_back(new Button(name, false));
        header.AddChildSmartComponent(buttons.back());
    }
    header.UpdateAfterChildrenLoading();
    EXPECT_TRUE(header.IsLoaded());
    header.mHeaderListeners.insert(&probe);

    header.SetColumn2Type(3);
    const juce::MouseEvent event = Brivant::Testing::MakeMouseEvent(buttons[1]);
    header.onSmartComponentClicked(buttons[1], event);
    header.onSmartComponentClicked(buttons[0], event);
    header.onSmartComponentClicked(buttons[0], event);
    // The second button sorts by the type shown in column 2, hence 3 and not 2. A first click on a
    // column sorts descending, and the next on the same column flips it.
    EXPECT_EQ(probe.sorts, (std::vector<std::pair<int, bool>>{{3, false}, {1, false}, {1, true}}));
    EXPECT_EQ(buttons[0]->GetIcon().iconText, PresetBrowserResultListHeader::kAscendingGlyph);
    EXPECT_EQ(buttons[1]->GetIcon().iconText, PresetBrowserResultListHeader::kDescendingGlyph);

    header.SetPlaylistMode(true, "Live");
    EXPECT_EQ(header.GetTitle(), "Playlist : Live");
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_FALSE(buttons[1]->isVisible());
    header.SetPlaylistMode(false, "");
    EXPECT_EQ(header.GetTitle(), "Results");
    EXPECT_TRUE(buttons[0]->isVisible());

    const juce::PopupMenu menu = header.BuildColumn2Menu();
    int items = 0;
    bool ticked = false;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        ++items;
        ticked = ticked || (it.getItem().isTicked && it.getItem().itemID == 2);
    }
    EXPECT_EQ(items, 4) << "no instrument item outside the multi-instrument host";
    EXPECT_TRUE(ticked) << "Sound Designer is the current type";
    // Item 4 maps to type 6, so menu ids cannot be used as types directly.
    header.ChooseColumn2Type(PresetBrowserResultListHeader::Column2TypeOfMenuItem(4));
    EXPECT_EQ(probe.types, std::vector<int>{6});
    EXPECT_EQ(header.GetColumn2Type(), 6);
}

TEST(ResultListHeader, SecondColumnTitles)
{
    const std::pair<int, const char*> cases[] = {{2, "TYPE"},       {3, "DESIGNER"}, {4, "FAVORITE"}, {5, "INSTRUMENT"},
                                                 {6, "BANK"},       {1, "TYPE"},     {7, "TYPE"}};
    for (const auto& [type, title] : cases)
        EXPECT_EQ(PresetBrowserResultListHeader::Column2Title(type), title) << type;
    // Items 1 to 3 are one below their type, but 4 gives 6 and 5 gives 5. JUCE returns 0 for a
    // dismissed menu, and it stays 0.
    const std::pair<int, int> items[] = {{1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 5}, {0, 0}};
    for (const auto& [item, type] : items)
        EXPECT_EQ(PresetBrowserResultListHeader::Column2TypeOfMenuItem(item), type) << item;
}

TEST(ResultListFooter, CountsAndTheme)
{
    DeclarativeUI::BuildContext context;
    for (const char* name : {"BROWSER_GLOB_COLOR_3", "BROWSER_SPEC_COLOR_2", "BROWSER_GLOB_COLOR_2"})
        context.mMacros[name] = "ff102030";
    Brivant::Testing::XmlFragment node("<presetbrowserresultlistfooter/>");
    // Create throws before delete receives a pointer. Should it return instead, the object is
    // freed and the comparison fails.
    EXPECT_EQ(ThrownMessage([&] { delete PresetBrowserResultListFooter::Create(node.Root(), "PRL Footer", context); }),
              "Color constant is missing : BROWSER_FONT");
    context.mMacros["BROWSER_FONT"] = "DejaVu Sans";
    context.mNumericConstants["BROWSER_FONTSIZE_TEXT"] = 12.0;
    EXPECT_EQ(ThrownMessage([&] { delete PresetBrowserResultListFooter::Create(node.Root(), "PRL Footer", context); }),
              "Font size constant is missing : BROWSER_SCROLLBAR_WIDTH");
    context.mNumericConstants["BROWSER_SCROLLBAR_WIDTH"] = 8.0;
    std::unique_ptr<PresetBrowserResultListFooter> footer(
        PresetBrowserResultListFooter::Create(node.Root(), "PRL Footer", context));
    EXPECT_EQ(footer->GetCounterText(), "0 of 0 Selected");
    footer->SetCounts(2, 17);
    EXPECT_EQ(footer->GetCounterText(), "2 of 17 Selected");

    // A colour macro is read after the macros are replaced; no hexadecimal digit fails.
    context.mMacros["BASE"] = "ff00ff00";
    context.mMacros["BROWSER_GLOB_COLOR_3"] = "BASE";
    // The value is resolved in two steps: BROWSER_GLOB_COLOR_3 gives BASE, and BASE gives
    // ff00ff00.
    EXPECT_EQ(ResultListTheme::Colour(context, "BROWSER_GLOB_COLOR_3"), juce::Colour(0xff00ff00u));
    context.mMacros["BROWSER_GLOB_COLOR_3"] = "none";
    // The text begins with a letter that is no hexadecimal digit, so there is nothing to read as a
    // number.
    EXPECT_THROW(ResultListTheme::Colour(context, "BROWSER_GLOB_COLOR_3"), std::invalid_argument);

    for (const char* tag : {"presetbrowserresultlistheader", "presetbrowserresultlist", "presetbrowserresultlistfooter"})
        EXPECT_NE(DeclarativeUI::ElementRegistry::FindComponent(tag), nullptr) << tag;
}

TEST_F(ResultList, PaintingFillsTheSelectionAndNeverThrows)
{
    // Painting with a font that cannot be loaded still draws (the default font stands in).
    mList.SetSelectedRows({1}, false);
    mList.SetPlaylistMode(true, false);
    // The image starts cleared, so the red value of 255 has to come from painting. Pixel (60, 25)
    // lies in row 1, which covers y from 20 to 39.
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(image);
    EXPECT_NO_THROW(mList.DrawComponent(g));
    EXPECT_EQ(image.getPixelAt(60, 25).getRed(), 255) << "the selected row's background";
    const juce::Image drag = [&] {
        mList.SetSelectedRows({1, 2}, false);
        // The image is made from the dragged rows, not the selection, so two selected rows alone
        // give an invalid one.
        return mList.CreateDragImage();
    }();
    EXPECT_FALSE(drag.isValid()) << "nothing dragged yet";
}


TEST(ResultListContainer, TheScrollingContainerIsFoundAndLimitsThePaintedRows)
{
    // The second argument equals the list's own name, which ties the two together; the component
    // named other below has a different text there and is not taken as the container.
    ZoomableComponent zoom("zoom", "PRL Body", "", false, false, false, false);
    zoom.setBounds(0, 0, 200, 60);
    auto* list = new PresetBrowserResultList("PRL Body", juce::Colours::white, juce::Colours::yellow,
                                             juce::Colours::black, juce::Colours::grey, 10.0f, 20.0f,
                                             juce::Colours::blue, juce::Colours::red, juce::Colours::green, "DejaVu Sans");
    zoom.AddChildSmartComponent(list);
    list->setBounds(0, 0, 200, 0);
    list->UpdateAfterChildrenLoading();
    zoom.UpdateAfterChildrenLoading();
    // The container is looked for here, so the list must have been added to it before this call.
    list->InitAfterAllGUILoaded(nullptr);
    ASSERT_EQ(list->GetContainer(), &zoom);

    list->SetRows(std::vector<Row>(10));
    // Rows 0 to 2 are visible: one more row is painted on each side where there is one.
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    const juce::Rectangle<int> visible = zoom.GetViewportBounds();
    // With a bottom of 60 this is (60 - 20) / 20 + 1 = 3. The viewport's own bounds are used
    // because they may be smaller than the component.
    EXPECT_EQ(list->GetLastVisibleRow(), (visible.getBottom() - 20) / 20 + 1) << visible.toString();
    EXPECT_LT(list->GetLastVisibleRow(), 10);
    // A viewport reaching past the last row paints every row.
    list->SetRows(std::vector<Row>(2));
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    // The result stops at the row count, 2, which is one past the last index, so it is a bound and
    // not the index of a row.
    EXPECT_EQ(list->GetLastVisibleRow(), 2);

    ZoomableComponent other("zoom", "Something else", "", false, false, false, false);
    auto* stray = new PresetBrowserResultList("PRL Body", juce::Colours::white, juce::Colours::yellow,
                                              juce::Colours::black, juce::Colours::grey, 10.0f, 20.0f,
                                              juce::Colours::blue, juce::Colours::red, juce::Colours::green,
                                              "DejaVu Sans");
    other.AddChildSmartComponent(stray);
    stray->InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(stray->GetContainer(), nullptr);
    EXPECT_EQ(stray->GetLastVisibleRow(), 1) << "without a container every row is painted";
}
