/*
 * Shows the presets selected in the browser, lets the user edit, mark or delete them, and serves
 * as the form for saving a new multi. The model holds the merged record and does the catalogue
 * work, while the code here moves values between it and the widgets. The two flags mEditMode and
 * mSaveAsMode decide what the shared buttons do, and UpdateEditState derives the widgets' state
 * from them. Children are looked up once they are loaded, the browser and dialog only when the
 * whole GUI exists, hence the null checks in methods that can run earlier.
 */
#include "presets/browser/PresetInfoViewer.h"

#include <algorithm>
#include <stdexcept>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "presetfiles/InstrumentTable.h"
#include "browser/BrowserCombobox.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowser.h"
#include "presets/browser/PresetBrowserController.h"
#include "presets/browser/PresetBrowserResultList.h"
#include "presets/browser/SmartFilledComponent.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Log.h"
#include "widgets/core/Button.h"
#include "widgets/core/TextBox.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr const char* kNewMulti = "New Multi";
constexpr int kSelectorLength = 16;

// A missing child and one of another type end alike, because the cast gives null for both, and the
// message is thrown. Callers can therefore use the result without a check.
template <typename T>
T* FindMandatory(DeclarativeUI::SmartComponent& parent, const std::string& name, const std::string& message)
{
    T* child = dynamic_cast<T*>(parent.FindChildComponent(name, true));
    if (child == nullptr)
        throw std::runtime_error(message);
    return child;
}

template <typename T>
T* FindMandatory(DeclarativeUI::SmartComponent& parent, const std::string& name)
{
    return FindMandatory<T>(parent, name, "Mandatory component " + name + " not found");
}

void SetButtonText(Button* button, const std::string& text)
{
    button->mText = text;
    button->repaint();
}

/**
    Shows a name in a pack or type selector. The selectors take names of at most 16 characters; the
    multiple-selection marker is longer, so while it is shown the limit is its length, which keeps
    it whole (a cut marker would be saved as a name).
*/
void ShowSelectorText(BrowserCombobox& selector, bool multiple, const std::string& name)
{
    const std::string marker = PresetInfoViewer::kMultipleSelection;
    // The limit is set before the text, so that a marker is not measured against the shorter limit
    // left by the previous selection.
    selector.SetInputRestrictions(multiple ? std::max(kSelectorLength, static_cast<int>(marker.size())) : kSelectorLength,
                                  valid_chars);
    selector.SetText(multiple ? marker : name);
}

void ShowButton(Button* button, bool on)
{
    button->setEnabled(on);
    button->setVisible(on);
}
} // namespace

PresetInfoViewer* PresetInfoViewer::Create(const xml_tools::XmlNode*, const std::string& name,
                                           IPresetManager& presetManager)
{
    return new PresetInfoViewer(name, presetManager);
}

PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager& presetManager)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mPresetManager(presetManager),
      mModel(presetManager.GetPresetBrowserController())
{
    // The manager's set holds plain pointers; the destructor takes this one out again.
    mPresetManager.mListeners.insert(this);
    RegisterSignal("SaveAs", DeclarativeUI::kSignalVoid, &mSaveAs);
    RegisterSlot("component-event", DeclarativeUI::kSignalStringInt,
                 std::function<void(const std::string&, int)>([this](const std::string&, int) { OnComponentEvent(); }));
    // While a new multi is waiting to be saved, a change in the browser must not replace what the
    // form shows.
    RegisterSlot("UpdatePresetInfo", DeclarativeUI::kSignalVoid, std::function<void()>([this] {
                     if (!mSaveAsMode)
                         ShowBrowserSelection();
                 }));
    RegisterSlot("switch-edit-mode", DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int value) { SwitchEditMode(value); }));
    RegisterSlot("delete-preset", DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int value) { DeletePreset(value); }));
}

// Without this the manager would go on calling a panel that no longer exists.
PresetInfoViewer::~PresetInfoViewer()
{
    mPresetManager.mListeners.erase(this);
}

