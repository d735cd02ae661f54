/*
 * Shows the playlists as a list of buttons, with one extra item at the end for adding another, and
 * turns clicks, typed names and drops into calls on the controller. An item's position matches a
 * position in ListPlaylists(), whereas a playlist's own number is its idx, and these numbers may
 * have gaps. Changes to playlists go to the controller first, then ShowSaveError reports a
 * failure, then the items are refreshed from the catalogue. One timer drives both the fading
 * highlight of drop targets and the delayed deletion. The path of the playlist file is static,
 * shared by the panels, and saving is refused until it is set.
 */
#include "presets/browser/PlaylistComponent.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "presets/IPresetManager.h"
#include "browser/ErrorMessageDialog.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "presetfiles/InstrumentTable.h"
#include "presets/browser/PresetBrowserController.h"
#include "description/xml/xml_tools.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/FileReading.h"
#include "foundation/Resources.h"
#include "foundation/StlUtils.h"
#include "presetfiles/PresetFiles.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
// Empty means that no playlist file is set up. SaveToFile refuses to write in that state, and
// EnsurePlaylistFile takes it as the sign that the setup still has to be done.
std::string PlaylistComponent::sPlaylistConfFile;
std::string PlaylistComponent::sPlaylistPresetsRoot;

// The path is only checked here; the writing itself is left to the controller, which holds the
// playlists. Returns false with a text in reason when no file is set up.
bool PlaylistComponent::SaveToFile(PresetBrowserController& controller, std::string* reason)
{
    std::string ignored;
    // Callers may pass null for reason. Binding to a local string then lets the rest of the
    // function write the text without testing the pointer again.
    std::string& why = reason != nullptr ? *reason : ignored;
    if (sPlaylistConfFile.empty())
    {
        BrivantLog("gui", kLogError, "PlaylistComponent", ":", __LINE__, " [ ", "SaveToFile", " ] ",
                   " Cannot save playlist to file because sPlaylistConfFile is empty");
        why = "no playlist file is set up";
        return false;
    }
    return controller.writePlaylistsToFile(why);
}

// Reduces the outcome of the strict read to yes or no: anything but a file read whole counts as
// failure. Use ReadPlaylistFile where the kinds of failure must be told apart.
bool PlaylistComponent::ParseFromFile(std::vector<PlaylistFileEntry>& entries, bool firstOnly)
{
    return ReadPlaylistFile(entries, firstOnly) == FileRead::Whole;
}

// Reads from the static path, so that path must be set before the call. With firstOnly the caller
// asks for no more than the first playlist.
PlaylistComponent::FileRead PlaylistComponent::ReadPlaylistFile(std::vector<PlaylistFileEntry>& entries,
                                                                bool firstOnly)
{
    return PlaylistFile::ReadStrictly(sPlaylistConfFile, entries, firstOnly);
}

PlaylistComponent::PlaylistComponent(const std::string& name, const SFilledComponentData& data,
                                     PresetBrowserController* controller)
    : EditableSmartFilledComponent(name, data, controller), mDraggingLine(name + "_DraggingLine")
{
    // Added without being made visible: the line appears only while a dragged playlist is over a
    // place that can take it.
    addChildComponent(mDraggingLine);
    // The signals are registered by address, so the members must stay where they are for as long
    // as the registrations are used.
    RegisterSignal("UpdatePresetInfo", DeclarativeUI::kSignalVoid, &mUpdatePresetInfo);
    RegisterSignal("StudioViewSwitchInstrument", DeclarativeUI::kSignalVoid, &mStudioViewSwitchInstrument);
    RegisterSignal("StudioViewSwitchInstrument_Id", DeclarativeUI::kSignalInt, &mStudioViewSwitchInstrumentId);
    RegisterSignal("PlaylistFileError", DeclarativeUI::kSignalString, &mPlaylistFileError);
    RegisterSlot("StartDraggingPresetList", DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int count) { UpdateDropTargets(count); }));
    RegisterSlot("SetStudioView", DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int value) { SetStudioView(value); }));
    // This slot has the same name as a signal registered above. The slot receives an instrument
    // number, while the signal carries no value and is sent once the switch is done.
    RegisterSlot("StudioViewSwitchInstrument", DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int value) { SwitchStudioViewInstrument(value); }));
}

// The timer is stopped first so that no callback works on items that are being destroyed.
// DeleteItems then detaches this panel from the items while both still exist.
PlaylistComponent::~PlaylistComponent()
{
    stopTimer();
    DeleteItems();
    mUpdatePresetInfo.disconnect_all_slots();
    mStudioViewSwitchInstrument.disconnect_all_slots();
    mStudioViewSwitchInstrumentId.disconnect_all_slots();
    mPlaylistFileError.disconnect_all_slots();
}