// Looks up the child widgets and sets their limits. All of them are mandatory and throw when
// absent, except the playlist viewer, whose absence is logged and leaves a null pointer that
// ShowInfo checks.
void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    mCharacteristicsGrid = FindMandatory<SmartFilledComponent>(
        *this, "preset_viewer_characteristics",
        "Mandatory component preset_viewer_characteristics for the characteristics not found");
    const auto editor = [this](const std::string& name, int length, bool editable) {
        TextBox* box = FindMandatory<TextBox>(*this, name);
        box->SetInputRestrictions(length, valid_chars);
        box->SetEditable(editable);
        box->AddListener(this);
        return box;
    };
    mCommentEditor = editor("Preset Comments Editor", 250, true);
    mNameEditor = editor("Preset Name Editor", 21, true);
    mSoundDesignerEditor = editor("Preset Sound Designer Editor", 21, true);
    mInstrumentEditor = editor("Preset Instrument Editor", 21, false);
    // Replaces the limit of 21 that the helper has just set; this field is shown but not edited.
    mInstrumentEditor->SetInputRestrictions(0, valid_chars);
    const auto selector = [this](const std::string& name) {
        BrowserCombobox* combobox = FindMandatory<BrowserCombobox>(*this, name);
        combobox->AddListener(this);
        // Selectors start out disabled, and UpdateEditState enables them for the time of an edit.
        combobox->setEnabled(false);
        combobox->SetInputRestrictions(kSelectorLength, valid_chars);
        return combobox;
    };
    mTypeSelector = selector("Preset Type Selector");
    mPackSelector = selector("Preset Pack Selector");
    mFavoriteButton = FindMandatory<Button>(*this, "Preset Favorite Selector",
                                            "Mandatory component Preset Favorite Selector for the favorite button not found");
    mFavoriteButton->setEnabled(true);
    mFavoriteButton->AddListener(this);
    mEditSaveButton = FindMandatory<Button>(*this, "edit save preset view button",
                                            "Mandatory component edit save preset view button not found");
    mDeleteCancelButton = FindMandatory<Button>(*this, "delete cancel preset button",
                                                "Mandatory component delete cancel preset button not found");
    mCharacteristicsGrid->UpdateHeight();
    mCharacteristicsGrid->setEnabled(false);
    mCharacteristicsGrid->AddListener(this);
    mPlaylistsViewer = dynamic_cast<SmartFilledComponent*>(FindChildComponent("Playlists Viewer", true));
    if (mPlaylistsViewer == nullptr)
    {
        BrivantLog("notice", kLogError, "Mandatory component Playlists Viewer not found");
        return;
    }
    mPlaylistsViewer->UpdateHeight();
    mPlaylistsViewer->setEnabled(false);
}

// The browser and the confirmation dialog are searched from the root, since they need not be
// children of this panel.
void PresetInfoViewer::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    if (root == nullptr)
        throw std::runtime_error("Mandatory component preset browser not found");
    mBrowser = FindMandatory<PresetBrowser>(*root, "Smart_preset_browser", "Mandatory component preset browser not found");
    mConfirmDialog = FindMandatory<OkCancelDialog>(*root, "confirm delete preset dialog",
                                                   "Mandatory component confirm delete preset dialog not found");
}

// The order matters: the second call may enter save-as mode and fill the form with the new multi,
// which the browser selection would overwrite if it were shown last.
void PresetInfoViewer::InitAsynchronouslyAtTheEnd()
{
    ShowBrowserSelection();
    OnCurrentPresetChanged();
}

bool PresetInfoViewer::IsMultiRowSelection() const
{
    if (mBrowser == nullptr || mBrowser->GetResultList() == nullptr)
        return false;
    return mBrowser->GetResultList()->GetSelectedRows().size() > 1;
}