// Returns a panel that the caller owns. Throws if the builder has no preset manager, since the
// panel needs the controller that the manager gives access to.
PlaylistComponent* PlaylistComponent::Create(const xml_tools::XmlNode* node, const std::string& name,
                                             DeclarativeUI::UIBuilder& builder)
{
    const SFilledComponentData data = ReadFilledComponentData(node, builder.GetBuildContext());
    IPresetManager* manager = builder.GetPresetManager();
    if (manager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetBrowserController* controller = &manager->GetPresetBrowserController();
    // The panel's first use: from now on the playlists are those of the user's playlist file.
    const std::vector<PlaylistInfo> playlists = controller->listPlaylists();
    // The catalogue is asked before the file is set up, because the answer decides whether the
    // factory playlists may be copied: one playlist not marked as factory is enough to prevent it.
    EnsurePlaylistFile(std::any_of(playlists.begin(), playlists.end(),
                                   [](const PlaylistInfo& playlist) { return !playlist.factory; }));
    // Held by a unique_ptr until the end, so that an exception while the width attribute is read
    // frees the panel.
    auto panel = std::make_unique<PlaylistComponent>(name, data, controller);
    const auto* width = node->first_attribute("edit-width");
    // Without an edit-width attribute the width is 100; a given value may be any int.
    panel->SetEditWidth(width != nullptr ? CheckedNumbers::ReadInt(width->value(), INT_MIN, INT_MAX) : 100);
    return panel.release();
}

// The delete dialog is looked up here and not in the constructor because it is another child of
// the preset browser, found by name, and exists only after the layout is loaded. A missing
// browser, a missing dialog or one of another type all end in the exception below.
void PlaylistComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    if (mController != nullptr && mController->getPresetBrowser() != nullptr)
        mDeleteDialog = dynamic_cast<OkCancelDialog*>(
            mController->getPresetBrowser()->FindChildComponent("missing playlist delete dialog", true));
    if (mDeleteDialog == nullptr)
        throw CException("Missing mandatory delete dialog in PresetBrowser", "src/PresetBrowser/PlaylistComponent", 50);
    SmartFilledComponent::InitAfterAllGUILoaded(root);
}

// Items --------------------------------------------------------------------------------------

int PlaylistComponent::FindItemPosition(const juce::Component* component) const
{
    // Only the visible items are searched, so a component that is no item, such as a delete button
    // or null, gives -1.
    for (std::size_t position = 0; position < GetVisibleCount(); ++position)
        if (mItems[position].get() == component)
            return static_cast<int>(position);
    return -1;
}

// Detaches this panel from each item, its editor and its buttons, then destroys them. Pointers and
// references to items are invalid afterwards. Callers also use it to force a refresh, since
// RebuildItems does nothing while the count is unchanged.
void PlaylistComponent::DeleteItems()
{
    for (auto& item : mItems)
    {
        item->RemoveListener(this);
        item->GetEditor().RemoveListener(this);
        // Only the user's playlists are given these buttons by SetupPlaylistItem, so either
        // pointer can be null.
        for (Button* subButton : {item->GetDeleteButton(), item->GetEditButton()})
            if (subButton != nullptr)
                subButton->RemoveListener(this);
    }
    mItems.clear();
    mVisibleCount = 0;
}

// Asks the controller on each call, so the result follows the catalogue after a change. Without a
// controller the list is empty.
std::vector<PlaylistInfo> PlaylistComponent::ListPlaylists() const
{
    return mController != nullptr ? mController->listPlaylists() : std::vector<PlaylistInfo>();
}

std::vector<std::string> PlaylistComponent::CataloguePlaylistNames()
{
    std::vector<std::string> names;
    for (const PlaylistInfo& info : ListPlaylists())
        names.push_back(info.name);
    return names;
}

void PlaylistComponent::ShowItems(const std::vector<std::string>& names, bool keepSelection, bool)
{
    RebuildItems(names, keepSelection);
}

// Takes the names of the playlists alone and appends the add item itself. The details of each item
// come from the catalogue by position, so names must be in the order of ListPlaylists().
void PlaylistComponent::RebuildItems(const std::vector<std::string>& names, bool keepSelection)
{
    std::vector<std::string> items = names;
    items.emplace_back(kAddItemName);
    // Compares counts, not names: three playlists and four visible items means nothing is rebuilt,
    // even after a rename or a move. Callers that changed no count must call DeleteItems first.
    if (items.size() == GetVisibleCount())
        return;
    DeleteItems();
    SetItems(items, keepSelection);
    UpdateChildrenBounds();
    mShownFlag = false;
    const std::vector<PlaylistInfo> playlists = ListPlaylists();
    // The bound leaves out the add item. A name beyond the end of the catalogue gets an entry with
    // idx -1, which the other methods treat as no playlist.
    for (std::size_t position = 0; position + 1 < items.size(); ++position)
        SetupPlaylistItem(position, position < playlists.size() ? playlists[position] : PlaylistInfo{"", -1, false});
    SetupAddItem();
}

// Puts one item into its resting state: editor closed, label taken from info. Only a playlist of
// the user's can be dragged, renamed or deleted, so a factory one gets neither buttons nor the
// drag name.
void PlaylistComponent::SetupPlaylistItem(std::size_t position, const PlaylistInfo& info)
{
    if (position >= GetVisibleCount())
        return;
    EditableButton& item = *mItems[position];
    if (item.IsEditorShown())
        item.HideEditor();
    item.SetEditMode(false);
    item.mText = GetPlaylistLabel(info);
    item.mJustification = mJustification;
    item.GetEditor().AddListener(this);
    if (info.factory)
        item.UpdateChildrenBounds();
    else
    {
        item.SetDraggable(true, kPlaylistDrag);
        item.CreateDeleteButton();
        item.CreateEditButton();
        item.GetDeleteButton()->AddListener(this);
        item.GetEditButton()->AddListener(this);
    }
    item.repaint();
}

// Restores the last item as the add item. It has to run after items are added or rebuilt, because
// which item is last changes then.
void PlaylistComponent::SetupAddItem()
{
    if (GetVisibleCount() == 0)
        return;
    const int last = static_cast<int>(GetVisibleCount()) - 1;
    SetItemName(last, kAddItemName);
    EditableButton& item = *mItems[static_cast<std::size_t>(last)];
    item.SetEditMode(true);
    item.mText = kAddItemName;
    item.mJustification = juce::Justification::centred;
    const int next = GetNextFreePlaylistIndex();
    // Hidden once no number is left, which GetNextFreePlaylistIndex reports as -1. The item still
    // exists and still counts as visible in GetVisibleCount, so the arithmetic on the last
    // position holds.
    item.setVisible(next >= 0 && next <= kLastPlaylistIndex);
    if (item.IsEditorShown())
        item.HideEditor();
    item.SetToggleState(false);
}

// Turns an item position into a playlist. The add item and positions out of range give an entry
// with idx -1 and an empty name, so callers test idx and not the position.
PlaylistInfo PlaylistComponent::GetPlaylistInfo(int position)
{
    const std::vector<PlaylistInfo> playlists = ListPlaylists();
    if (position < 0 || position >= static_cast<int>(playlists.size()))
        return {"", -1, false};
    return playlists[static_cast<std::size_t>(position)];
}

// Numbers are shown from one: idx 0 named Live reads "1 - Live".
std::string PlaylistComponent::GetPlaylistLabel(const PlaylistInfo& info)
{
    return std::to_string(info.idx + 1) + " - " + info.name;
}

// Takes the number after the last playlist, which relies on the catalogue listing them by rising
// idx. Gaps are not filled: with 0, 1 and 5 the result is 6. Returns 0 for an empty catalogue and
// -1 when the last number is taken.
int PlaylistComponent::GetNextFreePlaylistIndex()
{
    const std::vector<PlaylistInfo> playlists = ListPlaylists();
    if (playlists.empty())
        return 0;
    const int highest = playlists.back().idx;
    return highest < kLastPlaylistIndex ? highest + 1 : -1;
}

// Selection ----------------------------------------------------------------------------------

void PlaylistComponent::SetSelectedPlaylist(int number)
{
    // A row belongs to the playlist it was chosen in, so it is dropped when the playlist changes
    // and kept when the same one is selected again.
    if (number != mSelectedPlaylist)
        mSelectedRow = -1;
    // Stored even when there are no items to mark, so that the selection can be applied again
    // after a rebuild.
    mSelectedPlaylist = number;
    if (GetPlaylistItemCount() == 0)
        return;
    const std::vector<PlaylistInfo> playlists = ListPlaylists();
    for (std::size_t position = 0; position < GetPlaylistItemCount(); ++position)
    {
        EditableButton& item = *mItems[position];
        // Compares the playlist's idx, not its position: with the numbers 0, 1 and 5, selecting 5
        // marks the third item. The others are switched off and any open editor on them is closed.
        // No signal is sent from here.
        if (position < playlists.size() && playlists[position].idx == number)
        {
            item.SetToggleState(true);
            item.UpdateChildrenBounds();
        }
        else
        {
            if (item.IsEditorShown())
                item.HideEditor();
            item.SetEditMode(false);
            item.SetToggleState(false);
        }
    }
}

// The variant that sends the signal as well; the early return keeps an unchanged selection from
// sending it.
void PlaylistComponent::ChangeSelectedPlaylist(int number)
{
    if (number == mSelectedPlaylist)
        return;
    SetSelectedPlaylist(number);
    mMouseDownVoid();
}

void PlaylistComponent::ChangeSelectedRow(int row)
{
    if (row == mSelectedRow)
        return;
    mSelectedRow = row;
    mMouseDownVoid();
}