// Reloads the model from the browser's selected rows and shows the result. It has no check for
// save-as mode, so callers that must keep the form have to make it themselves, as the
// UpdatePresetInfo slot does.
void PresetInfoViewer::ShowBrowserSelection()
{
    if (mBrowser == nullptr || mEditSaveButton == nullptr || mDeleteCancelButton == nullptr)
        return;
    // An edit still open belongs to the previous selection, so it is dropped unsaved before other
    // presets are loaded.
    if (mEditMode)
    {
        mEditSaveButton->SetToggleState(false);
        mEditMode = false;
        UpdateEditState();
    }
    PresetBrowserResultList* list = mBrowser->GetResultList();
    if (list == nullptr)
        return;
    const auto& selected = list->GetSelectedRows();
    // Loading has to come first, because both ShowInfo and CanEdit below work on the model's
    // record.
    mModel.LoadSelection(std::vector<int>(selected.begin(), selected.end()));
    ShowInfo(mModel.GetInfo());
    ShowButton(mEditSaveButton, CanEdit());
    ShowButton(mDeleteCancelButton, CanEdit());
}

// Puts a record into the widgets, either the model's merged one or the one EnterSaveAsMode builds.
// A null name editor means that the children are not loaded yet.
void PresetInfoViewer::ShowInfo(const InfoFields& record)
{
    if (mNameEditor == nullptr)
        return;
    mNameEditor->SetText(record.name);
    mNameEditor->UpdateChildrenBounds();
    mNameEditor->repaint();
    mInstrumentEditor->SetText(record.instrumentName);
    mInstrumentEditor->repaint();
    if (mPlaylistsViewer != nullptr)
    {
        std::vector<std::string> items;
        // The playlist index counts from zero and the label from one, so index 0 with the name
        // "Live" is shown as "1 - Live".
        for (const PlaylistRef& playlist : mModel.GetController().getPlaylistsOfPreset(record.filePath))
            items.push_back(std::to_string(playlist.idx + 1) + " - " + playlist.name);
        mPlaylistsViewer->ShowItems(items, true, IsMultiRowSelection());
        mPlaylistsViewer->repaint();
    }
    mSoundDesignerEditor->SetText(record.soundDesigner);
    mCommentEditor->SetText(record.comment);
    // In save-as mode the record does not come from the selection, so the selection's
    // characteristics would not belong to it.
    if (!mSaveAsMode)
        ShowCharacteristics(true);
    // The key and not the name tells whether several types are selected; the same goes for the
    // pack.
    ShowSelectorText(*mTypeSelector, record.typeId == kMultipleSelection, record.typeName);
    ShowSelectorText(*mPackSelector, record.packId == kMultipleSelection, record.packName);
    // Mixed marks are merged to the marker, which is not "1", so such a selection is shown as no
    // favourite.
    mFavoriteButton->SetToggleState(record.favorite == "1");
}

// With showItems the grid lists just the characteristics linked to the selection. Without it the
// list stays as it is and the linked ones are only marked, which is what editing needs after
// FillAllCharacteristics.
void PresetInfoViewer::ShowCharacteristics(bool showItems)
{
    if (mCharacteristicsGrid == nullptr)
        return;
    std::vector<std::string> names;
    mModel.GetSelectionCharacteristics(names);
    if (showItems)
        mCharacteristicsGrid->ShowItems(names, true, IsMultiRowSelection());
    mCharacteristicsGrid->SetSelection(names);
}

// Lists the whole catalogue, with the entry for adding a new name at the end. It marks nothing
// itself, so its callers follow it with ShowCharacteristics(false).
void PresetInfoViewer::FillAllCharacteristics()
{
    if (mCharacteristicsGrid == nullptr)
        return;
    std::vector<std::string> names;
    mModel.GetDatabaseModel().getDatabase().execute("SELECT name FROM Characteristics ORDER BY LOWER(name) ASC",
                                                    textListCallback, &names);
    names.push_back(SmartFilledComponent::kAddItemText);
    mCharacteristicsGrid->ShowItems(names, true, IsMultiRowSelection());
}