// Sorts a click by its source: the add item, a delete or edit button, or a playlist item. Buttons
// are handled first and return, so clicking them leaves the selection alone.
void PlaylistComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    const int position = FindItemPosition(component);
    if (GetVisibleCount() > 0 && position == static_cast<int>(GetVisibleCount()) - 1)
        return; // the add item opens its own editor
    if (GetVisibleCount() == 0)
    {
        mSelectedPlaylist = -1;
        EditableSmartFilledComponent::onSmartComponentClicked(component, event);
        return;
    }
    for (std::size_t index = 0; index < GetPlaylistItemCount(); ++index)
    {
        EditableButton& item = *mItems[index];
        if (component != nullptr && component == item.GetDeleteButton())
        {
            // The item is not removed here, because the click still comes from a button that
            // belongs to it. AskDeletePlaylist only notes the number for the timer.
            AskDeletePlaylist(GetPlaylistInfo(static_cast<int>(index)).idx);
            return;
        }
        if (component != nullptr && component == item.GetEditButton())
        {
            item.SetEditMode(true);
            item.ShowEditor();
            return;
        }
    }
    // Cleared first so that SetSelectedPlaylist sees a change and drops the selected row, even
    // when the same playlist is clicked again. If the clicked item is not switched on, nothing
    // stays selected.
    mSelectedPlaylist = -1;
    if (position >= 0 && mItems[static_cast<std::size_t>(position)]->GetToggleState())
        SetSelectedPlaylist(GetPlaylistInfo(position).idx);
    // Called last, so that the base class handles the click with the new selection already stored.
    EditableSmartFilledComponent::onSmartComponentClicked(component, event);
}

void PlaylistComponent::ClearSelection()
{
    SmartFilledComponent::ClearSelection();
    SetupAddItem();
    // No playlist has the number -1, so this switches off each playlist item and closes its
    // editor.
    SetSelectedPlaylist(-1);
}

// Creating, renaming, deleting ---------------------------------------------------------------

void PlaylistComponent::AddItem(const std::string& name)
{
    const int number = GetNextFreePlaylistIndex();
    BrivantLog("gui", kLogNotice, "Add Playlist ", name, " in index ", number);
    if (mController != nullptr)
    {
        mController->savePlaylist(name, number, false);
        ShowSaveError();
        // The items show the catalogue as it follows the file: without the playlist when the file
        // could not take it, with another program's changes when it made some meanwhile.
        const std::vector<PlaylistInfo> playlists = ListPlaylists();
        // With five playlists shown, the catalogue must now list six, the last having the
        // requested number and name. Only then can a single item be appended; otherwise positions
        // would no longer match, and the whole list is rebuilt.
        if (playlists.size() != GetPlaylistItemCount() + 1 || playlists.back().idx != number ||
            playlists.back().name != name)
        {
            // Needed before the rebuild: a refused save leaves the count as it was, and
            // RebuildItems would return early.
            DeleteItems();
            RebuildItems(CataloguePlaylistNames(), true);
            SetSelectedPlaylist(mSelectedPlaylist);
            return;
        }
    }
    // Calls the base version on purpose: this class's own ShowItems appends the add item itself,
    // and would show it twice.
    if (GetVisibleCount() == 0)
        SmartFilledComponent::ShowItems({kAddItemName}, false, false);
    EditableSmartFilledComponent::AddItem(name);
    // The new playlist stands just before the add item: with four visible items its position is 2.
    const std::size_t added = GetVisibleCount() - 2;
    for (const PlaylistInfo& info : ListPlaylists())
        if (info.idx == number)
            SetupPlaylistItem(added, info);
    EditableButton& item = *mItems[added];
    if (item.IsEditorShown())
        item.HideEditor();
    item.SetToggleState(false);
    // The added item moved the end of the list, and the number just used may have been the last
    // one, so the add item is set up again.
    SetupAddItem();
}

// Ends a rename. The item is found by comparing its editor with the reporting text box, and the
// typed text is saved under the playlist's existing number.
void PlaylistComponent::onReturnKeyPressed(DeclarativeUI::SmartComponent* textBox)
{
    for (std::size_t position = 0; position < GetPlaylistItemCount(); ++position)
    {
        EditableButton& item = *mItems[position];
        // The box reports one Return twice; the second finds the edit already ended.
        if (&item.GetEditor() != textBox || !item.IsEditorShown())
            continue;
        const PlaylistInfo info = GetPlaylistInfo(static_cast<int>(position));
        const std::string text = item.GetEditor().GetText();
        // The editor can still hold the label, number included. Saving that would make "3 - Live"
        // the name and show it as "3 - 3 - Live".
        if (text == GetPlaylistLabel(info))
            return;
        BrivantLog("gui", kLogError, "Update Playlist ", text, " in index ", info.idx);
        if (mController != nullptr)
        {
            mController->savePlaylist(text, info.idx, false);
            ShowSaveError();
        }
        // The label is read back from the catalogue instead of being built from the typed text, so
        // a name that was not taken does not stay on screen.
        item.mText = GetPlaylistLabel(GetPlaylistInfo(static_cast<int>(position)));
        item.HideEditor();
        item.SetEditMode(false);
        return;
    }
}

// Asks for confirmation if the dialog is known, then only records the number. The deletion runs in
// timerCallback, after the click has ended, because rebuilding the items destroys the button that
// was clicked.
void PlaylistComponent::AskDeletePlaylist(int number)
{
    if (mDeleteDialog != nullptr)
    {
        std::string name;
        for (const PlaylistInfo& info : ListPlaylists())
            if (info.idx == number)
                name = info.name;
        mDeleteDialog->SetTitle("Delete Playlist");
        mDeleteDialog->SetLabelText("Are you sure you want to delete the playlist " + name + " ?", -1);
        if (mDeleteDialog->RunModal() != 1)
        {
            BrivantLog("preset", kLogInfo, "delete playlist action canceled by the user");
            return;
        }
    }
    mPendingDeletion = number;
    startTimer(100);
}

// Does one step of the fade and then any waiting deletion. Stopping first makes each run a single
// shot; the fade starts the timer again for as long as it has steps left.
void PlaylistComponent::timerCallback()
{
    stopTimer();
    if (mHighlightCountdown != 0)
    {
        // The countdown goes from 10 to 1, so the opacity falls from the full active colour
        // through nine tenths to one tenth. The run after that finds 0 and restores the normal
        // backgrounds.
        const float alpha = mData.itemActiveColour.getFloatAlpha() * static_cast<float>(mHighlightCountdown) / 10.0f;
        // Bounded by both sizes, as the items may have been rebuilt since the drop targets were
        // marked.
        for (std::size_t index = 0; index < std::min(mDropAllowed.size(), GetVisibleCount()); ++index)
            if (mDropAllowed[index])
                mItems[index]->mBackgroundColour = mData.itemActiveColour.withAlpha(alpha);
        repaint();
        --mHighlightCountdown;
        startTimer(100);
    }
    else
        ResetItemBackgrounds();
    if (mPendingDeletion != -1)
    {
        BrivantLog("gui", kLogError, "Delete Playlist ", mPendingDeletion);
        // Kept aside because the rebuilt items start without the selection, which is applied to
        // them again below.
        const int selected = mSelectedPlaylist;
        if (mController != nullptr)
        {
            mController->deletePlaylist(mPendingDeletion);
            ShowSaveError();
        }
        // A successful deletion lowers the count, so the items are rebuilt; if the playlist is
        // still there, the count is equal and they stay.
        RebuildItems(CataloguePlaylistNames(), true);
        // A deletion that the playlist file could not take leaves the playlist, and its selection.
        const std::vector<PlaylistInfo> playlists = ListPlaylists();
        const bool deleted = std::none_of(playlists.begin(), playlists.end(),
                                          [&](const PlaylistInfo& info) { return info.idx == mPendingDeletion; });
        if (selected == mPendingDeletion && deleted)
            mSelectedPlaylist = -1;
        else
            SetSelectedPlaylist(selected);
        mMouseDownVoid();
        // Back to the value that means nothing is waiting, or the next step of a fade would delete
        // again.
        mPendingDeletion = -1;
        mUpdatePresetInfo();
    }
}

// Moving playlists and dropping presets ------------------------------------------------------

int PlaylistComponent::GetItemIndexAt(juce::Point<int> point) const
{
    for (std::size_t position = 0; position < GetVisibleCount(); ++position)
    {
        const EditableButton& item = *mItems[position];
        const int y = item.getLocalPoint(this, point).y;
        if (y >= 0 && y < item.getHeight())
            return static_cast<int>(position);
    }
    return -1;
}

int PlaylistComponent::GetPlaylistItemContaining(juce::Point<int> point, bool withAddItem) const
{
    const std::size_t count = withAddItem ? GetVisibleCount() : GetPlaylistItemCount();
    for (std::size_t position = 0; position < count; ++position)
        if (mItems[position]->isVisible() && mItems[position]->getBounds().contains(point))
            return static_cast<int>(position);
    return -1;
}

// Gives the free number a dragged playlist would take, or -1. Playlists move only into gaps:
// pointing at number 5 with 2 above it gives 3, while 3 right after 2 leaves no room. The first
// item has nothing above it, and the add item has idx -1, so both give -1.
int PlaylistComponent::GetMoveTargetIndex(juce::Point<int> point)
{
    const int position = GetItemIndexAt(point);
    if (position < 1)
        return -1;
    const int above = GetPlaylistInfo(position - 1).idx;
    const int pointed = GetPlaylistInfo(position).idx;
    const EditableButton& item = *mItems[static_cast<std::size_t>(position)];
    // For an item 30 high only the top 10 count, which ties the drop to the edge between two
    // items.
    const bool upperThird = item.getLocalPoint(this, point).y < item.getHeight() / 3;
    return upperThird && above + 1 < pointed ? above + 1 : -1;
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    const juce::String description = details.description.toString();
    return description == kResultRowsDrag || description == kPlaylistDrag;
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    const juce::String description = details.description.toString();
    if (description == kResultRowsDrag)
        DragMovePresets(details);
    else if (description == kPlaylistDrag)
        DragMovePlaylist(details);
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    const juce::String description = details.description.toString();
    if (description == kResultRowsDrag)
        DropPresets(details);
    else if (description == kPlaylistDrag)
        DropPlaylist(details);
    // Sent after any drop, including one that was refused.
    mUpdatePresetInfo();
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    ResetItemBackgrounds();
    mDraggingLine.setVisible(false);
    repaint();
}