// Derives enabled fields, button texts and visibility from the two mode flags and the model's
// selection. It changes neither flag, so it can be called again at any time once the children are
// loaded.
void PresetInfoViewer::UpdateEditState()
{
    if (mNameEditor == nullptr)
        return;
    const bool editing = mEditMode;
    // A name can be edited for a single preset only, while the fields below can be set for several
    // at once.
    mNameEditor->setEnabled(editing && mModel.GetSelectionCount() == 1);
    for (juce::Component* field : std::initializer_list<juce::Component*>{
             mCommentEditor, mTypeSelector, mPackSelector, mCharacteristicsGrid, mSoundDesignerEditor})
        field->setEnabled(editing);
    if (editing)
    {
        // The full list must be in place before the linked names are marked in it.
        FillAllCharacteristics();
        ShowCharacteristics(false);
        SetButtonText(mDeleteCancelButton, "Cancel");
        mDeleteCancelButton->setVisible(true);
        SetButtonText(mEditSaveButton, "Save");
        mFavoriteButton->setEnabled(true);
        return;
    }
    ShowCharacteristics(true);
    SetButtonText(mDeleteCancelButton, "Delete");
    SetButtonText(mEditSaveButton, mSaveAsMode ? "Save" : "Edit");
    mFavoriteButton->setEnabled(!mSaveAsMode);
    // An editable selection shows Edit and Delete, or Save alone in save-as mode. A locked one
    // shows no button, except Save in save-as mode, because saving under a new name does not touch
    // the locked presets.
    if (CanEdit())
    {
        ShowButton(mEditSaveButton, true);
        ShowButton(mDeleteCancelButton, !mSaveAsMode);
    }
    else
    {
        ShowButton(mEditSaveButton, mSaveAsMode);
        ShowButton(mDeleteCancelButton, false);
    }
}

void PresetInfoViewer::SetEditMode(bool on)
{
    if (!on)
        mEditMode = false;
    else if (CanEdit())
        mEditMode = !mEditMode;
    UpdateEditState();
}

// Ends save-as mode. The flag is cleared first, as UpdateEditState chooses the button texts by it,
// and then the form goes back to the browser's selection.
void PresetInfoViewer::OnComponentEvent()
{
    mSaveAsMode = false;
    UpdateEditState();
    ShowBrowserSelection();
}

// Handles the shared Edit and Save button. In save-as mode it passes the press on as a signal,
// even for the value 0, which is otherwise ignored. Outside that mode the first press starts an
// edit if CanEdit allows it, and the next one saves and ends it.
void PresetInfoViewer::SwitchEditMode(int value)
{
    if (mSaveAsMode)
    {
        mSaveAs();
        return;
    }
    if (value == 0)
        return;
    if (mEditMode)
    {
        SaveEdits();
        // The edit ends whether or not SaveEdits has written anything.
        mEditMode = false;
        UpdateEditState();
        return;
    }
    if (CanEdit())
        mEditMode = true;
    UpdateEditState();
}

// Links the chosen names to the selected presets, then rebuilds the list from the catalogue so
// that names added by this step appear in it, and marks the linked ones again.
void PresetInfoViewer::SaveCharacteristics()
{
    mModel.SetCharacteristics(mCharacteristicsGrid->GetSelectedNames());
    FillAllCharacteristics();
    ShowCharacteristics(false);
}