void PlaylistComponent::ResetItemBackgrounds()
{
    for (std::size_t index = 0; index < GetVisibleCount(); ++index)
        mItems[index]->SetBackgroundColours(mData.itemBackgroundColour, mData.itemActiveColour);
}

void PlaylistComponent::DragMovePlaylist(const SourceDetails& details)
{
    const int target = GetMoveTargetIndex(details.localPosition);
    if (target == -1)
        mDraggingLine.setVisible(false);
    else
    {
        const int position = GetItemIndexAt(details.localPosition);
        // Five pixels high and starting two above the item's top, so the line lies across the edge
        // where the playlist would go. A target other than -1 guarantees that the position is
        // valid.
        mDraggingLine.setBounds(0, mItems[static_cast<std::size_t>(position)]->getY() - 2, getWidth(), 5);
        mDraggingLine.mBackgroundColour = mData.itemActiveColour;
        mDraggingLine.setVisible(true);
        mDraggingLine.toFront(false);
    }
    repaint();
}

void PlaylistComponent::DropPlaylist(const SourceDetails& details)
{
    mDraggingLine.setVisible(false);
    // The dragged component must be one of this panel's items; anything else gives -1 and the drop
    // changes nothing.
    const int source = FindItemPosition(details.sourceComponent.get());
    const int target = source >= 0 ? GetMoveTargetIndex(details.localPosition) : -1;
    if (target != -1 && mController != nullptr)
    {
        // A copy taken before the move, since the old number is still needed to see whether the
        // dragged playlist was the selected one.
        const PlaylistInfo dragged = GetPlaylistInfo(source);
        mController->setPlaylistIndex(dragged.name, dragged.idx, target);
        ShowSaveError();
        // Moving changes the order or the numbers but not the count, so the items must be deleted
        // for RebuildItems to act.
        DeleteItems();
        RebuildItems(CataloguePlaylistNames(), true);
        // The selection is a number, so it has to follow the playlist: if 5 was selected and moves
        // to 3, then 3 is selected.
        SetSelectedPlaylist(dragged.idx == mSelectedPlaylist ? target : mSelectedPlaylist);
        mMouseDownVoid();
    }
    repaint();
}

void PlaylistComponent::DragMovePresets(const SourceDetails& details)
{
    const auto* list = dynamic_cast<const PresetBrowserResultList*>(details.sourceComponent.get());
    if (list == nullptr)
        return;
    // Worked out on every move, so the marks fit the number of rows dragged and the current items.
    MarkDropTargets(static_cast<int>(list->GetDraggedRows().size()));
    const int pointed = GetPlaylistItemContaining(details.localPosition);
    for (std::size_t position = 0; position < GetVisibleCount(); ++position)
    {
        EditableButton& item = *mItems[position];
        if (static_cast<int>(position) == pointed && mDropAllowed[position])
            item.mBackgroundColour = mData.itemHoverColour;
        else
            item.mBackgroundColour = item.GetToggleState() ? mData.itemActiveColour : mData.itemBackgroundColour;
    }
    repaint();
}

// Appends the dragged rows to the playlist under the pointer, in the order GetDraggedRows gives
// them. A row that is out of range or has no preset name or bank is skipped, and the others go on.
void PlaylistComponent::DropPresets(const SourceDetails& details)
{
    // The add item too: it holds no playlist, so every row dropped on it is refused with the number -1.
    const int position = GetPlaylistItemContaining(details.localPosition, true);
    if (position < 0 || mController == nullptr)
        return;
    const PlaylistInfo playlist = GetPlaylistInfo(position);
    if (playlist.factory)
    {
        BrivantLog("preset", kLogWarning, "Cannot add preset on factory playlist ", playlist.name);
        return;
    }
    const auto* list = dynamic_cast<const PresetBrowserResultList*>(details.sourceComponent.get());
    if (list == nullptr)
        return;
    for (int row : list->GetDraggedRows())
    {
        const std::vector<PresetResultRow>& results = mController->getResultRows();
        if (row < 0 || row >= static_cast<int>(results.size()))
            continue;
        const PresetDataId preset = results[static_cast<std::size_t>(row)].preset;
        if (preset.name.empty() || preset.bank.empty())
            continue;
        // Asked again for each row, because the row before may have filled a slot: dropping three
        // rows on a playlist used up to slot 3 puts them in 4, 5 and 6.
        const int used = GetUsedLength(playlist.idx);
        if (used == -1)
        {
            BrivantLog("preset", kLogWarning, "Cannot add preset idx ", used, " on playlist ", playlist.idx);
            continue;
        }
        BrivantLog("preset", kLogNotice, "Add preset ", PresetDataIdToString(preset), " on playlist ", playlist.idx,
                   " at the end - idx:", used);
        mController->setPlaylistPreset(mController->findPresetFile(preset), playlist.idx, used);
    }
    // Once after the loop, so that a drop of many rows reports at most one error.
    ShowSaveError();
    repaint();
}

// Gives the slot after the last used one, or -1 if the playlist is unknown or has no slot left.
// Empty slots between used ones are not reused: with slots 0 and 4 filled the result is 5.
int PlaylistComponent::GetUsedLength(int number)
{
    if (mController == nullptr)
        return -1;
    const auto playlists = mController->listPlaylists();
    if (std::none_of(playlists.begin(), playlists.end(), [&](const PlaylistInfo& info) { return info.idx == number; }))
        return -1;
    const std::vector<PlaylistSlot> slots = mController->getPlaylistContent(number);
    // An item whose preset is missing keeps its slot.
    std::set<int> missing;
    for (const PlaylistSlot& item : mController->getMissingPlaylistItems(number))
        missing.insert(item.idx);
    // Runs from the end, so the first slot that counts is the last used one. The test lowers index
    // before the body runs, which lets an unsigned counter stop at zero.
    for (std::size_t index = slots.size(); index-- > 0;)
    {
        if (slots[index].idx > kLastPlaylistIndex ||
            (slots[index].name.empty() && missing.count(slots[index].idx) == 0))
            continue;
        const int used = static_cast<int>(index) + 1;
        return used <= kLastPlaylistIndex ? used : -1;
    }
    // The playlist exists but no slot is in use, so the first one is free.
    return 0;
}

// Tells whether a drop of count rows is offered on this playlist. Factory playlists and entries
// without a number are ruled out before the contents are looked up.
bool PlaylistComponent::CanTake(const PlaylistInfo& info, int count)
{
    if (info.idx < 0 || info.factory)
        return false;
    const int used = GetUsedLength(info.idx);
    return used != -1 && used + count <= kLastPlaylistIndex;
}

void PlaylistComponent::MarkDropTargets(int count)
{
    // One mark per visible item, all off at first. The loop stops before the add item, so that one
    // is never highlighted.
    mDropAllowed.assign(GetVisibleCount(), false);
    // The playlists listed once: an item past the catalogue's playlists takes nothing.
    const std::vector<PlaylistInfo> playlists = ListPlaylists();
    for (std::size_t position = 0; position < std::min(GetPlaylistItemCount(), playlists.size()); ++position)
        mDropAllowed[position] = CanTake(playlists[position], count);
}

// Runs when a drag of presets starts. The short first delay shows the highlight at once, and the
// later steps of the fade come every 100 milliseconds.
void PlaylistComponent::UpdateDropTargets(int count)
{
    MarkDropTargets(count);
    mHighlightCountdown = 10;
    startTimer(10);
}

// Reports an error left by the last change, if there is one, and returns whether there was. The
// signal is sent even when the panel is hidden; the dialog appears only when it is on screen.
bool PlaylistComponent::ShowSaveError()
{
    if (mController == nullptr)
        return false;
    const std::string error = mController->takePlaylistSaveError();
    if (error.empty())
        return false;
    mPlaylistFileError(error);
    if (!isShowing())
        return true;
    // Shown once the click or the drop that made the change has ended.
    juce::Component::SafePointer<PlaylistComponent> panel(this);
    juce::MessageManager::callAsync(
        [panel, error]
        {
            // The pointer turns null if the panel is destroyed before the message loop gets here,
            // and then no dialog opens. The error text is captured by copy, so it outlives the
            // function.
            if (panel == nullptr)
                return;
            ErrorMessageDialog dialog("Error");
            dialog.SetErrorMessage(error, true);
            dialog.RunModal();
        });
    return true;
}

// Studio view --------------------------------------------------------------------------------

void PlaylistComponent::SetStudioView(int value)
{
    mStudioView = value > 0;
    mStudioInstrument = 0;
    mSelectedRow = -1;
    SetSelectedPlaylist(value > 0 ? 0 : -1);
    mMouseDownVoid();
}

// Zero is ignored outside the studio view, but any other number switches the view on by itself.
void PlaylistComponent::SwitchStudioViewInstrument(int value)
{
    if (value == 0 && !mStudioView)
        return;
    if (value != 0)
        mStudioView = true;
    mStudioInstrument = value;
    mSelectedRow = 0;
    mMouseDownVoid();
    mStudioViewSwitchInstrument();
}

// Steps at least once and wraps around after the last instrument, so a lone selectable instrument
// leads back to itself. The loop ends only on a selectable one, so at least one must exist.
void PlaylistComponent::SwitchToNextStudioInstrument()
{
    do
        mStudioInstrument = (mStudioInstrument + 1) % static_cast<int>(kNbInstruments);
    while (!IsSelectableInstrument(static_cast<InstrumentIndex>(mStudioInstrument)));
    mStudioViewSwitchInstrumentId(mStudioInstrument);
}