// Collects the widgets into one record, refuses it if it would land on another existing preset,
// and otherwise applies it to each selected preset and tells the listeners.
void PresetInfoViewer::SaveEdits()
{
    if (!mModel.IsBrowserAttached() || mModel.GetSelectionCount() == 0 || mNameEditor == nullptr)
        return;
    // Newly typed packs and types must be in the catalogue before the key lookups below, which
    // would otherwise return empty keys.
    mModel.CommitComboEntry(*mPackSelector, "Packs");
    mModel.CommitComboEntry(*mTypeSelector, "Types");

    InfoFields edited;
    edited.name = mNameEditor->GetText();
    // This name is reserved for an unsaved multi, so the name loaded with the selection is kept
    // instead.
    if (edited.name == kNewMulti)
        edited.name = mModel.GetInfo().name;
    edited.comment = mCommentEditor->GetText();
    edited.typeName = mTypeSelector->GetText();
    edited.typeId = mModel.FindTypeKey(edited.typeName);
    edited.packName = mPackSelector->GetText();
    edited.packId = mModel.FindPackKey(edited.packName);
    edited.favorite = mFavoriteButton->GetToggleState() ? "1" : "0";
    edited.soundDesigner = mSoundDesignerEditor->GetText();

    PresetDataId target;
    target.name = edited.name;
    target.bank = edited.packName;
    target.instrument = GetInstrumentIndexFromName(mInstrumentEditor->GetText());
    const PresetDataId& current = mPresetManager.mState.preset.id;
    // An existing target that has the current preset's name and pack is let through. With "Pad A"
    // in "User" as the current preset, saving it unchanged goes on, while renaming it to an
    // existing "Pad B" is refused.
    if (mPresetManager.PresetExists(target) && (edited.name != current.name || edited.packName != current.bank))
    {
        if (mConfirmDialog != nullptr)
        {
            mConfirmDialog->SetTitle("Overwriting");
            mConfirmDialog->SetLabelText("You are trying to update to an existing preset.\nOperation not permitted.", -1);
            // There is nothing to confirm here, so only one button is offered and the result of
            // the dialog is not used.
            mConfirmDialog->SetSecondButtonEnabled(true);
            mConfirmDialog->SetFirstButtonVisible(false);
            mConfirmDialog->RunModal();
        }
        // Puts the loaded values back in place of the refused ones.
        ShowInfo(mModel.GetInfo());
        return;
    }
    if (!mCharacteristicsGrid->GetShownFlag())
        SaveCharacteristics();
    mModel.ApplyEdits(edited, !mCharacteristicsGrid->GetShownFlag());
    ShowPlaylistFileError();
    mModel.RemoveUnusedEntries();
    // A marker in the name field means that several names were selected, so there is no single
    // name to announce and the result list is refreshed instead.
    if (edited.name != kMultipleSelection)
    {
        // Set only while the signal runs, so that code reached through it can tell that the change
        // comes from editing here.
        mPresetManager.mInfoEditing = true;
        mComponentChanged(edited.name);
        mPresetManager.mInfoEditing = false;
        // A listener may leave the set while it is told.
        const std::set<IPresetManager::IListener*> listeners = mPresetManager.mListeners;
        // The loop runs over the copy, because erasing from the set during the loop would
        // invalidate its iterator. The membership check then skips a listener that an earlier one
        // has removed and that may already be destroyed.
        for (IPresetManager::IListener* listener : listeners)
            if (mPresetManager.mListeners.count(listener) != 0)
                listener->OnCurrentPresetChanged();
    }
    else if (mBrowser != nullptr)
    {
        mBrowser->UpdateResults(true);
    }
}

// Handles the shared Delete and Cancel button. During an edit it cancels for any value, putting
// the loaded values back without asking; otherwise 0 is ignored and a deletion has to be
// confirmed.
void PresetInfoViewer::DeletePreset(int value)
{
    if (!mModel.IsBrowserAttached())
        return;
    if (mEditMode)
    {
        ShowInfo(mModel.GetInfo());
        mEditMode = false;
        UpdateEditState();
        return;
    }
    if (value == 0 || mConfirmDialog == nullptr)
        return;
    const bool allowed = CanEdit();
    const size_t count = mModel.GetSelectionCount();
    std::string message;
    // A locked selection still opens the dialog, to say why nothing happens, but with the
    // confirming button disabled.
    if (!allowed)
        message = "You are not allowed to delete the selected presets";
    else if (count == 0)
        return;
    else
        message = "Are you sure you want to delete " + std::to_string(count) + (count > 1 ? " presets ?" : " preset ?");
    mConfirmDialog->SetTitle("Delete Presets");
    mConfirmDialog->SetLabelText(message, -1);
    mConfirmDialog->SetFirstButtonVisible(true);
    mConfirmDialog->SetSecondButtonEnabled(allowed);
    // Permission is tested again beside the answer, so that the dialog's result alone cannot
    // delete a locked selection.
    if (mConfirmDialog->RunModal() > 0 && allowed)
    {
        mModel.DeleteSelection();
        ShowPlaylistFileError();
        mModel.RemoveUnusedEntries();
        mModel.GetController().refresh();
        if (mBrowser != nullptr)
        {
            // The old row numbers no longer fit after a deletion, so the results are reloaded
            // first and the first row is selected then.
            mBrowser->UpdateResults(true);
            mBrowser->SelectRow(0);
        }
    }
}