// Queries and the playlist file --------------------------------------------------------------

SqlCondition PlaylistComponent::GetFacetQuery(const SqlCondition&, const std::string&)
{
    // Both arguments are ignored: the playlists offered depend on the current instrument alone and
    // come in idx order.
    return FixedCondition("SELECT DISTINCT Playlists.name FROM Playlists WHERE instrument_id = " +
                          std::to_string(GetCurrentInstrumentIndex()) + " ORDER BY idx ASC");
}

// Prepares the user's playlist file, sets the static paths and returns the path of the first
// preset in the first playlist, or an empty string if there is none. File system errors from
// creating the folder come out as exceptions, which EnsurePlaylistFile logs.
std::string PlaylistComponent::InitPlaylistFile(bool catalogueHoldsUserPlaylists)
{
    const std::string resources = Resources::getInstance()->GetResourcesFolder();
    const boost::filesystem::path userFolder = boost::filesystem::path(GetParentFolder(resources)) / "User";
    boost::filesystem::create_directories(userFolder);
    const std::string userFile = (userFolder / "plugin.playlist.xml").string();
    // Joined without a separator, so the resources folder has to end with one.
    const std::string factoryFile = resources + "plugin.playlist.xml";
    boost::system::error_code error;
    // A file left empty holds no playlists: the factory ones are copied as for a missing one, unless
    // the catalogue holds playlists of the user's, which the user's file is to hold (the file lost
    // them, or was never made).
    const bool missing = !boost::filesystem::exists(boost::filesystem::symlink_status(userFile, error)) ||
                         (boost::filesystem::is_regular_file(userFile, error) &&
                          boost::filesystem::file_size(userFile, error) == 0 && !error);
    if (missing && catalogueHoldsUserPlaylists)
        BrivantLog("gui", kLogNotice, "[Playlist] The catalogue holds playlists of the user's: the factory playlists "
                   "are not copied to ", userFile, ", which the next change writes with the catalogue's playlists");
    else if (missing && boost::filesystem::exists(factoryFile, error))
    {
        BrivantLog("gui", kLogNotice, "The Playlist has never been used, copy them from Factory on first use");
        std::string text;
        bool read = false;
        try
        {
            read = ReadRegularFile(factoryFile, xml_tools::kMaxXmlFileBytes, text);
        }
        catch (const FileRefused& refused)
        {
            BrivantLog("gui", kLogError, "[Playlist] ", refused.what());
        }
        // Marks the copied playlists as factory ones: <playlist name="A"> becomes <playlist
        // factory="1" name="A">.
        text = Brivant::stlutils::replace_all(text, "<playlist", "<playlist factory=\"1\"");
        // Written whole beside the user file and renamed into place, or not at all: a cut copy would
        // be taken for the user's file by every later start. A file that another program made
        // meanwhile stays.
        std::string reason;
        if (!read || !PlaylistFile::CreateFile(userFile, text, reason))
        {
            BrivantLog("gui", kLogError, "[Playlist] Cannot copy the factory playlists to ", userFile, " : ",
                       read ? "the file cannot be written (" + reason + ")" : "the factory file cannot be read",
                       "; the copy is tried again at the next start");
            // Leaves the static path empty, so SaveToFile keeps refusing and the next call of
            // EnsurePlaylistFile tries the setup again.
            return {};
        }
    }
    // Set before the parse below, which reads from this path. It is also set when no file exists
    // yet, so that a later change can write one.
    sPlaylistConfFile = userFile;
    sPlaylistPresetsRoot = GetPresetsRootFolder();
    std::vector<PlaylistFileEntry> entries;
    if (!ParseFromFile(entries, true) || entries.empty() || entries.front().items.empty())
        return {};
    return entries.front().items.front().path;
}

// Does the setup once: it returns at once when the path is set, and waits for a later call while
// the resources folder is unknown. Failures are logged and not passed on, so the panel can still
// be created.
void PlaylistComponent::EnsurePlaylistFile(bool catalogueHoldsUserPlaylists)
{
    if (!sPlaylistConfFile.empty())
        return;
    Resources* resources = Resources::getInstance();
    if (resources->GetResourcesFolder().empty())
        return;
    try
    {
        InitPlaylistFile(catalogueHoldsUserPlaylists);
    }
    catch (const std::exception& error)
    {
        BrivantLog("gui", kLogError, "[Playlist] Cannot set the playlist file up : ", error.what());
    }
}
} // namespace Brivant::JuceBrivantLib

using namespace Brivant::JuceBrivantLib;

// Makes the panel available to layouts under its tag; Create does the work and throws if the
// preset manager is not there yet.
BRIVANT_UI_REGISTRATION(preset_browser_playlists)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        "playlistcomponent",
        [](const Brivant::xml_tools::XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder) {
            return static_cast<DeclarativeUI::SmartComponent*>(PlaylistComponent::Create(node, name, builder));
        });
}