void PresetInfoViewer::ShowPlaylistFileError()
{
    // Told where the playlists are shown; without the panel, in the log that the change wrote.
    if (PlaylistComponent* playlists = mModel.GetController().getPlaylistFilter())
        playlists->ShowSaveError();
    else
        mModel.GetController().takePlaylistSaveError();
}

void PresetInfoViewer::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // The null test matters before the children are loaded, when mFavoriteButton is null too and
    // would match a null component.
    if (component == nullptr || component != mFavoriteButton)
        return;
    // A file that did not take the mark: the button shows what the files hold.
    const bool favorite = mFavoriteButton->GetToggleState();
    // The click has already toggled the button, so its state is the wanted mark and the opposite
    // is the one to return to. The mark goes to all selected presets.
    if (!mModel.SetFavorite(favorite))
        mFavoriteButton->SetToggleState(!favorite);
}

// In save-as mode a double click saves; otherwise it starts an edit and puts the cursor into the
// clicked field. When the selection is locked and shows a single name, it asks for saving under a
// new name instead.
void PresetInfoViewer::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (mSaveAsMode)
    {
        mSaveAs();
        return;
    }
    if (component == mFavoriteButton || mEditMode)
        return;
    if (CanEdit())
        mEditMode = true;
    UpdateEditState();
    // Tested after UpdateEditState has enabled the fields. One that stays disabled, such as the
    // name while several presets are selected, gets no focus.
    if (component != nullptr && component->isEnabled())
    {
        if (auto* box = dynamic_cast<TextBox*>(component))
            box->SetFocus(true);
        else
            component->grabKeyboardFocus();
    }
    if (mModel.GetInfo().name != kMultipleSelection && !CanEdit())
        mSaveAs();
}

// The instrument is compared as well, because the name alone could also belong to a preset of
// another instrument. This only enters save-as mode; OnComponentEvent is what leaves it.
void PresetInfoViewer::OnCurrentPresetChanged()
{
    const PresetDataId& current = mPresetManager.mState.preset.id;
    if (current.name == kNewMulti && current.instrument == kMultiHostInstrument)
        EnterSaveAsMode();
}

void PresetInfoViewer::EnterSaveAsMode()
{
    // Set before the check below, so the mode holds even when no browser is attached and the form
    // is not filled.
    mSaveAsMode = true;
    if (!mModel.IsBrowserAttached())
        return;
    mEditMode = false;
    // Runs before ShowInfo, since it resets the buttons and the characteristics for the mode while
    // the record fills the other fields.
    UpdateEditState();
    const PresetDataId& current = mPresetManager.mState.preset.id;
    // The record is built from the manager's current preset and not stored in the model, which
    // goes on holding the browser's selection.
    InfoFields record;
    record.name = kNewMulti;
    record.instrumentName = GetMultiTypeName();
    record.comment = current.comment;
    record.soundDesigner = current.soundDesigner;
    record.typeName = current.type;
    record.packName = current.bank;
    record.typeId = mModel.FindTypeKey(current.type);
    record.packId = mModel.FindPackKey(current.bank);
    record.favorite = current.favorite ? "1" : "0";
    ShowInfo(record);
}

BRIVANT_UI_REGISTRATION(preset_browser_info_viewer)
{
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    ElementRegistry::RegisterComponent("preset-viewer", [](const xml_tools::XmlNode* node, const std::string& name,
                                                           UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        IPresetManager* manager = builder.GetPresetManager();
        // The viewer keeps a reference to the manager, so it cannot be built without one.
        if (manager == nullptr)
            throw std::runtime_error("No preset manager for " + name);
        return PresetInfoViewer::Create(node, name, *manager);
    });
}
} // namespace Brivant::JuceBrivantLib
